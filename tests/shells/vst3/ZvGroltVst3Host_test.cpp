// The built bundles loaded through the toolkit's VST3 hosting, as a Linux host loads them, and compared with
// the product plug-in driven in this process.
#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInType.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/framework/ZvPluginParameterTarget.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "presets/midi/ZvMidiControl.h"
#include "presets/record/ZvGenericPreset.h"
#include "presets/record/ZvGenericPresetStream.h"
#include "shells/common/ZvVst2Chunk.h"
#include "shells/common/ZvVst3ClassInfo.h"
#include "tests/core/product/GroltPlugInRig.h"
#include "tests/presets/midi/ScriptedMidiBackend.h"
#include "tests/support/RefusedPresetRecord.h"
#include "tests/support/Vst2WrapperState.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <public.sdk/source/common/memorystream.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace juce
{
// The toolkit's Linux queue pump (juce_linux_Messaging.cpp).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace zvhost
{
class IHostPluginCompatibility : public Steinberg::FUnknown
{
public:
    virtual Steinberg::tresult PLUGIN_API getCompatibilityJSON(Steinberg::IBStream* stream) = 0;
};
}

namespace
{
const Steinberg::TUID kCompatibilityIid = INLINE_UID(0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);
constexpr int kFrames = 256;
constexpr double kRate = 48000.0;

// Calls across the module border: the sanitizer's dynamic-type check cannot follow the plug-in's types.
__attribute__((no_sanitize("vptr"))) Steinberg::tresult compatibilityJson(zvhost::IHostPluginCompatibility* o,
                                                                          Steinberg::IBStream* stream)
{
    return o->getCompatibilityJSON(stream);
}
__attribute__((no_sanitize("vptr"))) void releaseObject(Steinberg::FUnknown* o) { o->release(); }
__attribute__((no_sanitize("vptr"))) Steinberg::tresult setComponentState(Steinberg::Vst::IComponent* c,
                                                                          Steinberg::IBStream* s)
{
    return c->setState(s);
}
__attribute__((no_sanitize("vptr"))) Steinberg::tresult valueByString(Steinberg::Vst::IComponent* c, int index,
                                                                      const juce::String& text, double& out)
{
    Steinberg::Vst::IEditController* controller = nullptr;
    if (c->queryInterface(Steinberg::Vst::IEditController::iid, reinterpret_cast<void**>(&controller))
            != Steinberg::kResultOk
        || controller == nullptr)
        return Steinberg::kNoInterface;
    Steinberg::Vst::String128 utf16{};
    text.copyToUTF16(reinterpret_cast<juce::CharPointer_UTF16::CharType*>(utf16), sizeof utf16);
    const auto result = controller->getParamValueByString(Steinberg::Vst::ParamID(index), utf16, out);
    controller->release();
    return result;
}

juce::File bundle(const char* path) { return juce::File(juce::String(path)); }

juce::VST3PluginFormat& format()
{
    static juce::VST3PluginFormat instance;
    return instance;
}

juce::PluginDescription describe(const juce::File& file)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format().findAllTypesForFile(found, file.getFullPathName());
    EXPECT_EQ(found.size(), 1) << file.getFullPathName();
    return found.isEmpty() ? juce::PluginDescription() : *found[0];
}

std::unique_ptr<juce::AudioPluginInstance> create(const juce::File& file = bundle(ZV_GROLT_VST3_BUNDLE))
{
    juce::String error;
    auto instance = format().createInstanceFromDescription(describe(file), kRate, kFrames, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
}

bool prepare(juce::AudioPluginInstance& instance, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    if (!instance.setBusesLayout(layout))
        return false;
    instance.prepareToPlay(kRate, kFrames);
    return true;
}

Steinberg::Vst::IComponent* component(juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { found = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* found = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    return visitor.found;
}

// A low tone with a loud start, so that both envelope followers move.
juce::AudioBuffer<float> testSignal(int channels, int block)
{
    juce::AudioBuffer<float> buffer(channels, kFrames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < kFrames; ++i)
        {
            const double t = double(block * kFrames + i) / kRate;
            buffer.setSample(c, i, float((block < 4 ? 0.8 : 0.2) * std::sin(2.0 * M_PI * 110.0 * t + c)));
        }
    return buffer;
}

// The product plug-in driven in this process the way the shell drives it.
class Reference
{
public:
    explicit Reference(int channels) : group(createGroltPlugInTypeGroup(&environment))
    {
        IVekPlugInType* type = group->getType(channels - 1);
        plugIn = type->instantiatePlugIn(&environment, &host);
        plugIn->setProcessingHost(&host);
        plugIn->createDspState();
        reset();
        plugIn->activate();
        reset();
        host.setSampleRate(kRate);
        reset();
    }
    ~Reference()
    {
        plugIn->destroy();
        delete group;
    }

    void reset()
    {
        const double rate = kRate;
        plugIn->setSampleRate(rate);
        plugIn->flushAllParameters();
        plugIn->syncCoefficientQueue();
        plugIn->resetDspState();
    }

    void process(juce::AudioBuffer<float>& buffer)
    {
        const int n = buffer.getNumChannels();
        float* in[3] = {buffer.getWritePointer(0), n == 2 ? buffer.getWritePointer(1) : nullptr, nullptr};
        juce::AudioBuffer<float> out(n, buffer.getNumSamples());
        float* outs[2] = {out.getWritePointer(0), n == 2 ? out.getWritePointer(1) : nullptr};
        plugIn->processReplacing({buffer.getNumSamples(), n, 0, in}, {buffer.getNumSamples(), n, 0, outs});
        buffer = out;
    }

    VekPlugInEnvironment environment;
    ZvShellPlugInProcessingHost host{nullptr};
    IVekPlugInTypeGroup* group;
    IVekPlugIn* plugIn = nullptr;
};

int indexOf(IVekPlugIn& p, const char* name)
{
    for (int i = 0; i < p.getNumParameters(); ++i)
        if (juce::String(p.getParameterNamePtr(i)) == name)
            return i;
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

double maxDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double worst = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max(worst, std::abs(double(a.getSample(c, i)) - double(b.getSample(c, i))));
    return worst;
}

// Runs blocks through the hosted instance and the reference and returns the largest difference.
double compareBlocks(juce::AudioPluginInstance& instance, Reference& reference, int channels, int blocks)
{
    double worst = 0.0, peak = 0.0;
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        auto hosted = testSignal(channels, b);
        auto direct = testSignal(channels, b);
        instance.processBlock(hosted, midi);
        reference.process(direct);
        worst = std::max(worst, maxDifference(hosted, direct));
        peak = std::max(peak, double(hosted.getMagnitude(0, hosted.getNumSamples())));
    }
    EXPECT_GT(peak, 1e-3) << "the hosted plug-in gave silence";
    return worst;
}

juce::MemoryBlock stateOf(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation(block);
    return block;
}

juce::MemoryBlock vst2State(const std::vector<std::uint8_t>& chunk)
{
    return zvtest::vst2WrapperState(0x5A766774, chunk.data(), chunk.size(), std::uint32_t(chunk.size()));
}

// The host's saved state with the component's bytes replaced.
juce::MemoryBlock withComponentBytes(const juce::MemoryBlock& saved, const juce::MemoryBlock& bytes)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), int(saved.getSize()));
    EXPECT_NE(xml, nullptr);
    for (const char* child : {"IComponent", "IEditController"})
        if (auto* e = xml->getChildByName(child))
        {
            e->deleteAllTextElements();
            e->addTextElement(bytes.toBase64Encoding());
        }
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary(*xml, out);
    return out;
}

