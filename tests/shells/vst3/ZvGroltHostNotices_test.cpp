// Changes the plug-in makes itself reach the host: the test module loaded through the toolkit's VST3 hosting
// and through our VST2 host; each kind of change is made on the module's message thread (as the editor and
// MIDI control make them), then the host's view of every parameter must equal the plug-in's once the host's
// message loop has run what waits.
#include "tests/shells/HostNoticeTestSupport.h"

#include "presets/record/ZvGenericPreset.h"
#include "presets/record/ZvGenericPresetStream.h"
#include "shells/common/ZvVst2Chunk.h"
#include "tests/presets/midi/ScriptedMidiBackend.h"
#include "tests/support/RefusedPresetRecord.h"
#include "tests/support/Vst2WrapperState.h"
#include "tools/render/ZvVst2Host.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace juce
{
// The toolkit's Linux queue pump (juce_linux_Messaging.cpp).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
using namespace hostnotice;

// ---- The toolkit's VST3 hosting ----

juce::VST3PluginFormat& vst3Format()
{
    static juce::VST3PluginFormat instance;
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> createVst3()
{
    juce::OwnedArray<juce::PluginDescription> found;
    vst3Format().findAllTypesForFile(found, ZV_HOST_NOTICE_BUNDLE);
    EXPECT_EQ(found.size(), 1);
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = vst3Format().createInstanceFromDescription(*found[0], kRate, kFrames, error);
    EXPECT_NE(instance, nullptr) << error;
    if (instance != nullptr)
        instance->prepareToPlay(kRate, kFrames);
    return instance;
}

ZV_ACROSS_MODULE IVekPlugIn* plugInOf(juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { found = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* found = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    return visitor.found == nullptr ? nullptr : TestModule::get().vst3PlugIn(visitor.found);
}

// Runs what waits in the host's message queue (the toolkit's hosting handles restartComponent there).
void runHostLoop()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// Runs what is left of the last change on both sides: the module's queued work, the host's queue, and the
// values the host holds for the edit controller. The toolkit's hosting hands a value the plug-in told from a
// thread other than the host's own back to the controller only at its next 60 Hz tick, which may otherwise fall
// into a later change and set the plug-in to the older value; saving the state hands them on at once.
void settle(juce::AudioPluginInstance& instance, IVekPlugIn* plugIn)
{
    onMessageThread(plugIn, [](IVekPlugIn&) {});
    runHostLoop();
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    runHostLoop();
}

// What the host hears: edits (begin, perform, end) and refreshes.
struct HostEar final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { edits.push_back(index); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            ++refreshes;
    }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { --gestures; }
    void clear()
    {
        edits.clear();
        refreshes = 0;
    }
    std::vector<int> edits;
    int refreshes = 0;
    int gestures = 0;
};

std::vector<float> hostValues(juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* p : instance.getParameters())
        values.push_back(p->getValue());
    return values;
}

void expectSameValues(const std::vector<float>& host, const std::vector<float>& plugIn, const char* what)
{
    ASSERT_EQ(host.size(), plugIn.size()) << what;
    for (std::size_t i = 0; i < host.size(); ++i)
        EXPECT_NEAR(host[i], plugIn[i], 1e-6) << what << ": parameter " << i;
}

// ---- Our VST2 host ----

// The test module loaded and started by our VST2 host (a large block keeps the watchdog quiet).
std::unique_ptr<ZvVst2Host> startVst2()
{
    std::string error;
    auto host = ZvVst2Host::load(ZV_HOST_NOTICE_MODULE, error);
    EXPECT_NE(host, nullptr) << error;
    if (host != nullptr && !host->start(float(kRate), 1 << 22, 2))
    {
        ADD_FAILURE() << "the module refused the stereo arrangement";
        return nullptr;
    }
    return host;
}

// The host's view of the values, kept from the automate calls alone: a host may answer a refresh without
// reading any value again.
struct Vst2View
{
    std::vector<float> values;
    std::vector<int> automated;
    int refreshes = 0;

    void follow(const std::vector<ZvVst2Host::HostNotice>& notices)
    {
        automated.clear();
        refreshes = 0;
        for (const auto& notice : notices)
            if (notice.opcode == Zv::Vst2::HostOpcode::automate)
            {
                automated.push_back(notice.index);
                if (notice.index >= 0 && std::size_t(notice.index) < values.size())
                    values[std::size_t(notice.index)] = notice.value;
            }
            else
                ++refreshes;
    }
};
}

