// A small VST3 plug-in over our platform layer, loaded by the test host: one gain parameter, mono or stereo
// buses, its state, and a compatibility class.
#include "platform/vst3/ZvVst3Platform.h"
#include "tests/platform/vst3/SmokePluginIds.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Gain factor 0 .. 2 over the normalized range; shown in dB.
class GainParameter final : public Parameter
{
public:
    // The default of 0.5 is a factor of 1.0, that is 0 dB.
    GainParameter() : Parameter("Gain", zvsmoke::kGainId, "dB", 0.5, 0, ParameterInfo::kCanAutomate, kRootUnitId, "Gain")
    {
    }

    // Turns the normalized value into a factor and then into decibels: 0.5 gives "0.00", 0.25
    // gives "-6.02" and 1.0 gives "6.02".
    void toString(ParamValue normalized, String128 text) const override
    {
        const double factor = 2.0 * std::clamp(normalized, 0.0, 1.0);
        char buffer[32];
        // Zero has no finite logarithm, so it gets a fixed text, which fromString recognises.
        if (factor <= 0.0)
            std::snprintf(buffer, sizeof buffer, "-inf");
        else
            std::snprintf(buffer, sizeof buffer, "%.2f", 20.0 * std::log10(factor));
        Zv::Vst3::utf8ToUtf16(buffer, text, 128);
    }

    // The reverse of toString. strtod stops at the first character that is no part of the number,
    // so "-6.02 dB" is read as -6.02, a factor of about 0.5 and a normalized value of about 0.25.
    bool fromString(const TChar* text, ParamValue& normalized) const override
    {
        const std::string utf8 = Zv::Vst3::utf16ToUtf8(text, 128);
        // This has to come before strtod, which would read the text as an infinity that the finite
        // check below refuses.
        if (utf8.rfind("-inf", 0) == 0)
        {
            normalized = 0.0;
            return true;
        }
        char* end = nullptr;
        const double db = std::strtod(utf8.c_str(), &end);
        // An unmoved end pointer means that no number was read; normalized is then left as it was.
        if (end == utf8.c_str() || !std::isfinite(db))
            return false;
        // Levels above the top of the range are clamped: 20 dB is a factor of 10, halved to 5, and
        // becomes 1.0.
        normalized = std::clamp(std::pow(10.0, db / 20.0) / 2.0, 0.0, 1.0);
        return true;
    }
};

constexpr char kStateTag[4] = {'Z', 'S', 'G', '1'};
// Four bytes of tag followed by the eight bytes of a double.
constexpr int32 kStateSize = 12;

// Stores the bits of the double lowest byte first, by shifting, so the layout does not depend on
// the machine's byte order. 0.5 has the bits 0x3FE0000000000000 and is written as six zero bytes,
// then E0 and 3F.
void writeState(uint8_t (&bytes)[kStateSize], double normalized)
{
    std::memcpy(bytes, kStateTag, 4);
    uint64_t bits = 0;
    std::memcpy(&bits, &normalized, 8);
    for (int i = 0; i < 8; ++i)
        bytes[4 + i] = uint8_t(bits >> (8 * i));
}

// The gain from our 12 state bytes; false for anything else.
bool readState(const uint8_t* bytes, size_t size, double& normalized)
{
    // The size is compared first, so a shorter buffer is never read past its end.
    if (size != size_t(kStateSize) || std::memcmp(bytes, kStateTag, 4) != 0)
        return false;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(bytes[4 + i]) << (8 * i);
    double v = 0.0;
    std::memcpy(&v, &bits, 8);
    // Bytes from a stream can form a NaN or a value out of range; normalized is written only after
    // both are ruled out.
    if (!std::isfinite(v) || v < 0.0 || v > 1.0)
        return false;
    normalized = v;
    return true;
}