std::vector<float> valuesOf(juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* p : instance.getParameters())
        values.push_back(p->getValue());
    return values;
}
}

TEST(ZvGroltVst3Host, DiscoveryFindsTheAudioClassInBothBundles)
{
    for (const char* path : {ZV_GROLT_VST3_BUNDLE, ZV_GROLT_COMBINED_BUNDLE})
    {
        ASSERT_TRUE(format().fileMightContainThisPluginType(bundle(path).getFullPathName())) << path;
        const auto d = describe(bundle(path));
        EXPECT_EQ(d.name, "Zv Grolt") << path;
        EXPECT_EQ(d.manufacturerName, "Corvane") << path;
        EXPECT_EQ(d.category, "Fx") << path;
        EXPECT_EQ(d.version, "4.0.2.157") << path;
        EXPECT_EQ(d.numInputChannels, 2) << path;
        EXPECT_EQ(d.numOutputChannels, 2) << path;
        EXPECT_FALSE(d.isInstrument) << path;
    }
}

TEST(ZvGroltVst3Host, FactoryServesTheCompatibilityClass)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    const juce::String binary = bundle(ZV_GROLT_VST3_BUNDLE).getChildFile("Contents/x86_64-linux/ZvGrolt_v4_VST3.so")
                                    .getFullPathName();
    void* handle = dlopen(binary.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the host did not keep the module loaded";
    using Get = Steinberg::IPluginFactory* (*)();
    auto get = reinterpret_cast<Get>(dlsym(handle, "GetPluginFactory"));
    ASSERT_NE(get, nullptr);
    Steinberg::IPluginFactory* factory = get();
    Steinberg::IPluginFactory* again = get();
    EXPECT_EQ(again, factory);
    releaseObject(again);

    const Vst3ClassInfo expected = buildVst3ClassInfo();
    ASSERT_EQ(factory->countClasses(), 2);
    Steinberg::PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), Steinberg::kResultOk);
    EXPECT_STREQ(info.category, "Audio Module Class");
    char cid[33] = {};
    Steinberg::FUID(info.cid).toString(cid);
    EXPECT_EQ(std::string(cid), expected.classId);
    ASSERT_EQ(factory->getClassInfo(1, &info), Steinberg::kResultOk);
    EXPECT_STREQ(info.category, "Plugin Compatibility Class");
    EXPECT_STREQ(info.name, "Zv Grolt");
    Steinberg::FUID(info.cid).toString(cid);
    EXPECT_STREQ(cid, "7A8EA518ECA240369AD492D170AD04FB");

    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(info.cid),
                                      reinterpret_cast<const char*>(kCompatibilityIid), &object),
              Steinberg::kResultOk);
    auto* compatibility = static_cast<zvhost::IHostPluginCompatibility*>(object);
    Steinberg::MemoryStream stream;
    ASSERT_EQ(compatibilityJson(compatibility, &stream), Steinberg::kResultOk);
    EXPECT_EQ(std::string(stream.getData(), size_t(stream.getSize())), expected.compatibilityJson);
    const auto parsed = juce::JSON::parse(juce::String(expected.compatibilityJson));
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(parsed[0]["Old"].size(), 6);
    releaseObject(compatibility);
    releaseObject(factory);
    dlclose(handle);
}