TEST(ZvGroltHostNotices, EveryChangeTheVst3PlugInMakesReachesTheHost)
{
    auto instance = createVst3();
    ASSERT_NE(instance, nullptr);
    IVekPlugIn* plugIn = plugInOf(*instance);
    ASSERT_NE(plugIn, nullptr);
    HostEar ear;
    instance->addListener(&ear);
    runHostLoop();

    int wetDry = -1;
    onMessageThread(plugIn, [&](IVekPlugIn& p) { wetDry = indexOf(p, "wetd"); });
    for (const Change& change : changes())
    {
        SCOPED_TRACE(change.kind);
        const std::vector<float> before = plugInValues(plugIn);
        ear.clear();
        if (change.posted)
        {
            MidiEvent event{plugIn, wetDry, 61.0};
            TestModule::get().post(&deliverMidi, &event);
            // Bounded by time, not by rounds: a loaded machine may take a while to run the module's side.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!event.delivered.load() && std::chrono::steady_clock::now() < deadline)
                if (!juce::dispatchNextMessageOnSystemQueue(true))
                    std::this_thread::yield();
            ASSERT_TRUE(event.delivered.load()) << "the posted event was not delivered within 30 s";
            // What the delivery posted in turn runs before this round trip returns.
            onMessageThread(plugIn, [](IVekPlugIn&) {});
        }
        else
            onMessageThread(plugIn, change.apply);
        settle(*instance, plugIn);

        const std::vector<float> after = plugInValues(plugIn);
        ASSERT_NE(before, after) << "the change changed nothing";
        expectSameValues(hostValues(*instance), after, change.kind);
        expectBlendShown(plugIn, change.kind);
        if (change.expect == Expect::single)
        {
            EXPECT_EQ(ear.edits, std::vector<int>{wetDry});
            EXPECT_EQ(ear.refreshes, 0);
        }
        else
        {
            EXPECT_GE(ear.refreshes, 1) << "no kParamValuesChanged";
        }
        EXPECT_EQ(ear.gestures, 0) << "an edit was left open";
    }

    // A value the host sets is not echoed; what the plug-in moves with it (the blend moves the rest) is told.
    ear.clear();
    onMessageThread(plugIn, [](IVekPlugIn& p) {
        p.storeSnapshot(0, presetWith(p, "A", {{"wetd", 10.0}}));
        p.storeSnapshot(1, presetWith(p, "B", {{"wetd", 90.0}}));
        p.selectSnapshot(0, 1); // from A, the blend moves Wet/Dry alone
    });
    settle(*instance, plugIn);
    ear.clear();
    instance->getParameters()[wetDry]->setValue(0.42f);
    settle(*instance, plugIn);
    EXPECT_TRUE(ear.edits.empty());
    EXPECT_EQ(ear.refreshes, 0);
    int blend = -1;
    onMessageThread(plugIn, [&](IVekPlugIn& p) { blend = indexOf(p, "abBl"); });
    instance->getParameters()[blend]->setValue(0.25f);
    settle(*instance, plugIn);
    EXPECT_EQ(std::count(ear.edits.begin(), ear.edits.end(), blend), 0) << "the host's own value came back";
    expectSameValues(hostValues(*instance), plugInValues(plugIn), "host blend");
    instance->removeListener(&ear);
}

