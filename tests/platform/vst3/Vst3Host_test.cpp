// Loads the smoke bundle through the toolkit's VST3 hosting, as a host would, and through the raw factory of
// the loaded module.
#include "tests/support/Vst2WrapperState.h"
#include "tests/platform/vst3/SmokePluginIds.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include <dlfcn.h>

#include <cmath>
#include <memory>
#include <vector>

// The compatibility interface as a host declares it: one method and the id hosts query. Outside the
// anonymous namespace: there the compiler would see that nothing implements it and call the pure function.
namespace zvhost
{
// The order of virtual methods is the contract here: a host reaches getCompatibilityJSON by its
// slot right after the three of FUnknown, so a method added before it would make the call land
// elsewhere in the plug-in's object.
class IHostPluginCompatibility : public Steinberg::FUnknown
{
public:
    virtual Steinberg::tresult PLUGIN_API getCompatibilityJSON(Steinberg::IBStream* stream) = 0;
};
}

namespace
{
using zvhost::IHostPluginCompatibility;
// Handed to createInstance as raw bytes, so it must match the plug-in's id for this interface byte
// for byte; otherwise the request ends in kNoInterface.
const Steinberg::TUID kCompatibilityIid = INLINE_UID(0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);

// The plug-in's object is of a type the host does not know by name, as with every VST3 interface across a
// module border; the sanitizer's dynamic-type check cannot follow it.
__attribute__((no_sanitize("vptr"))) Steinberg::tresult compatibilityJson(IHostPluginCompatibility* object,
                                                                          Steinberg::IBStream* stream)
{
    return object->getCompatibilityJSON(stream);
}

// Dropping the reference is a virtual call on the same foreign object, so it needs the same
// exemption as the JSON call.
__attribute__((no_sanitize("vptr"))) void releaseObject(IHostPluginCompatibility* object) { object->release(); }

const juce::File& bundle()
{
    static const juce::File file(ZV_SMOKE_BUNDLE);
    return file;
}

// This has to resolve to the very file the host loads from the bundle, because LoadedModule finds
// the resident module by this path and does not load another.
juce::String moduleBinary()
{
    return bundle().getChildFile("Contents/x86_64-linux").getChildFile(juce::String(zvsmoke::kBundleName) + ".so")
        .getFullPathName();
}

// Helpers shared by the tests. They keep nothing per test apart from the common format object;
// each test makes its own instances and pairs prepareToPlay with releaseResources where it
// processes audio.
class Vst3Host : public testing::Test
{
protected:
    // Scans the bundle and expects exactly one type. A wrong count marks the test as failed but
    // does not stop it, so an empty result gives a default description instead of an index into an
    // empty array.
    static juce::PluginDescription describe()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format().findAllTypesForFile(found, bundle().getFullPathName());
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? juce::PluginDescription() : *found[0];
    }

    // Built on first use, hence after main has set up the toolkit, and then shared by all tests. A
    // namespace-scope object would be constructed before main runs.
    static juce::VST3PluginFormat& format()
    {
        static juce::VST3PluginFormat instance;
        return instance;
    }