TEST(ZvGroltVst3Host, ParametersAndTheirTexts)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    Reference reference(2);
    IVekPlugIn& p = *reference.plugIn;
    auto& parameters = instance->getParameters();
    ASSERT_EQ(parameters.size(), p.getNumParameters());
    for (int i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ(parameters[i]->getName(128), juce::String(p.getParameterNamePtr(i))) << i;
        EXPECT_NEAR(parameters[i]->getDefaultValue(), p.valueToNormalized(i, p.getDefault(i)), 1e-6) << i;
        // Whatever the plug-in shows, it reads back.
        for (const float v : {0.0f, 0.4f, 1.0f})
        {
            const juce::String shown = parameters[i]->getText(v, 128);
            double back = -1.0;
            ASSERT_EQ(valueByString(component(*instance), i, shown, back), Steinberg::kResultOk)
                << p.getParameterNamePtr(i) << ": \"" << shown << "\"";
            EXPECT_EQ(parameters[i]->getText(float(back), 128), shown) << p.getParameterNamePtr(i);
        }
    }
    const int gain = indexOf(p, "Output Gain");
    double v = 0.0;
    ASSERT_EQ(valueByString(component(*instance), gain, "3 dB", v), Steinberg::kResultOk);
    EXPECT_NEAR(v, p.valueToNormalized(gain, 3.0), 1e-6);
    EXPECT_EQ(valueByString(component(*instance), gain, "loud", v), Steinberg::kResultFalse);
}