TEST(ZvGroltHostNotices, EveryChangeTheVst2PlugInMakesReachesTheHost)
{
    auto host = startVst2();
    ASSERT_NE(host, nullptr);
    IVekPlugIn* plugIn = TestModule::get().vst2PlugIn(host->effect());
    ASSERT_NE(plugIn, nullptr);

    Vst2View view;
    for (int i = 0; i < host->effect()->numParams; ++i)
        view.values.push_back(host->getParameter(i));
    host->takeHostNotices();

    int wetDry = -1;
    onMessageThread(plugIn, [&](IVekPlugIn& p) { wetDry = indexOf(p, "wetd"); });
    for (const Change& change : changes())
    {
        SCOPED_TRACE(change.kind);
        const std::vector<float> before = plugInValues(plugIn);
        if (change.posted)
        {
            MidiEvent event{plugIn, wetDry, 61.0};
            TestModule::get().post(&deliverMidi, &event);
            // The module's own message thread delivers it.
            for (int i = 0; i < 10000 && !event.delivered.load(); ++i)
                onMessageThread(plugIn, [](IVekPlugIn&) {});
            ASSERT_TRUE(event.delivered.load()) << "the posted event was not delivered";
        }
        else
            onMessageThread(plugIn, change.apply);

        const std::vector<float> after = plugInValues(plugIn);
        ASSERT_NE(before, after) << "the change changed nothing";
        view.follow(host->takeHostNotices());
        expectSameValues(view.values, after, change.kind);
        expectBlendShown(plugIn, change.kind);
        for (int i = 0; i < host->effect()->numParams; ++i)
            EXPECT_NEAR(host->getParameter(i), after[std::size_t(i)], 1e-6) << "getParameter " << i;
        if (change.expect == Expect::single)
        {
            EXPECT_EQ(view.automated, std::vector<int>{wetDry});
            EXPECT_EQ(view.refreshes, 0);
        }
        else
        {
            // Each value that moved, once.
            std::vector<int> moved;
            for (std::size_t i = 0; i < after.size(); ++i)
                if (after[i] != before[i])
                    moved.push_back(int(i));
            EXPECT_EQ(view.automated, moved);
            EXPECT_GE(view.refreshes, 1) << "no audioMasterUpdateDisplay";
        }
    }

    // The host's own values come back neither from the UI side nor from the audio thread.
    host->setParameter(wetDry, 0.42f);
    host->setParameterOnAudioThread(wetDry, 0.43f);
    host->dispatch(Zv::Vst2::EffectOpcode::getProgram);
    auto notices = host->takeHostNotices();
    EXPECT_TRUE(notices.empty()) << notices.size() << " notices, the first opcode " << notices.front().opcode;

    // What a host value moves besides is told; the host's value is not.
    int blend = -1;
    onMessageThread(plugIn, [&](IVekPlugIn& p) {
        blend = indexOf(p, "abBl");
        p.storeSnapshot(0, presetWith(p, "A", {{"wetd", 10.0}}));
        p.storeSnapshot(1, presetWith(p, "B", {{"wetd", 90.0}}));
    });
    view.follow(host->takeHostNotices());
    host->setParameter(blend, 0.25f);
    view.values[std::size_t(blend)] = 0.25f;
    view.follow(host->takeHostNotices());
    EXPECT_EQ(std::count(view.automated.begin(), view.automated.end(), blend), 0) << "the host's own value came back";
    EXPECT_NE(std::count(view.automated.begin(), view.automated.end(), wetDry), 0) << "the blended Wet/Dry was not told";
    expectSameValues(view.values, plugInValues(plugIn), "host blend");

    // A chunk the host restores is its own state: a refresh, no values to record.
    const std::vector<std::uint8_t> saved = host->chunk();
    onMessageThread(plugIn, [](IVekPlugIn& p) { loadPreset(p, p.getDefaultPreset()); });
    host->takeHostNotices();
    ASSERT_EQ(host->setChunk(saved.data(), saved.size()), 1);
    view.follow(host->takeHostNotices());
    EXPECT_TRUE(view.automated.empty()) << view.automated.size() << " values of the host's own state came back";
    EXPECT_GE(view.refreshes, 1) << "no audioMasterUpdateDisplay after the restore";
}

TEST(ZvGroltHostNotices, NoHostTextEndsInABlank)
{
    auto instance = createVst3();
    ASSERT_NE(instance, nullptr);
    auto host = startVst2();
    ASSERT_NE(host, nullptr);
    int named = 0;
    for (auto* p : instance->getParameters())
        for (const float v : {0.0f, 0.5f, 1.0f})
        {
            const juce::String text = p->getText(v, 1024);
            EXPECT_FALSE(text.isEmpty() || text.endsWithChar(' ') || text.startsWithChar(' '))
                << p->getName(64) << " at " << v << ": \"" << text << "\"";
            named += text == "On" || text == "Enabled";
        }
    EXPECT_GT(named, 0) << "no switch was shown by its name";
    for (int i = 0; i < host->effect()->numParams; ++i)
        for (const float v : {0.0f, 1.0f})
        {
            host->setParameter(i, v);
            for (const auto opcode : {Zv::Vst2::EffectOpcode::getParamDisplay, Zv::Vst2::EffectOpcode::getParamLabel})
            {
                const std::string text = host->text(opcode, i);
                EXPECT_FALSE(!text.empty() && (text.back() == ' ' || text.front() == ' '))
                    << "parameter " << i << ": \"" << text << "\"";
            }
        }
}