// Keeps the gain in two places: the Parameter, which answers the host's queries and is saved as
// state, and an atomic copy, which is the only one process reads. Code that changes the Parameter
// has to store the new value in the atomic too, or the sound and the shown value drift apart.
class SmokeEffect final : public SingleComponentEffect
{
public:
    ZV_VST3_OBJECT_METHODS(SmokeEffect, SingleComponentEffect)

    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        const tresult base = SingleComponentEffect::initialize(context);
        if (base != kResultOk)
            return base;
        return guardedHostCall([&] {
            addAudioInput("Stereo In", SpeakerArr::kStereo);
            addAudioOutput("Stereo Out", SpeakerArr::kStereo);
            gain = parameters.addParameter(new GainParameter());
            // Starts the audio copy from the parameter's own default, so the two agree before the
            // host sets anything.
            gainForAudio.store(gain->getNormalized());
            return tresult(kResultOk);
        });
    }

    tresult PLUGIN_API terminate() override
    {
        // The base drops the parameters in its terminate, so the pointer is cleared first;
        // getState and setState test it for null and then refuse.
        gain = nullptr;
        return SingleComponentEffect::terminate();
    }

    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                          int32 numOuts) override
    {
        // The order matters: the counts and pointers are checked before the first elements are
        // read. Input and output have to use the same arrangement.
        if (numIns != 1 || numOuts != 1 || inputs == nullptr || outputs == nullptr || inputs[0] != outputs[0])
            return kResultFalse;
        const bool mono = inputs[0] == SpeakerArr::kMono;
        if (!mono && inputs[0] != SpeakerArr::kStereo)
            return kResultFalse;
        const tresult result = SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
        // The buses are renamed only once the base has accepted the arrangement, so a refusal
        // leaves names and layout in step.
        if (result == kResultOk)
        {
            getAudioInput(0)->setName(mono ? "Mono In" : "Stereo In");
            getAudioOutput(0)->setName(mono ? "Mono Out" : "Stereo Out");
        }
        return result;
    }

    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override
    {
        const tresult result = SingleComponentEffect::setParamNormalized(id, value);
        // Reads the value back from the parameter instead of using the argument, since the
        // parameter clamps what it is given.
        if (result == kResultOk && id == zvsmoke::kGainId)
            gainForAudio.store(gain->getNormalized());
        return result;
    }

    // Takes over parameter changes first and renders afterwards, so a change applies to the very
    // block it arrives with.
    tresult PLUGIN_API process(ProcessData& data) override
    {
        if (data.inputParameterChanges != nullptr)
        {
            const int32 queues = data.inputParameterChanges->getParameterCount();
            for (int32 q = 0; q < queues; ++q)
            {
                IParamValueQueue* queue = data.inputParameterChanges->getParameterData(q);
                int32 offset = 0;
                ParamValue value = 0;
                // Only the last point of the queue counts, and its offset is not used: the whole
                // block gets the final value. The point count is checked first, because an empty
                // queue would make the index -1.
                if (queue != nullptr && queue->getParameterId() == zvsmoke::kGainId && queue->getPointCount() > 0
                    && queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                    gainForAudio.store(std::clamp(value, 0.0, 1.0));
            }
        }
        // Stands after the parameter loop, so that a call without audio still delivers its
        // parameter changes.
        if (data.numInputs < 1 || data.numOutputs < 1 || data.numSamples <= 0
            || data.symbolicSampleSize != kSample32)
            return kResultOk;
        // Loaded once, which keeps the factor constant through the block even if another thread
        // stores a new gain meanwhile.
        const float factor = float(2.0 * gainForAudio.load());
        const AudioBusBuffers& in = data.inputs[0];
        AudioBusBuffers& out = data.outputs[0];
        for (int32 c = 0; c < out.numChannels; ++c)
        {
            float* dst = out.channelBuffers32[c];
            // An output channel with no matching input is filled with silence.
            const float* src = c < in.numChannels ? in.channelBuffers32[c] : nullptr;
            // Each sample is read before its place is written, so a host may pass the same buffer
            // as input and output.
            for (int32 i = 0; i < data.numSamples; ++i)
                dst[i] = src == nullptr ? 0.0f : src[i] * factor;
        }
        return kResultOk;
    }

    tresult PLUGIN_API getState(IBStream* stream) override
    {
        if (stream == nullptr || gain == nullptr)
            return kResultFalse;
        uint8_t bytes[kStateSize];
        writeState(bytes, gain->getNormalized());
        int32 written = 0;
        // A short write counts as a failure, since readState accepts nothing but the full 12
        // bytes.
        return stream->write(bytes, kStateSize, &written) == kResultOk && written == kStateSize ? kResultOk
                                                                                                  : kResultFalse;
    }

    // Accepts our own 12 bytes, or the same bytes as the chunk of a VST2 wrapper's state; anything else is
    // refused and the gain kept.
    tresult PLUGIN_API setState(IBStream* stream) override
    {
        if (stream == nullptr || gain == nullptr)
            return kResultFalse;
        return guardedHostCall(
            [&] {
                double value = 0.0;
                Zv::Vst3::Vst2WrapperState vst2;
                // The wrapper format is tried first. The last branch below reads the same stream
                // again, so it counts on notVst2State leaving the stream position where it was.
                const auto status = Zv::Vst3::tryReadVst2WrapperState(stream, vst2);
                if (status == Zv::Vst3::Vst2StateStatus::ok)
                {
                    if (!readState(vst2.chunk.data(), vst2.chunk.size(), value))
                        return tresult(kResultFalse);
                }
                else if (status != Zv::Vst3::Vst2StateStatus::notVst2State)
                    return tresult(kResultFalse);
                else
                {
                    // One byte more than a state holds, so that a longer stream is refused too.
                    uint8_t bytes[kStateSize + 1];
                    int32 got = 0;
                    if (stream->read(bytes, kStateSize + 1, &got) != kResultOk
                        || !readState(bytes, size_t(got), value))
                        return tresult(kResultFalse);
                }
                // Reached only with a value that readState has found to lie in 0 .. 1, so both
                // copies can take it as it is.
                gain->setNormalized(value);
                gainForAudio.store(value);
                return tresult(kResultOk);
            },
            kResultFalse);
    }

private:
    // Set from initialize until terminate, null outside that span; this class never deletes it.
    Parameter* gain = nullptr;
    // Written by the host-facing calls and by process; the initial value equals the parameter's
    // default.
    std::atomic<double> gainForAudio{0.5};
};