TEST(ZvGroltVst3Host, TextsAtDefaultsAndTypedTextsReadWithoutSinglePrecisionNoise)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    auto& parameters = instance->getParameters();
    const std::map<juce::String, juce::String> defaults = {
        {"Master Bypass", "On"},               {"Osc 1 Attack Frequency", "100 Hz"},
        {"Osc 1 Sustain Frequency", "60 Hz"},  {"Osc 1 Enable", "Enabled"},
        {"Osc 1 Mix Gain", "0 dB"},            {"Osc 2 Attack Frequency", "200 Hz"},
        {"Osc 2 Sustain Frequency", "120 Hz"}, {"Osc 2 Enable", "Enabled"},
        {"Osc 2 Mix Gain", "-12 dB"},          {"Envelope Attack", "2 ms"},
        {"Envelope Release", "140 ms"},        {"Pitch Attack", "2 ms"},
        {"Pitch Release", "140 ms"},           {"Wet/Dry", "100 %"},
        {"Output Gain", "0 dB"},               {"AB Blend", "0"},
    };
    std::map<juce::String, int> indices;
    for (int i = 0; i < parameters.size(); ++i)
        indices[parameters[i]->getName(128)] = i;
    ASSERT_EQ(indices.size(), defaults.size());
    for (const auto& [name, text] : defaults)
    {
        auto* p = parameters[indices.at(name)];
        EXPECT_EQ(p->getText(p->getDefaultValue(), 128).trim(), text) << name;
        EXPECT_EQ(p->getCurrentValueAsText().trim(), text) << name;
    }

    // Typed, stored by the host as a float, shown again; then set, and the current value shown.
    const struct
    {
        const char* parameter;
        const char* typed;
    } typed[] = {
        {"Osc 1 Mix Gain", "0 dB"},           {"Osc 1 Mix Gain", "-6 dB"},          {"Osc 1 Mix Gain", "3 dB"},
        {"Osc 2 Mix Gain", "-60 dB"},         {"Osc 2 Mix Gain", "6 dB"},           {"Osc 2 Mix Gain", "-0.5 dB"},
        {"Osc 1 Attack Frequency", "250 Hz"}, {"Osc 1 Attack Frequency", "440 Hz"}, {"Osc 2 Sustain Frequency", "1 Hz"},
        {"Osc 2 Attack Frequency", "99.5 Hz"}, {"Envelope Attack", "1.25 ms"},      {"Envelope Release", "35 ms"},
        {"Pitch Attack", "4.2 ms"},           {"Pitch Release", "1k ms"},           {"Wet/Dry", "75 %"},
        {"Wet/Dry", "0 %"},                   {"Output Gain", "1.5 dB"},            {"Output Gain", "-24 dB"},
        {"Osc 1 Enable", "Disabled"},         {"Master Bypass", "Off"},
    };
    for (const auto& t : typed)
    {
        auto* p = parameters[indices.at(t.parameter)];
        double normalized = -1.0;
        ASSERT_EQ(valueByString(component(*instance), indices.at(t.parameter), t.typed, normalized),
                  Steinberg::kResultOk)
            << t.parameter << ": " << t.typed;
        EXPECT_EQ(p->getText(float(normalized), 128).trim(), juce::String(t.typed)) << t.parameter;
        p->setValueNotifyingHost(float(normalized));
        EXPECT_EQ(p->getCurrentValueAsText().trim(), juce::String(t.typed)) << t.parameter;
    }
}

TEST(ZvGroltVst3Host, ProcessingMatchesTheProductInMonoAndStereo)
{
    for (const int channels : {1, 2})
    {
        auto instance = create();
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(prepare(*instance, channels));
        EXPECT_EQ(instance->getMainBusNumInputChannels(), channels);
        Reference reference(channels);
        EXPECT_LT(compareBlocks(*instance, reference, channels, 8), 1e-6) << channels << " channel(s)";
        instance->releaseResources();
    }
}

TEST(ZvGroltVst3Host, AutomationFollowsTheHostInRealTimeAndOffline)
{
    for (const bool offline : {false, true})
    {
        auto instance = create();
        ASSERT_NE(instance, nullptr);
        instance->setNonRealtime(offline);
        ASSERT_TRUE(prepare(*instance, 2));
        Reference reference(2);
        const int gain = indexOf(*reference.plugIn, "Output Gain");
        const int wet = indexOf(*reference.plugIn, "Wet/Dry");
        for (const auto& [index, value] : {std::pair{gain, 0.25f}, std::pair{wet, 0.9f}, std::pair{gain, 0.7f}})
        {
            instance->getParameters()[index]->setValueNotifyingHost(value);
            reference.plugIn->setParameterValue(index, reference.plugIn->normalizedToValue(index, value));
            EXPECT_LT(compareBlocks(*instance, reference, 2, 4), 1e-6) << (offline ? "offline " : "") << index;
            EXPECT_NEAR(instance->getParameters()[index]->getValue(), value, 1e-6);
        }
        instance->releaseResources();
    }
}