namespace
{
// `chunk` with its trailer replaced by `bytes`.
std::vector<std::uint8_t> withTrailer(const std::vector<std::uint8_t>& chunk, const std::vector<std::uint8_t>& bytes)
{
    ZvVst2Chunk parsed;
    EXPECT_EQ(ZvVst2Chunk::tryParse(chunk.data(), chunk.size(), parsed), ZvVst2Chunk::Status::ok);
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(ZvVst2Chunk::write(out, parsed.header, parsed.records, bytes.data(), bytes.size()));
    return out;
}

// `chunk` with its record replaced by `record`.
std::vector<std::uint8_t> withRecord(const std::vector<std::uint8_t>& chunk, const ZvGenericPreset& record)
{
    ::MemoryStream bytes(1024);
    EXPECT_TRUE(record.writeToStream(bytes));
    return withTrailer(chunk, std::vector<std::uint8_t>(bytes.getBuffer(), bytes.getBuffer() + bytes.length()));
}

ZV_ACROSS_MODULE Steinberg::tresult setComponentState(juce::AudioPluginInstance& instance,
                                                      const juce::MemoryBlock& bytes)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { found = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* found = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    if (visitor.found == nullptr)
        return Steinberg::kNoInterface;
    Steinberg::MemoryStream stream(const_cast<void*>(bytes.getData()), Steinberg::TSize(bytes.getSize()));
    return visitor.found->setState(&stream);
}
}

// A host state saved without MIDI assignments gives that state back: the assignments made since go, and the
// chunk saved again is the one restored.
TEST(ZvGroltHostNotices, AVst2StateWithoutAssignmentsReplacesTheCurrentOnes)
{
    ScriptedMidi midi;
    const ZvGenericPreset assigned = recordWithAnAssignment();

    auto host = startVst2();
    ASSERT_NE(host, nullptr);
    IVekPlugIn* plugIn = TestModule::get().vst2PlugIn(host->effect());
    ASSERT_NE(plugIn, nullptr);
    const std::vector<std::uint8_t> plain = host->chunk();

    ASSERT_EQ(host->setChunk(withRecord(plain, assigned).data(), withRecord(plain, assigned).size()), 1);
    int count = -1;
    onMessageThread(plugIn, [&](IVekPlugIn& p) { count = assignedParameters(p); });
    EXPECT_EQ(count, 1);
    EXPECT_GT(host->chunk().size(), plain.size());

    ASSERT_EQ(host->setChunk(plain.data(), plain.size()), 1);
    onMessageThread(plugIn, [&](IVekPlugIn& p) { count = assignedParameters(p); });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(host->chunk(), plain);
}

TEST(ZvGroltHostNotices, AVst3StateWithoutAssignmentsReplacesTheCurrentOnes)
{
    ScriptedMidi midi;
    const ZvGenericPreset assigned = recordWithAnAssignment();
    auto instance = createVst3();
    ASSERT_NE(instance, nullptr);
    IVekPlugIn* plugIn = plugInOf(*instance);
    ASSERT_NE(plugIn, nullptr);
    juce::MemoryBlock plain;
    instance->getStateInformation(plain);

    int count = -1;
    onMessageThread(plugIn, [&](IVekPlugIn& p) {
        p.applyPreset(assigned);
        count = assignedParameters(p);
    });
    ASSERT_EQ(count, 1);
    instance->setStateInformation(plain.getData(), int(plain.getSize()));
    runHostLoop();
    onMessageThread(plugIn, [&](IVekPlugIn& p) { count = assignedParameters(p); });
    EXPECT_EQ(count, 0);
    juce::MemoryBlock again;
    instance->getStateInformation(again);
    EXPECT_EQ(again, plain);
    expectSameValues(hostValues(*instance), plugInValues(plugIn), "restored state");
}