    // Scans anew for each instance. The rate and block size are those that the tests repeat in
    // prepareToPlay. A failure returns null, with the host's message in the test output, so
    // callers assert on the result before using it.
    static std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto instance = format().createInstanceFromDescription(describe(), 48000.0, 256, error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    // Takes the parameter by position, which is enough because the plug-in is expected to have
    // just one. The instance owns the pointer, so it must not be used after the instance is gone.
    static juce::AudioProcessorParameter* gain(juce::AudioPluginInstance& instance)
    {
        auto& parameters = instance.getParameters();
        return parameters.isEmpty() ? nullptr : parameters[0];
    }

    // One block of a 1 kHz sine at 0.5 through the plug-in; returns the output RMS over input RMS of every
    // channel.
    static std::vector<double> gainOfOneBlock(juce::AudioPluginInstance& instance, int channels)
    {
        // Equal to the block size given to create and prepareToPlay; a larger block would break
        // what the plug-in was prepared for.
        constexpr int n = 256;
        juce::AudioBuffer<float> buffer(channels, n);
        // The channel number shifts the phase by c radians, so the channels carry different
        // samples.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample(c, i, 0.5f * float(std::sin(2.0 * M_PI * 1000.0 * i / 48000.0 + c)));
        // The input level must be taken before processBlock, which overwrites the same buffer with
        // the output.
        std::vector<double> inRms;
        for (int c = 0; c < channels; ++c)
            inRms.push_back(buffer.getRMSLevel(c, 0, n));
        juce::MidiBuffer midi;
        instance.processBlock(buffer, midi);
        std::vector<double> ratios;
        // Level out over level in is the linear gain: 1.0 for an unchanged block, 0.5 for one at
        // half amplitude.
        for (int c = 0; c < channels; ++c)
            ratios.push_back(buffer.getRMSLevel(c, 0, n) / inRms[size_t(c)]);
        return ratios;
    }

    // The result is the host's own container around the plug-in's bytes, not the bytes alone;
    // withComponentBytes opens it to exchange them.
    static juce::MemoryBlock stateOf(juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock block;
        instance.getStateInformation(block);
        return block;
    }

    // Gets past the host's wrapper to the plug-in's own component, so a test can see what the
    // plug-in itself answers. The visitor is called back during getExtensions, and the pointer
    // stays null if no VST3 client is reported. No reference is added, so callers must not release
    // it and must keep the instance alive.
    static Steinberg::Vst::IComponent* component(juce::AudioPluginInstance& instance)
    {
        struct Visitor final : juce::ExtensionsVisitor
        {
            void visitVST3Client(const VST3Client& client) override
            {
                found = static_cast<Steinberg::Vst::IComponent*>(client.getIComponentPtr());
            }
            Steinberg::Vst::IComponent* found = nullptr;
        } visitor;
        instance.getExtensions(visitor);
        return visitor.found;
    }
};

// The module's factory also lists a compatibility class, as the raw factory test shows, so the
// single type found here means that the scan passes over that one.
TEST_F(Vst3Host, DiscoveryReportsTheAudioClassWithItsInfo)
{
    ASSERT_TRUE(format().fileMightContainThisPluginType(bundle().getFullPathName()));
    const auto d = describe();
    EXPECT_EQ(d.name, zvsmoke::kName);
    EXPECT_EQ(d.manufacturerName, zvsmoke::kVendor);
    EXPECT_EQ(d.category, zvsmoke::kSubCategories);
    EXPECT_EQ(d.version, zvsmoke::kVersion);
    EXPECT_EQ(d.pluginFormatName, "VST3");
    EXPECT_EQ(d.numInputChannels, 2);
    EXPECT_EQ(d.numOutputChannels, 2);
    EXPECT_FALSE(d.isInstrument);
    EXPECT_NE(d.uniqueId, 0);
}

// Runs in two stages: first the layouts are only asked about, then mono is applied and followed
// through to the plug-in's own bus.
TEST_F(Vst3Host, AcceptsMonoAndStereoAndRefusesOtherLayouts)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getMainBusNumInputChannels(), 2);

    struct Case
    {
        const char* name;
        juce::AudioChannelSet in, out;
        bool accepted;
    };
    const Case cases[] = {
        {"mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true},
        {"stereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true},
        {"5.1", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false},
        {"mono to stereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false},
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        // Asking does not apply the layout; only the setBusesLayout call below switches the
        // instance from its initial stereo.
        EXPECT_EQ(instance->checkBusesLayoutSupported(layout), c.accepted) << c.name;
    }

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(juce::AudioChannelSet::mono());
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    // The layout has to be settled before prepareToPlay, since that is when it is passed on.
    ASSERT_TRUE(instance->setBusesLayout(mono));
    EXPECT_EQ(instance->getMainBusNumInputChannels(), 1);
    EXPECT_EQ(instance->getMainBusNumOutputChannels(), 1);
    // The host hands the layout to the plug-in when it prepares it.
    instance->prepareToPlay(48000.0, 256);

    Steinberg::Vst::BusInfo info{};
    // Read from the component directly, because the channel counts above come from the host's side
    // and would not show whether the plug-in followed.
    ASSERT_EQ(component(*instance)->getBusInfo(Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, info),
              Steinberg::kResultOk);
    EXPECT_EQ(info.channelCount, 1);
    // The bus name is UTF-16 in the interface's character type, so the pointer is reinterpreted as
    // the toolkit's type of the same width before the string is built.
    EXPECT_EQ(juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(info.name))),
              "Mono In");
    instance->releaseResources();
}