TEST(ZvGroltVst3Host, StateRestoresIntoAFreshInstance)
{
    juce::MemoryBlock saved;
    std::vector<float> values;
    {
        auto first = create();
        ASSERT_NE(first, nullptr);
        auto& parameters = first->getParameters();
        parameters[2]->setValueNotifyingHost(0.3f);
        parameters[parameters.size() - 2]->setValueNotifyingHost(0.6f);
        saved = stateOf(*first);
        values = valuesOf(*first);
    }
    auto second = create();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(saved.getData(), int(saved.getSize()));
    const auto restored = valuesOf(*second);
    ASSERT_EQ(restored.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(restored[i], values[i], 1e-6) << i;
}

TEST(ZvGroltVst3Host, DamagedAndVst2States)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    Reference reference(2);
    const int gain = indexOf(*reference.plugIn, "Output Gain");
    instance->getParameters()[gain]->setValueNotifyingHost(0.3f);
    const juce::MemoryBlock saved = stateOf(*instance);
    const auto before = valuesOf(*instance);

    std::vector<std::uint8_t> chunk;
    ASSERT_TRUE(ZvVst2Chunk::write(chunk, {}, {{reference.plugIn->getParameterId(gain), 0.75}}, nullptr, 0));
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    const std::uint8_t oversized[8] = {0, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F};
    cases.push_back({"length beyond the stream", juce::MemoryBlock(oversized, 8)});
    cases.push_back({"vst2 chunk cut", vst2State(std::vector<std::uint8_t>(chunk.begin(), chunk.begin() + 90))});
    const auto refused = zvtest::refusedPresetRecord();
    juce::MemoryBlock refusedState;
    refusedState.append("\0\0\0\0", 4);
    const std::uint32_t refusedLength = std::uint32_t(refused.size());
    refusedState.append(&refusedLength, 4);
    refusedState.append(refused.data(), refused.size());
    cases.push_back({"a record the plug-in refuses", refusedState});
    for (const auto& c : cases)
    {
        const auto state = withComponentBytes(saved, c.bytes);
        instance->setStateInformation(state.getData(), int(state.getSize()));
        EXPECT_EQ(valuesOf(*instance), before) << c.name;
        Steinberg::MemoryStream stream(const_cast<void*>(c.bytes.getData()), Steinberg::TSize(c.bytes.getSize()));
        EXPECT_EQ(setComponentState(component(*instance), &stream), Steinberg::kResultFalse) << c.name;
    }

    // A project saved with the VST2 version: its normalized 0.75 arrives as 0.75, not as 0.75 dB.
    const auto carried = withComponentBytes(saved, vst2State(chunk));
    auto fresh = create();
    ASSERT_NE(fresh, nullptr);
    fresh->setStateInformation(carried.getData(), int(carried.getSize()));
    EXPECT_NEAR(fresh->getParameters()[gain]->getValue(), 0.75f, 1e-6);
}

TEST(ZvGroltVst3Host, BothModulesRunSideBySideInOneProcess)
{
    auto a = create(bundle(ZV_GROLT_VST3_BUNDLE));
    auto b = create(bundle(ZV_GROLT_COMBINED_BUNDLE));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(prepare(*a, 2));
    ASSERT_TRUE(prepare(*b, 1));
    Reference stereo(2), mono(1);
    EXPECT_LT(compareBlocks(*a, stereo, 2, 4), 1e-6);
    EXPECT_LT(compareBlocks(*b, mono, 1, 4), 1e-6);
    b->releaseResources();
    b.reset();
    EXPECT_LT(compareBlocks(*a, stereo, 2, 2), 1e-6) << "the first module after the second went";
    a->releaseResources();
}

namespace
{
// Renders blocks on an audio thread of its own while this thread runs the message loop, as a host's message
// thread runs beside its audio thread; the host resets the plug-in on the audio thread before block
// `resetAt` and processing goes on at once.
std::vector<juce::AudioBuffer<float>> renderWithReset(bool offline, bool loadCores)
{
    constexpr int kBlocks = 40, kResetAt = 12;
    std::vector<juce::AudioBuffer<float>> blocks;
    auto instance = create();
    if (instance == nullptr)
        return blocks;
    instance->setNonRealtime(offline);
    instance->setPlayConfigDetails(2, 2, kRate, kFrames);
    // A large maximum block keeps the watchdog's limit far above any stall of a loaded machine.
    instance->prepareToPlay(kRate, 16384);

    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    if (loadCores)
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
            load.emplace_back([&stop] {
                volatile double x = 1.0;
                while (!stop.load(std::memory_order_relaxed))
                    x = x * 1.0000001 + 1e-9;
            });
    std::atomic<bool> done{false};
    std::thread audio([&] {
        juce::MidiBuffer midi;
        for (int b = 0; b < kBlocks; ++b)
        {
            if (b == kResetAt)
                instance->reset();
            auto buffer = testSignal(2, b % 4);
            instance->processBlock(buffer, midi);
            blocks.push_back(buffer);
        }
        done = true;
    });
    while (!done)
        juce::dispatchNextMessageOnSystemQueue(true);
    audio.join();
    stop = true;
    for (auto& t : load)
        t.join();
    instance->releaseResources();
    return blocks;
}
}

TEST(ZvGroltVst3Host, AHostResetBeforeImmediateProcessingGivesTheSameOutputEveryTime)
{
    for (const bool offline : {false, true})
    {
        SCOPED_TRACE(offline ? "offline" : "real time");
        const auto first = renderWithReset(offline, false);
        ASSERT_EQ(first.size(), 40u);
        for (size_t b = 0; b < first.size(); ++b)
            EXPECT_GT(first[b].getMagnitude(0, kFrames), 1e-4f) << "block " << b << " is silent";
        for (const bool load : {false, true, true})
        {
            const auto again = renderWithReset(offline, load);
            ASSERT_EQ(again.size(), first.size());
            for (size_t b = 0; b < first.size(); ++b)
                ASSERT_EQ(maxDifference(again[b], first[b]), 0.0) << "block " << b << (load ? ", cores loaded" : "");
        }
    }
}