// A state the VST2 build saved, restored by the VST3 build from a host's VST2 wrapper state, restores as a host
// state does: the assignments become the chunk's own, and a chunk refused changes neither values nor assignments.
TEST(ZvGroltHostNotices, AVst2StateInTheVst3BuildReplacesTheAssignments)
{
    ScriptedMidi midi;
    const ZvGenericPreset assigned = recordWithAnAssignment();
    std::vector<std::uint8_t> plain;
    std::vector<float> plainValues;
    {
        auto vst2 = startVst2();
        ASSERT_NE(vst2, nullptr);
        vst2->setParameter(1, 0.3f);
        plain = vst2->chunk();
        for (int i = 0; i < vst2->effect()->numParams; ++i)
            plainValues.push_back(vst2->getParameter(i));
    }
    auto wrapped = [](const std::vector<std::uint8_t>& chunk) {
        return zvtest::vst2WrapperState(0x5A766774, chunk.data(), chunk.size(), std::uint32_t(chunk.size()));
    };
    auto instance = createVst3();
    ASSERT_NE(instance, nullptr);
    IVekPlugIn* plugIn = plugInOf(*instance);
    ASSERT_NE(plugIn, nullptr);
    auto assignments = [&] {
        int count = -1;
        onMessageThread(plugIn, [&](IVekPlugIn& p) { count = assignedParameters(p); });
        return count;
    };

    onMessageThread(plugIn, [&](IVekPlugIn& p) { p.applyPreset(assigned); });
    ASSERT_EQ(assignments(), 1);
    ASSERT_EQ(setComponentState(*instance, wrapped(plain)), Steinberg::kResultOk);
    EXPECT_EQ(assignments(), 0) << "the assignment made before the chunk stayed";
    expectSameValues(plugInValues(plugIn), plainValues, "chunk without assignments");

    ASSERT_EQ(setComponentState(*instance, wrapped(withRecord(plain, assigned))), Steinberg::kResultOk);
    EXPECT_EQ(assignments(), 1) << "the chunk's assignment was not restored";
    runHostLoop();
    expectSameValues(hostValues(*instance), plugInValues(plugIn), "chunk with an assignment");

    const std::vector<float> before = plugInValues(plugIn);
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> trailer;
    } refused[] = {
        {"a record the plug-in refuses", zvtest::refusedPresetRecord()},
        {"a record that cannot be read", {'j', 'u', 'n', 'k'}},
    };
    for (const auto& c : refused)
    {
        EXPECT_EQ(setComponentState(*instance, wrapped(withTrailer(plain, c.trailer))), Steinberg::kResultFalse)
            << c.name;
        EXPECT_EQ(assignments(), 1) << c.name;
        EXPECT_EQ(plugInValues(plugIn), before) << c.name;
    }
}

namespace
{
// What a host keeps of a normalized value: its single-precision copy, or that copy written with six
// significant digits into its project file.
float keptByHost(float value, bool asText)
{
    if (!asText)
        return value;
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return std::strtof(text, nullptr);
}

// The header's test for Factory Default: the current values against the defaults' record.
bool showsTheDefaults(IVekPlugIn* plugIn)
{
    bool same = false;
    onMessageThread(plugIn, [&](IVekPlugIn& p) { same = p.presetEqualsCurrent(p.getDefaultPreset()); });
    return same;
}

// "-0.00", "-0": a minus before a number that shows as zero.
bool negativeZero(const std::string& text)
{
    return !text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos;
}
}

// A host restores a project saved at Factory Default: the state, then every value again from its own copy of
// the normalized values. The values are still the defaults' (the header shows them unmodified), no readout
// shows a negative zero, and an edit of one fine step still counts as a change.
TEST(ZvGroltHostNotices, AVst2HostRestoringTheDefaultsByItsOwnValuesLeavesThemUnmodified)
{
    for (const bool asText : {false, true})
    {
        SCOPED_TRACE(asText ? "kept as text" : "kept as floats");
        auto host = startVst2();
        ASSERT_NE(host, nullptr);
        IVekPlugIn* plugIn = TestModule::get().vst2PlugIn(host->effect());
        ASSERT_NE(plugIn, nullptr);
        ASSERT_TRUE(showsTheDefaults(plugIn));
        std::vector<float> kept;
        for (int i = 0; i < host->effect()->numParams; ++i)
            kept.push_back(keptByHost(host->getParameter(i), asText));
        const std::vector<std::uint8_t> chunk = host->chunk();

        ASSERT_EQ(host->setChunk(chunk.data(), chunk.size()), 1);
        for (int i = 0; i < host->effect()->numParams; ++i)
            host->setParameter(i, kept[std::size_t(i)]);
        EXPECT_TRUE(showsTheDefaults(plugIn));
        for (int i = 0; i < host->effect()->numParams; ++i)
        {
            const std::string text = host->text(Zv::Vst2::EffectOpcode::getParamDisplay, i);
            EXPECT_FALSE(negativeZero(text)) << host->parameterName(i) << ": \"" << text << "\"";
        }

        int mixGain = -1;
        onMessageThread(plugIn, [&](IVekPlugIn& p) { mixGain = indexOf(p, "mgan"); });
        ASSERT_TRUE(host->setParameterText(mixGain, "0.01"));
        EXPECT_FALSE(showsTheDefaults(plugIn)) << "an edit of 0.01 dB went unseen";
    }
}