TEST_F(Vst3Host, ShowsTheGainParameterAndItsText)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->getParameters().size(), 1);
    auto* p = gain(*instance);
    EXPECT_EQ(p->getName(64), "Gain");
    EXPECT_EQ(p->getLabel(), "dB");
    EXPECT_TRUE(p->isAutomatable());
    EXPECT_FLOAT_EQ(p->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(p->getValue(), 0.5f);

    struct Case
    {
        float normalized;
        const char* text;
    };
    // The text is the level in dB of a linear gain of twice the normalized value. So 0.5 is a gain
    // of 1 and 0 dB, 0.25 is a gain of 0.5 and 20 * log10(0.5) = -6.02, 1.0 is a gain of 2 and
    // 6.02, and 0 has no finite level.
    for (const Case c : {Case{0.5f, "0.00"}, Case{0.25f, "-6.02"}, Case{1.0f, "6.02"}, Case{0.0f, "-inf"}})
    {
        EXPECT_EQ(p->getText(c.normalized, 64), c.text) << c.normalized;
        // Two decimals lose a little on the way back. Rounding by up to 0.005 dB moves the value
        // by about 0.06 %, below 0.0006 even at 1.0, so 1e-3 is wide enough.
        EXPECT_NEAR(p->getValueForText(c.text), c.normalized, 1e-3) << c.text;
    }
}

TEST_F(Vst3Host, ProcessingAppliesTheGainInMonoAndStereo)
{
    // A fresh instance for each channel count, so that neither the layout nor the gain of the mono
    // round carries into the stereo one.
    for (const int channels : {1, 2})
    {
        auto instance = create();
        ASSERT_NE(instance, nullptr);
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        ASSERT_TRUE(instance->setBusesLayout(layout));
        instance->prepareToPlay(48000.0, 256);

        for (const double ratio : gainOfOneBlock(*instance, channels))
            EXPECT_NEAR(ratio, 1.0, 1e-5) << channels << " channel(s), default gain";
        // The very next block must have the new gain throughout: 2 * 0.25 = 0.5. A ramp down from
        // 1.0 inside the block would raise its level beyond the tolerance.
        gain(*instance)->setValueNotifyingHost(0.25f);
        for (const double ratio : gainOfOneBlock(*instance, channels))
            EXPECT_NEAR(ratio, 0.5, 1e-5) << channels << " channel(s), gain 0.25";
        instance->releaseResources();
    }
}

TEST_F(Vst3Host, AutomationReachesTheProcessorBlockByBlock)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 256);
    auto* p = gain(*instance);
    // The values go up, down and through zero, so a gain that sticks at an earlier value or lags
    // by one block shows up. For 0.1 the expected ratio is 0.2, and for 0.0 the block must be
    // silent.
    for (const float value : {0.1f, 0.9f, 0.0f, 0.6f})
    {
        p->setValue(value);
        for (const double ratio : gainOfOneBlock(*instance, 2))
            EXPECT_NEAR(ratio, 2.0 * value, 1e-5) << value;
        // Processing must not write another value back over the one that was set.
        EXPECT_FLOAT_EQ(p->getValue(), value);
    }
    instance->releaseResources();
}

TEST_F(Vst3Host, StateRestoresIntoAFreshInstance)
{
    // Declared outside the inner scope so that the bytes outlive the first instance; with that one
    // destroyed, the value can reach the second only through them.
    juce::MemoryBlock saved;
    {
        auto first = create();
        ASSERT_NE(first, nullptr);
        gain(*first)->setValueNotifyingHost(0.8f);
        saved = stateOf(*first);
    }
    auto second = create();
    ASSERT_NE(second, nullptr);
    // Restored before prepareToPlay, so the test also shows that preparing does not reset the
    // gain: 0.8 still gives 2 * 0.8 = 1.6 afterwards.
    second->setStateInformation(saved.getData(), int(saved.getSize()));
    EXPECT_NEAR(gain(*second)->getValue(), 0.8f, 1e-6);
    second->prepareToPlay(48000.0, 256);
    for (const double ratio : gainOfOneBlock(*second, 2))
        EXPECT_NEAR(ratio, 1.6, 1e-5);
    second->releaseResources();
}