TEST(ZvGroltVst3Host, EveryStateRestoreAppliesAndTypedTextsStayInRange)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    Reference reference(2);
    const int gain = indexOf(*reference.plugIn, "Output Gain");
    auto& parameter = *instance->getParameters()[gain];
    parameter.setValueNotifyingHost(0.3f);
    const juce::MemoryBlock saved = stateOf(*instance);
    instance->setStateInformation(saved.getData(), int(saved.getSize()));
    // Offline automation moves the value; restoring the same bytes again must bring 0.3 back.
    instance->setNonRealtime(true);
    ASSERT_TRUE(prepare(*instance, 2));
    parameter.setValue(0.8f);
    juce::MidiBuffer midi;
    auto buffer = testSignal(2, 0);
    instance->processBlock(buffer, midi);
    ASSERT_NEAR(instance->getParameters()[gain]->getValue(), 0.8f, 1e-6);
    instance->setStateInformation(saved.getData(), int(saved.getSize()));
    Steinberg::Vst::IEditController* controller = nullptr;
    ASSERT_EQ(component(*instance)->queryInterface(Steinberg::Vst::IEditController::iid,
                                                   reinterpret_cast<void**>(&controller)),
              Steinberg::kResultOk);
    EXPECT_NEAR(controller->getParamNormalized(Steinberg::Vst::ParamID(gain)), 0.3, 1e-6);
    controller->release();
    instance->releaseResources();

    const struct
    {
        const char* text;
        double expected;
    } typed[] = {{"1000", 1.0}, {"1e300", 1.0}, {"-1e300", 0.0}, {"-1000 dB", 0.0}};
    for (const auto& t : typed)
    {
        double v = -1.0;
        ASSERT_EQ(valueByString(component(*instance), gain, t.text, v), Steinberg::kResultOk) << t.text;
        EXPECT_EQ(v, t.expected) << t.text;
    }
}

TEST(ZvGroltVst3Host, EveryParameterIncludingTheBlendReadsTheSameAfterARestore)
{
    juce::MemoryBlock saved;
    std::vector<float> values;
    {
        auto first = create();
        ASSERT_NE(first, nullptr);
        for (auto* p : first->getParameters())
            if (p->getName(64) == "AB Blend" || p->getName(64) == "Output Gain")
                p->setValueNotifyingHost(0.7f);
        saved = stateOf(*first);
        values = valuesOf(*first);
    }
    auto second = create();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(saved.getData(), int(saved.getSize()));
    const auto restored = valuesOf(*second);
    ASSERT_EQ(restored.size(), values.size());
    for (int i = 0; i < int(values.size()); ++i)
        EXPECT_EQ(restored[size_t(i)], values[size_t(i)]) << second->getParameters()[i]->getName(64);
    bool sawBlend = false;
    for (auto* p : second->getParameters())
        if (p->getName(64) == "AB Blend")
        {
            sawBlend = true;
            EXPECT_NEAR(p->getValue(), 0.7f, 1e-6);
        }
    EXPECT_TRUE(sawBlend);
}

TEST(ZvGroltVst3Host, ARestoredStateEchoedBackInSinglePrecisionKeepsEveryValue)
{
    juce::MemoryBlock saved;
    {
        auto first = create();
        ASSERT_NE(first, nullptr);
        auto& parameters = first->getParameters();
        parameters[2]->setValueNotifyingHost(0.3f);
        parameters[5]->setValueNotifyingHost(0.71f);
        saved = stateOf(*first);
    }
    auto second = create();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(saved.getData(), int(saved.getSize()));
    const juce::MemoryBlock restored = stateOf(*second);
    Steinberg::Vst::IEditController* controller = nullptr;
    ASSERT_EQ(component(*second)->queryInterface(Steinberg::Vst::IEditController::iid,
                                                 reinterpret_cast<void**>(&controller)),
              Steinberg::kResultOk);
    // As a host that keeps single-precision values sends them back after a restore.
    for (int i = 0; i < second->getParameters().size(); ++i)
    {
        const auto id = Steinberg::Vst::ParamID(i);
        controller->setParamNormalized(id, double(float(controller->getParamNormalized(id))));
    }
    controller->release();
    EXPECT_EQ(stateOf(*second), restored) << "an echoed value moved a plain value";
}