TEST(ZvGroltHostNotices, AVst3HostRestoringTheDefaultsByItsOwnValuesLeavesThemUnmodified)
{
    for (const bool asText : {false, true})
    {
        SCOPED_TRACE(asText ? "kept as text" : "kept as floats");
        auto instance = createVst3();
        ASSERT_NE(instance, nullptr);
        IVekPlugIn* plugIn = plugInOf(*instance);
        ASSERT_NE(plugIn, nullptr);
        ASSERT_TRUE(showsTheDefaults(plugIn));
        juce::MemoryBlock state;
        instance->getStateInformation(state);
        std::vector<float> kept;
        for (auto* p : instance->getParameters())
            kept.push_back(keptByHost(p->getValue(), asText));

        instance->setStateInformation(state.getData(), int(state.getSize()));
        runHostLoop();
        for (std::size_t i = 0; i < kept.size(); ++i)
            instance->getParameters()[int(i)]->setValue(kept[i]);
        settle(*instance, plugIn);
        EXPECT_TRUE(showsTheDefaults(plugIn));
        for (auto* p : instance->getParameters())
        {
            const std::string text = p->getCurrentValueAsText().toStdString();
            EXPECT_FALSE(negativeZero(text)) << p->getName(64) << ": \"" << text << "\"";
        }

        int mixGain = -1;
        onMessageThread(plugIn, [&](IVekPlugIn& p) { mixGain = indexOf(p, "mgan"); });
        auto* mix = instance->getParameters()[mixGain];
        mix->setValue(mix->getValueForText("0.01"));
        settle(*instance, plugIn);
        EXPECT_FALSE(showsTheDefaults(plugIn)) << "an edit of 0.01 dB went unseen";
    }
}

// A value the host set before the plug-in moved it itself (a preset load, an A/B select) still waits for the
// processor: the block that hands it over runs before the host's loop reads the new values back. The load wins,
// in the plug-in and in the host.
TEST(ZvGroltHostNotices, AVst3HostValueQueuedBeforeAChangeOfThePlugInsOwnDoesNotUndoIt)
{
    const std::vector<std::pair<const char*, Work>> kinds = {
        {"preset load", [](IVekPlugIn& p) { loadPreset(p, presetWith(p, "Eighty", {{"wetd", 80.0}})); }},
        {"A/B select",
         [](IVekPlugIn& p) {
             p.storeSnapshot(1, presetWith(p, "B", {{"wetd", 80.0}, {"gain", 4.0}}));
             p.selectSnapshot(1, 1);
         }},
    };
    for (const auto& [kind, change] : kinds)
    {
        SCOPED_TRACE(kind);
        auto instance = createVst3();
        ASSERT_NE(instance, nullptr);
        IVekPlugIn* plugIn = plugInOf(*instance);
        ASSERT_NE(plugIn, nullptr);
        int wetDry = -1;
        onMessageThread(plugIn, [&](IVekPlugIn& p) {
            wetDry = indexOf(p, "wetd");
            p.selectSnapshot(0, 1);
        });
        // One block of the host's audio thread.
        const auto block = [&] {
            std::thread audio([&] {
                juce::AudioBuffer<float> buffer(
                    std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), kFrames);
                buffer.clear();
                juce::MidiBuffer midi;
                instance->processBlock(buffer, midi);
            });
            audio.join();
        };
        settle(*instance, plugIn);
        block();
        instance->getParameters()[wetDry]->setValue(0.2f);
        settle(*instance, plugIn);
        ASSERT_NEAR(plugInValues(plugIn)[std::size_t(wetDry)], 0.2f, 1e-6);

        onMessageThread(plugIn, change);
        block();
        settle(*instance, plugIn);
        EXPECT_NEAR(plugInValues(plugIn)[std::size_t(wetDry)], 0.8f, 1e-6) << "the host's older value won";
        expectSameValues(hostValues(*instance), plugInValues(plugIn), kind);
        // The host's next block hands over what it holds now.
        block();
        settle(*instance, plugIn);
        EXPECT_NEAR(plugInValues(plugIn)[std::size_t(wetDry)], 0.8f, 1e-6);
    }
}