// The host's saved state with the component's bytes replaced.
juce::MemoryBlock withComponentBytes(const juce::MemoryBlock& saved, const juce::MemoryBlock& bytes)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), int(saved.getSize()));
    EXPECT_NE(xml, nullptr);
    // The bytes go into both children where they are present, so the old value cannot come back
    // through the one left alone. The existing text is removed first, as addTextElement would add
    // to it.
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

// A VST2 wrapper's state holding `chunk`.
juce::MemoryBlock vst2State(const juce::MemoryBlock& chunk, uint32_t declaredChunkSize)
{
    // The declared size is passed apart from the real one so that a case can announce more bytes
    // than follow.
    return zvtest::vst2WrapperState(0x5A767367, chunk.getData(), chunk.getSize(), declaredChunkSize);
}

// Builds the plug-in's own state of 12 bytes: a four-byte tag, then the double's bits with the
// lowest byte first. Shifting makes the order independent of the machine: 1.0 has the bits
// 0x3FF0000000000000 and is written as six zero bytes, 0xF0 and 0x3F.
juce::MemoryBlock ownState(double value)
{
    juce::MemoryBlock b;
    b.append("ZSG1", 4);
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
    {
        const uint8_t byte = uint8_t(bits >> (8 * i));
        b.append(&byte, 1);
    }
    return b;
}

// Each damaged state goes in twice, through the host's container and straight into the component.
// One instance serves all cases, so the value of 0.3 has to survive every refusal before it.
TEST_F(Vst3Host, DamagedStateIsRefusedAndTheValueKept)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    gain(*instance)->setValueNotifyingHost(0.3f);
    const juce::MemoryBlock saved = stateOf(*instance);
    const juce::MemoryBlock good = ownState(0.7);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // Seven bytes hold the whole tag but only three of the value's eight.
    cases.push_back({"truncated", juce::MemoryBlock(good.getData(), 7)});
    juce::MemoryBlock longer = good;
    longer.append("x", 1);
    cases.push_back({"one byte too many", longer});
    juce::MemoryBlock wrongTag = good;
    wrongTag[0] = 'X';
    cases.push_back({"wrong tag", wrongTag});
    cases.push_back({"value out of range", ownState(1.5)});
    cases.push_back({"not a number", ownState(std::nan(""))});
    // The wrapper claims almost 2 GiB while only 12 bytes of chunk follow, so the claim must be
    // checked against the stream.
    cases.push_back({"vst2 chunk size beyond the stream", vst2State(good, 0x7FFFFFF0u)});
    // Here the wrapper itself is consistent, and it is the chunk inside that is not a state of
    // this plug-in.
    cases.push_back({"vst2 chunk that is not ours", vst2State(juce::MemoryBlock("abc", 3), 3)});

    for (const auto& c : cases)
    {
        const auto state = withComponentBytes(saved, c.bytes);
        instance->setStateInformation(state.getData(), int(state.getSize()));
        EXPECT_NEAR(gain(*instance)->getValue(), 0.3f, 1e-6) << c.name;

        Steinberg::MemoryStream stream(const_cast<void*>(c.bytes.getData()), Steinberg::TSize(c.bytes.getSize()));
        // setStateInformation returns nothing, so only the direct call shows that the plug-in
        // reports the refusal.
        EXPECT_EQ(component(*instance)->setState(&stream), Steinberg::kResultFalse) << c.name;
    }
}

TEST_F(Vst3Host, StateCarriedOverFromTheVst2VersionIsApplied)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    // The chunk is a complete own state, hence 12: four bytes of tag and eight of value.
    const auto carried = vst2State(ownState(0.65), 12);
    Steinberg::MemoryStream stream(const_cast<void*>(carried.getData()), Steinberg::TSize(carried.getSize()));
    ASSERT_EQ(component(*instance)->setState(&stream), Steinberg::kResultOk);

    // The state of the first instance serves only as a container, since its component bytes are
    // replaced. A new instance then loads it, so 0.65 cannot be left over from the direct call
    // above.
    const auto state = withComponentBytes(stateOf(*instance), carried);
    auto fresh = create();
    ASSERT_NE(fresh, nullptr);
    fresh->setStateInformation(state.getData(), int(state.getSize()));
    EXPECT_NEAR(gain(*fresh)->getValue(), 0.65f, 1e-6);
}