namespace
{
// The component's bytes as the shell frames them: 0, the record's length, the record.
juce::MemoryBlock framedRecord(const ZvGenericPreset& record)
{
    ::MemoryStream bytes(1024);
    EXPECT_TRUE(record.writeToStream(bytes));
    const std::uint32_t length = bytes.length();
    const std::uint8_t header[8] = {0, 0, 0, 0, std::uint8_t(length), std::uint8_t(length >> 8),
                                    std::uint8_t(length >> 16), std::uint8_t(length >> 24)};
    juce::MemoryBlock framed(header, 8);
    framed.append(bytes.getBuffer(), length);
    return framed;
}

// The record inside a host's saved state; false when the component's bytes are not a framed record.
bool recordOf(const juce::MemoryBlock& saved, ZvGenericPreset& record)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), int(saved.getSize()));
    const auto* element = xml == nullptr ? nullptr : xml->getChildByName("IComponent");
    juce::MemoryBlock bytes;
    if (element == nullptr || !bytes.fromBase64Encoding(element->getAllSubText()) || bytes.getSize() < 8)
        return false;
    const auto* b = static_cast<const std::uint8_t*>(bytes.getData());
    const std::uint32_t length = std::uint32_t(b[4]) | std::uint32_t(b[5]) << 8 | std::uint32_t(b[6]) << 16
                                 | std::uint32_t(b[7]) << 24;
    if (b[0] != 0 || b[1] != 0 || b[2] != 0 || b[3] != 0 || length != bytes.getSize() - 8)
        return false;
    ::MemoryStream stream(b + 8, length);
    return record.readFromStream(stream);
}
}

TEST(ZvGroltVst3Host, AControllerAssignmentSurvivesTwoHostedInstances)
{
    registerMidiControl();
    ScriptedMidi midi;
    const std::uint32_t gainId = parameterIdFromName("gain");
    const nlohmann::json fields = {{"Port", "Keys"}, {"Channel", 3}, {"Type", 2}, {"Index", 21}};

    // The assignment, made in a product plug-in of this process and saved with its state.
    juce::MemoryBlock assigned;
    {
        grolttest::PlugInRig rig(2);
        ZvPluginParameterTarget* target = rig.plugIn->getParameterTargetById(gainId);
        ASSERT_NE(target, nullptr);
        auto source = createEventSource({{"source_type", "MIDI"}, {"fields", fields}});
        ASSERT_NE(source, nullptr);
        target->setEventSource(std::move(source));
        assigned = framedRecord(rig.plugIn->getCurrentPreset(1));
    }

    // Restored into a hosted instance, saved by it, restored into a fresh one and saved again.
    juce::MemoryBlock saved;
    {
        auto first = create();
        ASSERT_NE(first, nullptr);
        const auto state = withComponentBytes(stateOf(*first), assigned);
        first->setStateInformation(state.getData(), int(state.getSize()));
        saved = stateOf(*first);
    }
    auto second = create();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(saved.getData(), int(saved.getSize()));
    const juce::MemoryBlock resaved = stateOf(*second);

    for (const juce::MemoryBlock* state : {&std::as_const(saved), &resaved})
    {
        SCOPED_TRACE(state == &saved ? "first instance" : "fresh instance");
        ZvGenericPreset record;
        ASSERT_TRUE(recordOf(*state, record));
        grolttest::PlugInRig check(2);
        check.plugIn->applyPreset(record);
        int gainTargets = 0;
        for (int i = 0; i < check.plugIn->getNumParameters(); ++i)
        {
            const ZvGenericEventSource* source = check.plugIn->getParameterTarget(i)->getEventSourceSlot();
            if (check.plugIn->getParameterId(i) != gainId)
            {
                EXPECT_EQ(source, nullptr) << "parameter " << i << " gained an assignment";
                continue;
            }
            ++gainTargets;
            ASSERT_NE(source, nullptr) << "the assignment was lost";
            const nlohmann::json restored = source->toJson()["fields"];
            for (const char* field : {"Port", "Channel", "Type", "Index"})
                EXPECT_EQ(restored.at(field), fields.at(field)) << field;
        }
        EXPECT_EQ(gainTargets, 1);
    }
}