// Hands the host the JSON that links old class ids to the new one. It inherits from both FObject
// and the interface, and the macro below names FObject as the one base that does the reference
// counting.
class SmokeCompatibility final : public FObject, public IPluginCompatibility
{
public:
    ZV_VST3_OBJECT_METHODS(SmokeCompatibility, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (obj == nullptr || iid == nullptr)
            return kInvalidArgument;
        // Its own interface is tried first; other ids are left to FObject.
        ZV_VST3_QUERY_INTERFACE(iid, obj, IPluginCompatibility, IPluginCompatibility)
        return FObject::queryInterface(iid, obj);
    }

    tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) override
    {
        if (stream == nullptr)
            return kInvalidArgument;
        const std::string& json = zvsmoke::kCompatibilityJson;
        int32 written = 0;
        // The stream's write takes a non-const pointer although it only reads from it, hence the
        // cast. The size leaves out the string's terminator.
        return stream->write(const_cast<char*>(json.data()), int32(json.size()), &written) == kResultOk
                    && written == int32(json.size())
                 ? kResultOk
                 : kResultFalse;
    }
};

// The effect has several interface bases, so the cast names the one through which FUnknown is
// reached.
FUnknown* createEffect(void*) { return static_cast<IAudioProcessor*>(new SmokeEffect()); }

FUnknown* createCompatibility(void*) { return static_cast<IPluginCompatibility*>(new SmokeCompatibility()); }

// The effect has to stay the first class: the scan test takes the class at index 0 and asks it for
// IComponent.
void registerClasses(CPluginFactory& factory)
{
    const FUID effectId(zvsmoke::kEffectUid[0], zvsmoke::kEffectUid[1], zvsmoke::kEffectUid[2],
                        zvsmoke::kEffectUid[3]);
    const FUID compatibilityId(zvsmoke::kCompatibilityUid[0], zvsmoke::kCompatibilityUid[1],
                               zvsmoke::kCompatibilityUid[2], zvsmoke::kCompatibilityUid[3]);
    factory.registerClass(PClassInfo2(effectId.toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass,
                                      zvsmoke::kName, 0, zvsmoke::kSubCategories, "", zvsmoke::kVersion,
                                      "VST 3.7.6"),
                          createEffect);
    factory.registerClass(PClassInfo2(compatibilityId.toTUID(), PClassInfo::kManyInstances,
                                      kPluginCompatibilityClass, zvsmoke::kName, 1, "", "", zvsmoke::kVersion,
                                      "VST 3.7.6"),
                          createCompatibility);
}
}

SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    // Static, so it is built on the first call and stays valid for later ones. The factory itself
    // is shared and counted by getModuleFactory, which calls registerClasses when it has to build
    // one.
    static const PFactoryInfo info(zvsmoke::kVendor, "https://example.invalid/zv", "mailto:support@example.invalid",
                                   PFactoryInfo::kUnicode);
    return Zv::Vst3::getModuleFactory(info, registerClasses);
}
