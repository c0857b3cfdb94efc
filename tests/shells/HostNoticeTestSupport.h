#pragma once

// What the host-notice tests share: the kinds of change the plug-in makes itself, applied in order, and, for
// tests that load the test module (ZV_HOST_NOTICE_MODULE), its entries: the plug-in behind an instance and
// work on the module's message thread.

#include "core/framework/IVekPlugIn.h"
#include "core/framework/ZvPluginParameterTarget.h"
#include "core/text/ZvTextUtilities.h"
#include "presets/record/ZvGenericPreset.h"
#ifdef ZV_HOST_NOTICE_MODULE
#include "presets/midi/ZvMidiControl.h"
#include "tests/core/product/GroltPlugInRig.h"
#endif

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Steinberg::Vst
{
class IComponent;
}
namespace Zv::Vst2
{
struct Effect;
}
class AAX_CEffectParameters;

// Calls into the module's objects: the sanitizer's dynamic-type check cannot follow the module's types.
#define ZV_ACROSS_MODULE __attribute__((no_sanitize("vptr")))

namespace hostnotice
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kFrames = 256;

// ---- What the plug-in holds ----

ZV_ACROSS_MODULE int indexOf(IVekPlugIn& p, const char* id)
{
    return p.getParameterIndex(parameterIdFromName(id));
}

ZV_ACROSS_MODULE std::vector<float> normalizedValues(IVekPlugIn& p)
{
    std::vector<float> values;
    for (int i = 0; i < p.getNumParameters(); ++i)
        values.push_back(float(p.valueToNormalized(i, p.getParameterValue(i))));
    return values;
}


ZV_ACROSS_MODULE ZvGenericPreset presetWith(IVekPlugIn& p, const char* name,
                                            std::vector<std::pair<const char*, double>> values)
{
    ZvGenericPreset record = p.getDefaultPreset();
    record.setName(name);
    for (const auto& [id, value] : values)
        record.setValue(parameterIdFromName(id), value);
    record.assignNewUID();
    return record;
}

ZV_ACROSS_MODULE void loadPreset(IVekPlugIn& p, const ZvGenericPreset& record)
{
    p.beginParameterUpdates();
    p.applyPreset(record);
    p.endParameterUpdates();
}

// ---- The kinds of change ----

// What the host is told of a change: one value, or all of them.
enum class Expect
{
    single,
    all
};

struct Change
{
    const char* kind;
    Expect expect;
    bool posted; // arrives as a posted message (MIDI control), not as a call on the message thread
    std::function<void(IVekPlugIn&)> apply;
};

struct MidiEvent
{
    IVekPlugIn* plugIn;
    int index;
    double value;
    std::atomic<bool> delivered{false};
};

// Not every includer posts MIDI (the AAX test does not).
[[maybe_unused]] ZV_ACROSS_MODULE void deliverMidi(void* context)
{
    auto* event = static_cast<MidiEvent*>(context);
    // What a restored assignment's posted event does: the target sets its parameter.
    event->plugIn->getParameterTarget(event->index)->handleEvent(ZvGenericEventSource::kSetValue, event->value);
    event->delivered.store(true);
}

// Every kind in the order a session may meet them; each one changes what the one before left.
std::vector<Change> changes()
{
    auto first = std::make_shared<ZvGenericPreset>();
    auto second = std::make_shared<ZvGenericPreset>();
    auto third = std::make_shared<ZvGenericPreset>();
    auto makeRecords = [=](IVekPlugIn& p) {
        *first = presetWith(p, "Deep Sub", {{"afre", 20.98}, {"wetd", 25.0}, {"gain", -3.0}});
        *second = presetWith(p, "Bright", {{"afre", 220.0}, {"wetd", 74.4}, {"gain", 4.0}});
        *third = presetWith(p, "Clip", {{"afre", 55.0}, {"wetd", 50.0}, {"osc1", 0.0}});
    };
    return {
        {"preset load", Expect::all, false, [=](IVekPlugIn& p) { makeRecords(p); loadPreset(p, *first); }},
        {"next preset", Expect::all, false, [=](IVekPlugIn& p) { loadPreset(p, *second); }},
        {"A/B select of a stored row", Expect::all, false,
         [=](IVekPlugIn& p) {
             p.selectSnapshot(0, 1);
             p.storeSnapshot(1, *first);
             p.selectSnapshot(1, 1);
         }},
        {"store into the active row", Expect::all, false, [=](IVekPlugIn& p) { p.storeSnapshot(1, *third); }},
        {"blend", Expect::all, false,
         [=](IVekPlugIn& p) {
             p.beginUndoGroup();
             p.setSnapshotBlend(0.3f, 0.3f);
             p.endUndoGroup();
         }},
        {"undo", Expect::all, false, [=](IVekPlugIn& p) { p.undo(); }},
        {"redo", Expect::all, false, [=](IVekPlugIn& p) { p.redo(); }},
        {"A/B select back", Expect::all, false, [=](IVekPlugIn& p) { p.selectSnapshot(0, 1); }},
        {"copy onto the active row", Expect::all, false, [=](IVekPlugIn& p) { p.copySnapshot(1, 0); }},
        {"compare", Expect::all, false, [=](IVekPlugIn& p) { loadPreset(p, p.getDefaultPreset()); }},
        {"paste", Expect::all, false, [=](IVekPlugIn& p) { loadPreset(p, *first); }},
        {"Blend press", Expect::all, false,
         [=](IVekPlugIn& p) {
             p.beginUndoGroup();
             p.selectSnapshot(-2, 1);
             p.endUndoGroup();
         }},
        {"MIDI-controlled value", Expect::single, true, {}},
    };
}