// The toolkit's host sends a value set off its message thread only through process()'s queue.
TEST(ZvGroltVst3Host, RealTimeChangesSentOnlyInTheQueueAreHeardInTheirBlockAndANewerSetWins)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    instance->setNonRealtime(false);
    ASSERT_TRUE(prepare(*instance, 2));
    Reference reference(2);
    Steinberg::Vst::IEditController* controller = nullptr;
    ASSERT_EQ(component(*instance)->queryInterface(Steinberg::Vst::IEditController::iid,
                                                   reinterpret_cast<void**>(&controller)),
              Steinberg::kResultOk);
    const int gain = indexOf(*reference.plugIn, "Output Gain");
    const int wet = indexOf(*reference.plugIn, "Wet/Dry");
    const struct
    {
        int index;
        float queued;
        double setAfter; // < 0: none; else set on the message thread after the block that carried the queue
    } cases[] = {{gain, 0.25f, -1.0}, {wet, 0.9f, -1.0}, {gain, 0.7f, -1.0}, {gain, 0.2f, 0.6f}, {wet, 0.3f, 0.3f}};
    juce::MidiBuffer midi;
    for (const auto& c : cases)
    {
        std::thread([&] { instance->getParameters()[c.index]->setValue(c.queued); }).join();
        auto carrying = testSignal(2, 0);
        auto direct = testSignal(2, 0);
        instance->processBlock(carrying, midi);
        reference.plugIn->setParameterValue(c.index, reference.plugIn->normalizedToValue(c.index, double(c.queued)));
        reference.process(direct);
        EXPECT_EQ(maxDifference(carrying, direct), 0.0) << "the block that carried " << c.queued << " did not hear it";
        // Set on the message thread, the host sends it both ways: to setParamNormalized now, in the queue next.
        if (c.setAfter >= 0.0)
        {
            instance->getParameters()[c.index]->setValueNotifyingHost(float(c.setAfter));
        }
        const double expected = c.setAfter >= 0.0 ? double(float(c.setAfter)) : double(c.queued);
        EXPECT_NEAR(controller->getParamNormalized(Steinberg::Vst::ParamID(c.index)), expected, 1e-6) << c.index;
        reference.plugIn->setParameterValue(c.index, reference.plugIn->normalizedToValue(c.index, expected));
        EXPECT_LT(compareBlocks(*instance, reference, 2, 3), 1e-6) << c.index << " " << c.queued;
    }
    controller->release();
    instance->releaseResources();
}

namespace
{
// A timeline position the audio thread sets before each block.
class SettablePlayHead : public juce::AudioPlayHead
{
public:
    std::atomic<std::int64_t> samples{0};

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples(samples.load());
        info.setBpm(120.0);
        return info;
    }
};

// Renders on an audio thread of its own while this thread runs the message loop; block `kLate` comes 250 ms
// late when `late` is set. `offlineInBlocksOnly`: the host says offline in each block but set up processing
// in real time.
std::vector<float> renderWithLateBlock(bool offlineInBlocksOnly, bool jumps, bool late)
{
    constexpr int kBlocks = 24, kLate = 12;
    std::vector<float> rendered;
    auto instance = create();
    if (instance == nullptr)
        return rendered;
    SettablePlayHead playHead;
    instance->setPlayHead(&playHead);
    instance->setPlayConfigDetails(2, 2, kRate, kFrames);
    // This maximum block gives the watchdog its shortest limit, 100 ms.
    instance->prepareToPlay(kRate, 512);
    instance->setNonRealtime(offlineInBlocksOnly);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        juce::MidiBuffer midi;
        for (int b = 0; b < kBlocks; ++b)
        {
            playHead.samples = std::int64_t(b) * kFrames + (jumps && b >= kLate ? 96000 : 0);
            if (late && b == kLate)
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            auto buffer = testSignal(2, b);
            instance->processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                rendered.insert(rendered.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + kFrames);
        }
        done = true;
    });
    while (!done)
        juce::dispatchNextMessageOnSystemQueue(true);
    audio.join();
    instance->releaseResources();
    instance->setPlayHead(nullptr);
    return rendered;
}
}

// A slow host's late block changes nothing, bit for bit: when the position continues exactly where the last
// block ended, even in real time; and when the block says offline, even with the position jumping.
TEST(ZvGroltVst3Host, ALateBlockOfASlowHostChangesNothing)
{
    struct Case
    {
        const char* name;
        bool offlineInBlocksOnly;
        bool jumps;
    };
    const Case cases[] = {
        {"real time, a contiguous position", false, false},
        {"offline in the blocks only, a jumping position", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto onTime = renderWithLateBlock(c.offlineInBlocksOnly, c.jumps, false);
        const auto late = renderWithLateBlock(c.offlineInBlocksOnly, c.jumps, true);
        ASSERT_EQ(onTime.size(), std::size_t(24 * kFrames * 2));
        ASSERT_EQ(late.size(), onTime.size());
        EXPECT_EQ(std::memcmp(late.data(), onTime.data(), late.size() * sizeof(float)), 0);
    }
}