// The module the host has loaded, opened once more by its path (the same mapping) and closed at the end.
class LoadedModule
{
public:
    // RTLD_NOLOAD makes dlopen return null unless the module is already resident. On success it
    // adds a reference to the loaded module, which the destructor gives back.
    LoadedModule() : handle(dlopen(moduleBinary().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD)) {}
    ~LoadedModule()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    // A copy would close the same handle a second time.
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // Null if the module was not open or lacks the entry point. Each successful call hands the
    // caller a reference to release.
    Steinberg::IPluginFactory* factory()
    {
        using Get = Steinberg::IPluginFactory* (*)();
        auto get = handle == nullptr ? nullptr : reinterpret_cast<Get>(dlsym(handle, "GetPluginFactory"));
        return get == nullptr ? nullptr : get();
    }

    void* handle;
};

TEST_F(Vst3Host, RawFactoryServesTheCompatibilityClassAndItsJson)
{
    auto instance = create(); // makes sure the host has the module loaded
    ASSERT_NE(instance, nullptr);
    LoadedModule module;
    ASSERT_NE(module.handle, nullptr) << "the host did not keep the module loaded";

    Steinberg::IPluginFactory* factory = module.factory();
    ASSERT_NE(factory, nullptr);
    // Both calls must yield one shared object, yet each counts as a reference, so this one is
    // released at once and the first at the end of the test.
    Steinberg::IPluginFactory* again = module.factory();
    EXPECT_EQ(again, factory);
    again->release();

    ASSERT_EQ(factory->countClasses(), 2);
    Steinberg::PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(1, &info), Steinberg::kResultOk);
    EXPECT_STREQ(info.category, "Plugin Compatibility Class");
    EXPECT_STREQ(info.name, zvsmoke::kName);

    // Holds its own reference and releases it when the test ends. As it is declared after the
    // module object, it is destroyed first, while the code it calls is still mapped.
    Steinberg::FUnknownPtr<Steinberg::IPluginFactory2> factory2(factory);
    ASSERT_TRUE(factory2);
    Steinberg::PClassInfo2 info2{};
    ASSERT_EQ(factory2->getClassInfo2(1, &info2), Steinberg::kResultOk);
    EXPECT_EQ(info2.classFlags, 1u);
    EXPECT_STREQ(info2.version, zvsmoke::kVersion);

    void* object = nullptr;
    // Must come before info is filled again for class 0, because the class id is read from it.
    ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(info.cid),
                                      reinterpret_cast<const char*>(kCompatibilityIid), &object),
              Steinberg::kResultOk);
    auto* compatibility = static_cast<IHostPluginCompatibility*>(object);
    Steinberg::MemoryStream stream;
    ASSERT_EQ(compatibilityJson(compatibility, &stream), Steinberg::kResultOk);
    // Built with an explicit length, as the stream holds bytes and promises no terminating zero.
    const std::string json(stream.getData(), size_t(stream.getSize()));
    EXPECT_EQ(json, zvsmoke::kCompatibilityJson);
    const auto parsed = juce::JSON::parse(juce::String(json));
    ASSERT_TRUE(parsed.isArray());
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(parsed[0]["New"].toString(), "5A56534D4F4B45319C2E4B7A13D5E602");
    EXPECT_EQ(parsed[0]["Old"].size(), 1);
    releaseObject(compatibility);

    // Asking the audio class for an interface it does not have, or for a class that is not there.
    ASSERT_EQ(factory->getClassInfo(0, &info), Steinberg::kResultOk);
    // A non-null start value makes it visible that the failing call clears the pointer.
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(info.cid),
                                      reinterpret_cast<const char*>(kCompatibilityIid), &object),
              Steinberg::kNoInterface);
    EXPECT_EQ(object, nullptr);
    const Steinberg::TUID unknown = INLINE_UID(1, 2, 3, 4);
    EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(unknown),
                                      reinterpret_cast<const char*>(kCompatibilityIid), &object),
              Steinberg::kNoInterface);
    factory->release();
}
}