#ifdef ZV_HOST_NOTICE_MODULE
// The test module's own entries.
struct TestModule
{
    IVekPlugIn* (*vst3PlugIn)(Steinberg::Vst::IComponent*) = nullptr;
    IVekPlugIn* (*vst2PlugIn)(Zv::Vst2::Effect*) = nullptr;
    IVekPlugIn* (*aaxPlugIn)(AAX_CEffectParameters*) = nullptr;
    void (*onMessageThread)(void (*)(void*), void*) = nullptr;
    void (*post)(void (*)(void*), void*) = nullptr;

    // After the module is loaded by a host.
    static TestModule& get()
    {
        static TestModule module = [] {
            TestModule m;
            void* handle = dlopen(ZV_HOST_NOTICE_MODULE, RTLD_NOW | RTLD_NOLOAD);
            EXPECT_NE(handle, nullptr) << "the test module is not loaded";
            if (handle == nullptr)
                return m;
            m.vst3PlugIn = reinterpret_cast<decltype(m.vst3PlugIn)>(dlsym(handle, "zvTestVst3PlugIn"));
            m.vst2PlugIn = reinterpret_cast<decltype(m.vst2PlugIn)>(dlsym(handle, "zvTestVst2PlugIn"));
            m.aaxPlugIn = reinterpret_cast<decltype(m.aaxPlugIn)>(dlsym(handle, "zvTestAaxPlugIn"));
            m.onMessageThread = reinterpret_cast<decltype(m.onMessageThread)>(dlsym(handle, "zvTestOnMessageThread"));
            m.post = reinterpret_cast<decltype(m.post)>(dlsym(handle, "zvTestPost"));
            dlclose(handle);
            return m;
        }();
        return module;
    }
};

using Work = std::function<void(IVekPlugIn&)>;

struct WorkCall
{
    IVekPlugIn* plugIn;
    Work work;
    std::atomic<bool> done{false};
};

ZV_ACROSS_MODULE void runWork(void* context)
{
    auto* call = static_cast<WorkCall*>(context);
    call->work(*call->plugIn);
    call->done.store(true);
}

// Runs `work` on the module's message thread and returns when it has run.
void onMessageThread(IVekPlugIn* plugIn, Work work)
{
    WorkCall call{plugIn, std::move(work)};
    TestModule::get().onMessageThread(&runWork, &call);
    ASSERT_TRUE(call.done.load());
}

std::vector<float> plugInValues(IVekPlugIn* plugIn)
{
    std::vector<float> values;
    onMessageThread(plugIn, [&](IVekPlugIn& p) { values = normalizedValues(p); });
    return values;
}
// While the values are blended, "AB Blend" holds the blend position (and the host then holds it too).
ZV_ACROSS_MODULE void expectBlendShown(IVekPlugIn* plugIn, const char* what)
{
    onMessageThread(plugIn, [&](IVekPlugIn& p) {
        if (p.getActiveSnapshot() == -2)
        {
            EXPECT_NEAR(p.getParameterValue(indexOf(p, "abBl")), p.getSnapshotBlend(0), 1e-6)
                << what << ": blended, and \"AB Blend\" is not the position";
        }
    });
}

ZV_ACROSS_MODULE int assignedParameters(IVekPlugIn& p)
{
    int assigned = 0;
    for (int i = 0; i < p.getNumParameters(); ++i)
        assigned += p.getParameterTarget(i)->getEventSourceSlot() != nullptr;
    return assigned;
}

// A state with one MIDI assignment (Output Gain), made by a product plug-in of this process; the MIDI input
// is the caller's scripted one.
ZvGenericPreset recordWithAnAssignment()
{
    registerMidiControl();
    grolttest::PlugInRig rig(2);
    auto source = createEventSource(
        {{"source_type", "MIDI"}, {"fields", {{"Port", "Keys"}, {"Channel", 3}, {"Type", 2}, {"Index", 21}}}});
    EXPECT_NE(source, nullptr);
    rig.plugIn->getParameterTargetById(parameterIdFromName("gain"))->setEventSource(std::move(source));
    return rig.plugIn->getCurrentPreset(1);
}
#endif
}
}
