// The built modules loaded by our own VST2 host the way a Linux host loads them (dlopen, the entry point,
// the dispatcher, blocks on a separate audio thread), compared with the product driven in this process.
#include "shells/common/ZvVst2Chunk.h"
#include "shells/common/ZvVst3ClassInfo.h"
#include "tests/shells/vst2/GroltReference.h"
#include "tests/support/RefusedPresetRecord.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/Vst2WrapperState.h"
#include "tools/render/ZvVst2Host.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <dirent.h>
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <thread>

using namespace Zv::Vst2;

namespace
{
constexpr int kFrames = 256;
constexpr float kRate = 48000.0f;
// A large maximum block keeps the watchdog quiet however slowly the test runs.
constexpr int kHostBlock = 1 << 22;

// A failed load is recorded as a test failure and still returns null, so callers check the pointer
// before using it.
std::unique_ptr<ZvVst2Host> load(const char* path = ZV_GROLT_VST2_MODULE)
{
    std::string error;
    auto host = ZvVst2Host::load(path, error);
    EXPECT_NE(host, nullptr) << error;
    return host;
}

// Loads and starts in one step. Tests that must set something between load and start, such as the
// process level or a speaker arrangement, call load() instead.
std::unique_ptr<ZvVst2Host> started(int channels, const char* path = ZV_GROLT_VST2_MODULE)
{
    auto host = load(path);
    if (host != nullptr)
    {
        EXPECT_TRUE(host->start(kRate, kHostBlock, channels));
    }
    return host;
}

// One block through the hosted effect on its audio thread; output buffers start filled with garbage.
zvtest::Block run(ZvVst2Host& host, zvtest::Block in)
{
    zvtest::Block out(2, kFrames, 7.0f);
    // The host side has two inputs even in mono: size - 1 is 0 for one channel, so both pointers
    // lead to the same samples, and 1 for two channels.
    float* ins[2] = {in[0], in[int(in.channels.size()) - 1]};
    float* outs[2] = {out[0], out[1]};
    host.process(ins, outs, kFrames);
    return out;
}

// Feeds the same blocks to both sides and returns the largest sample difference over the compared
// channels. Both sides carry state between blocks, so a later call on the same pair passes in
// `first` the number of the next block; starting again at 0 suits only a pair that has just been
// reset.
double compareBlocks(ZvVst2Host& host, zvtest::GroltReference& reference, int channels, int blocks, int first = 0)
{
    double worst = 0.0, peak = 0.0;
    for (int b = first; b < first + blocks; ++b)
    {
        const auto in = zvtest::testSignal(channels, kFrames, b, kRate);
        const auto hosted = run(host, in);
        worst = std::max(worst, zvtest::maxDifference(hosted, reference.process(in), channels));
        for (float v : hosted.channels[0])
            peak = std::max(peak, double(std::abs(v)));
        // The second output went in filled with 7, so zeros here show that the effect cleared it
        // rather than left it alone.
        if (channels == 1)
        {
            for (float v : hosted.channels[1])
                EXPECT_EQ(v, 0.0f) << "the unused output keeps what the host had in it";
        }
    }
    // Two silent outputs would also match, so the peak shows that there was something to compare.
    EXPECT_GT(peak, 1e-3) << "the hosted plug-in gave silence";
    return worst;
}

std::vector<float> valuesOf(ZvVst2Host& host)
{
    std::vector<float> values;
    for (int i = 0; i < host.effect()->numParams; ++i)
        values.push_back(host.getParameter(i));
    return values;
}

// The block as a machine of the other byte order writes it: every word reversed, the preset bytes as they are.
std::vector<std::uint8_t> otherByteOrder(std::vector<std::uint8_t> block)
{
    // Layout used here: 4-byte words from offset 64 to 88, the last of them the record count; then
    // 16-byte records of two 4-byte words and one 8-byte value; then two more words and the preset
    // bytes. The first 64 bytes stay as they are.
    auto reverse = [&](std::size_t at, std::size_t n) { std::reverse(block.begin() + long(at), block.begin() + long(at + n)); };
    std::int32_t n = 0;
    // The count is read before the loop below reverses it; afterwards it would give a wrong number
    // of records.
    std::memcpy(&n, block.data() + 84, 4);
    for (std::size_t at = 64; at < 88; at += 4)
        reverse(at, 4);
    for (std::size_t i = 0; i < std::size_t(n); ++i)
    {
        reverse(88 + 16 * i, 4);
        reverse(92 + 16 * i, 4);
        reverse(96 + 16 * i, 8);
    }
    // With 16 records these two words sit at 88 + 256 = 344 and at 348, and the preset bytes start
    // at 352.
    reverse(88 + 16 * std::size_t(n), 4);
    reverse(92 + 16 * std::size_t(n), 4);
    return block;
}

// Counts lines of the process's memory map that contain the text. One library usually takes
// several lines, so the number means something only when compared with an earlier count.
int mappingsOf(const std::string& needle)
{
    std::ifstream maps("/proc/self/maps");
    int n = 0;
    for (std::string line; std::getline(maps, line);)
        n += line.find(needle) != std::string::npos;
    return n;
}
}

// A host's scan: load, entry, names and parameters, open and close, unload. Nothing stays behind. It runs
// first: a module that wrote a log line on a thread stays mapped until that thread ends.
TEST(ZvGroltVst2Host, ScanLeavesNoThreadNoDisplayAndNoMapping)
{
    // Both counts are taken before the first load, and each round is held against them, so a leak
    // that appears only on the second load is caught too.
    const int threadsBefore = zvtest::threadCount();
    const int x11Before = mappingsOf("libX11");
    for (int round = 0; round < 2; ++round)
    {
        {
            // The host lives only in this inner scope, so the checks after it see the process once
            // the module has been let go.
            auto host = load();
            ASSERT_NE(host, nullptr);
            host->dispatch(EffectOpcode::open);
            EXPECT_EQ(host->text(EffectOpcode::getEffectName), "Zv Grolt");
            for (int i = 0; i < host->effect()->numParams; ++i)
                EXPECT_FALSE(host->text(EffectOpcode::getParamName, i).empty());
        }
        EXPECT_EQ(zvtest::threadCountOnceExitsSettle(threadsBefore), threadsBefore);
        EXPECT_EQ(mappingsOf("libX11"), x11Before);
        // RTLD_NOLOAD returns a handle only for a module that is still loaded and never loads it
        // itself, so null means it is gone.
        EXPECT_EQ(dlopen(ZV_GROLT_VST2_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed mapped";
    }
}

TEST(ZvGroltVst2Host, EntryPointsAndTheEffectRecord)
{
    std::string error;
    ZvVst2Host::Options old;
    old.versionAnswer = 0;
    EXPECT_EQ(ZvVst2Host::load(ZV_GROLT_VST2_MODULE, error, old), nullptr) << "a host answering version 0";

    // Both entry names must lead to the same effect record, so the whole list of checks runs for
    // each.
    for (const char* entry : {"VSTPluginMain", "main"})
    {
        ZvVst2Host::Options options;
        options.entryName = entry;
        auto host = ZvVst2Host::load(ZV_GROLT_VST2_MODULE, error, options);
        ASSERT_NE(host, nullptr) << entry << ": " << error;
        const Effect& e = *host->effect();
        EXPECT_EQ(e.magic, 0x56737450);
        EXPECT_EQ(e.numPrograms, 1);
        EXPECT_EQ(e.numParams, 16);
        EXPECT_EQ(e.numInputs, 2);
        EXPECT_EQ(e.numOutputs, 2);
        EXPECT_EQ(e.uniqueId, 0x47525432) << "GRT2";
        EXPECT_EQ(e.flags, EffectFlags::hasEditor | EffectFlags::canReplacing | EffectFlags::programChunks);
        EXPECT_EQ(e.initialDelay, 0);
        EXPECT_EQ(host->dispatch(EffectOpcode::getVstVersion), 2400);
        EXPECT_EQ(host->dispatch(EffectOpcode::getPlugCategory), 1);
        EXPECT_EQ(host->dispatch(EffectOpcode::getTailSize), 0);
        EXPECT_EQ(host->text(EffectOpcode::getEffectName), "Zv Grolt");
        EXPECT_EQ(host->text(EffectOpcode::getProductString), "Zv Grolt");
        EXPECT_EQ(host->text(EffectOpcode::getVendorString), "Corvane");
        EXPECT_EQ(host->text(EffectOpcode::getProgramName), "Program 0");
    }
    // Opened directly, without the host, to look up symbols: a VST3 factory here would make the
    // module count as a VST3 plug-in as well.
    void* module = dlopen(ZV_GROLT_VST2_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(dlsym(module, "GetPluginFactory"), nullptr);
    EXPECT_EQ(dlsym(module, "createEffectInstance"), nullptr) << "only the entry points are exported";
    dlclose(module);
}

TEST(ZvGroltVst2Host, ParameterTextsAndQueries)
{
    auto host = started(2);
    ASSERT_NE(host, nullptr);
    // getParamName answers these seven-character names, while parameterName must give the
    // product's full names, taken from the reference.
    const char* shortNames[] = {"MstrByp", "Osc1Att", "Osc1Sst", "Osc1Enb", "Osc1MxG", "Osc2Att", "Osc2Sst", "Osc2Enb",
                                "Osc2MxG", "EnvlpAt", "EnvlpRl", "PtchAtt", "PtchRls", "Wet/Dry", "OutptGn", "ABBlend"};
    zvtest::GroltReference reference(2, kRate);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(host->text(EffectOpcode::getParamName, i), shortNames[i]) << i;
        EXPECT_EQ(host->parameterName(i), reference.plugIn->getParameterNamePtr(i)) << i;
        // Every shown text reads back to the value it shows.
        for (const float v : {0.0f, 0.4f, 1.0f})
        {
            // The round trip goes from value to text, back to value, and to text again. The text
            // must come back identical, but the value only within 0.01, because the text is
            // rounded to a few digits.
            host->setParameter(i, v);
            const std::string shown = host->text(EffectOpcode::getParamDisplay, i);
            const float before = host->getParameter(i);
            ASSERT_TRUE(host->setParameterText(i, shown)) << shortNames[i] << " \"" << shown << "\"";
            EXPECT_EQ(host->text(EffectOpcode::getParamDisplay, i), shown) << shortNames[i];
            EXPECT_NEAR(host->getParameter(i), before, 0.01) << shortNames[i] << " \"" << shown << "\"";
        }
        // Puts the product's default back, so that the 1.0 from the last pass does not stay
        // behind, a set bypass at index 0 for one.
        host->setParameter(i, float(reference.plugIn->valueToNormalized(i, reference.plugIn->getDefault(i))));
    }

    struct Display
    {
        int index;
        float value;
        const char* shown;
    };
    // The rows for index 14 fit a linear range from -24 to 24: 0.75 * 48 - 24 = 12, and 0.123 * 48
    // - 24 = -18.096, shown as -18.10.
    for (const Display& d : {Display{14, 0.75f, "12.00"}, Display{14, 0.123f, "-18.10"}, Display{10, 1.0f, "1000.0"},
                             Display{1, 0.5f, "20.98"}, Display{0, 1.0f, "Bypass"}, Display{3, 0.0f, "Disabled"}})
    {
        host->setParameter(d.index, d.value);
        EXPECT_EQ(host->text(EffectOpcode::getParamDisplay, d.index), d.shown) << d.index << " " << d.value;
    }
    EXPECT_EQ(host->text(EffectOpcode::getParamLabel, 14), "dB");

    // Typed text: refused texts answer 0 and change nothing; numbers are clamped to the range.
    host->setParameter(14, 0.5f);
    // Index 0 starts at 0, so that the refused "Byp" can be seen to leave it there and the
    // accepted "Bypass" to move it to 1.
    host->setParameter(0, 0.0f);
    struct Typed
    {
        int index;
        const char* text;
        bool accepted;
        float value; // expected normalized value afterwards
    };
    // The rows run in order and build on each other: "6" sets (6 + 24) / 48 = 0.625, and the
    // refused texts after it must leave exactly that. A partial name such as "Byp" is not enough
    // for a match. Indexes 99 and -1 read back as 0 because they belong to no parameter.
    for (const Typed& t : {Typed{14, "6", true, 0.625f}, Typed{14, "nan", false, 0.625f}, Typed{14, "inf", false, 0.625f},
                           Typed{14, "loud", false, 0.625f}, Typed{14, "", false, 0.625f}, Typed{14, "1e9", true, 1.0f},
                           Typed{14, "-1e9", true, 0.0f}, Typed{0, "Byp", false, 0.0f}, Typed{0, "Bypass", true, 1.0f},
                           Typed{99, "6", false, 0.0f}, Typed{-1, "6", false, 0.0f}})
    {
        EXPECT_EQ(host->setParameterText(t.index, t.text), t.accepted) << t.index << " \"" << t.text << "\"";
        EXPECT_NEAR(host->getParameter(t.index), t.value, 1e-6) << t.index << " \"" << t.text << "\"";
    }

    // Indexes outside the parameters: empty texts, no answers.
    for (const int index : {-1, 16, 1000})
    {
        for (const int op : {EffectOpcode::getParamName, EffectOpcode::getParamLabel, EffectOpcode::getParamDisplay})
            EXPECT_EQ(host->text(op, index), "") << op << " " << index;
        EXPECT_EQ(host->dispatch(EffectOpcode::canBeAutomated, index), 0);
        ParameterProperties properties{};
        EXPECT_EQ(host->dispatch(EffectOpcode::getParameterProperties, index, 0, &properties), 0);
        // The text is one that index 14 accepts, so the 0 answers below come from the index and
        // not from the text.
        char buffer[64] = "6";
        EXPECT_EQ(host->dispatch(EffectOpcode::vendorSpecific, EffectOpcode::string2Parameter, index, buffer), 0);
        EXPECT_EQ(host->dispatch(EffectOpcode::vendorSpecific, EffectOpcode::getParamDisplay, index, buffer, 0.5f), 0);
        EXPECT_EQ(host->dispatch(EffectOpcode::vendorSpecific, 8, index), 0);
        EXPECT_EQ(host->getParameter(index), 0.0f);
        // Nothing is read back here: the write to an index without a parameter only has to return
        // without harm.
        host->setParameter(index, 0.5f);
    }
    ParameterProperties properties{};
    ASSERT_EQ(host->dispatch(EffectOpcode::getParameterProperties, 14, 0, &properties), 1);
    EXPECT_EQ(properties.flags, ParameterFlags::canRamp);
    EXPECT_STREQ(properties.label, "Output Gain");
    EXPECT_EQ(host->dispatch(EffectOpcode::canBeAutomated, 14), 1);

    for (const auto& [text, answer] : std::vector<std::pair<const char*, std::intptr_t>>{
             {"bypass", 1}, {"hasCockosExtensions", std::int32_t(0xBEEF0000u)}, {"receiveVstTimeInfo", -1},
             {"sendVstEvents", -1}, {"offline", -1}, {"openCloseAnyThread", -1}, {"foo", 0}})
    {
        // The dispatcher takes a writable pointer, so the literal is copied together with its
        // terminating zero. The cast to a 32-bit integer in the table above makes the 0xBEEF0000
        // answer negative, and it must arrive sign-extended in the pointer-sized result.
        std::vector<char> buffer(text, text + std::strlen(text) + 1);
        EXPECT_EQ(host->dispatch(EffectOpcode::canDo, 0, 0, buffer.data()), answer) << text;
    }

    char typed[64] = "6";
    // The buffer serves as input and output: the typed "6" is replaced by its normalized value as
    // text, 0.62500.
    EXPECT_EQ(host->dispatch(EffectOpcode::vendorSpecific, EffectOpcode::string2Parameter, 14, typed), 0xBEEF);
    EXPECT_STREQ(typed, "0.62500");
    char shown[64] = {};
    // Asks how 0.75 would be shown, with the value passed in the call; the parameter itself stands
    // at 0.625 after the typed texts and is not set first.
    EXPECT_EQ(host->dispatch(EffectOpcode::vendorSpecific, EffectOpcode::getParamDisplay, 14, shown, 0.75f), 0xBEEF);
    EXPECT_STREQ(shown, "12.00");
    EXPECT_EQ(host->dispatch(EffectOpcode::vendorSpecific, 8, 0), 0xBEEF);
    // Index 14 is a valid parameter, so this 0 is a real answer about it and not the reply to an
    // index out of range.
    EXPECT_EQ(host->dispatch(EffectOpcode::vendorSpecific, 8, 14), 0);

    std::uint8_t classId[16] = {};
    EXPECT_EQ(host->dispatch(EffectOpcode::vendorSpecific, 0x73744341, 0x46554944, classId), 1);
    // Without a buffer for the 16 bytes the query has to answer 0 instead of writing.
    EXPECT_EQ(host->dispatch(EffectOpcode::vendorSpecific, 0x73744341, 0x46554944, nullptr), 0);
    // Group size 0 leaves out the spaces, so the 16 bytes become 32 digits that compare directly
    // with the class id string.
    EXPECT_EQ(juce::String::toHexString(classId, 16, 0).toUpperCase().toStdString(), buildVst3ClassInfo().classId)
        << "the class id of the VST3 version";

    // setBypass must act on parameter 0. Clearing it first makes the change to 1 visible, and the
    // second call shows the way back.
    host->setParameter(0, 0.0f);
    EXPECT_EQ(host->dispatch(EffectOpcode::setBypass, 0, 1), 1);
    EXPECT_EQ(host->getParameter(0), 1.0f);
    EXPECT_EQ(host->dispatch(EffectOpcode::setBypass, 0, 0), 1);
    EXPECT_EQ(host->getParameter(0), 0.0f);
}

TEST(ZvGroltVst2Host, AudioMatchesTheProductInMonoAndStereoWithAutomationOnTheAudioThread)
{
    for (const int channels : {1, 2})
    {
        auto host = started(channels);
        ASSERT_NE(host, nullptr);
        zvtest::GroltReference reference(channels, kRate);
        // Six blocks cover the signal's loud start, blocks 0 to 3, and the first two blocks at the
        // lower level.
        EXPECT_LT(compareBlocks(*host, reference, channels, 6), 1e-6) << channels << " channel(s)";
        const int gain = reference.indexOf("Output Gain");
        const int wet = reference.indexOf("Wet/Dry");
        int block = 6;
        for (const auto& [index, value] : {std::pair{gain, 0.25f}, std::pair{wet, 0.9f}, std::pair{gain, 0.7f}})
        {
            // The change has to reach both sides between the same two blocks, or the outputs would
            // differ from there on. The comparisons therefore start at blocks 6, 9 and 12, and the
            // one after the loop at 15.
            host->setParameterOnAudioThread(index, value);
            reference.setNormalized(index, value);
            EXPECT_LT(compareBlocks(*host, reference, channels, 3, block), 1e-6) << channels << " ch, " << index;
            EXPECT_NEAR(host->getParameter(index), value, 1e-6);
            block += 3;
        }
        // From the UI side too.
        host->setParameter(gain, 0.4f);
        reference.setNormalized(gain, 0.4f);
        EXPECT_LT(compareBlocks(*host, reference, channels, 3, block), 1e-6);
    }
}

TEST(ZvGroltVst2Host, SpeakerArrangements)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    auto arrangement = [](int channels) {
        SpeakerArrangement a{};
        a.numChannels = channels;
        // Every count other than 1 gets the stereo type, so the refused 0 and 3 channel cases
        // differ from the accepted stereo one in numChannels.
        a.type = channels == 1 ? ArrangementType::mono : ArrangementType::stereo;
        return a;
    };
    auto negotiate = [&](int in, int out) {
        SpeakerArrangement i = arrangement(in), o = arrangement(out);
        // The call has one pointer argument for two records: the input arrangement travels as an
        // integer in the value argument, the output one in the pointer.
        return host->dispatch(EffectOpcode::setSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&i), &o);
    };
    // Asks the effect for the arrangement in force. It fills in two pointers, and their channel
    // counts are returned as an input and output pair.
    auto held = [&] {
        SpeakerArrangement* in = nullptr;
        SpeakerArrangement* out = nullptr;
        EXPECT_EQ(host->dispatch(EffectOpcode::getSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&in), &out), 1);
        return std::pair{in->numChannels, out->numChannels};
    };
    // Only the rate and open are sent, without switching processing on, so that the arrangements
    // are negotiated before the first resume.
    host->dispatch(EffectOpcode::setSampleRate, 0, 0, nullptr, kRate);
    host->dispatch(EffectOpcode::open);
    EXPECT_EQ(held(), (std::pair{2, 2}));
    EXPECT_EQ(negotiate(0, 0), 0) << "no channels";
    EXPECT_EQ(negotiate(3, 3), 0) << "more than the effect has";
    EXPECT_EQ(held(), (std::pair{2, 2})) << "a refused arrangement changes nothing";
    EXPECT_EQ(host->dispatch(EffectOpcode::setSpeakerArrangement, 0, 0, nullptr), 0);

    // Set while the stereo plug-in is still in use, so that the value has to be carried over when
    // the mono arrangement is taken.
    host->setParameter(14, 0.75f);
    ASSERT_EQ(negotiate(1, 1), 1);
    host->dispatch(EffectOpcode::mainsChanged, 0, 1);
    EXPECT_NEAR(host->getParameter(14), 0.75f, 1e-6) << "the state travels to the mono plug-in";
    EXPECT_EQ(host->effect()->uniqueId, 0x47525432);
    zvtest::GroltReference mono(1, kRate);
    mono.setNormalized(14, 0.75);
    EXPECT_LT(compareBlocks(*host, mono, 1, 4), 1e-6) << "the mono plug-in processes";
    // Processing is switched off again before the next negotiations.
    host->dispatch(EffectOpcode::mainsChanged, 0, 0);
    // Unequal counts are refused even though 1 and 2 are each accepted in an equal pair.
    EXPECT_EQ(negotiate(1, 2), 0);
    EXPECT_EQ(held(), (std::pair{1, 1}));
    // The refused 0-channel arrangement never reaches a resume.
    EXPECT_EQ(negotiate(0, 2), 0);
    host->dispatch(EffectOpcode::mainsChanged, 0, 1);
    // Gives the reference the same fresh start that the resume gives the hosted plug-in. Both have
    // already run blocks 0 to 3, and the comparison below begins at block 0 again, so state left
    // over on one side would show as a difference.
    mono.plugIn->activate();
    mono.reset();
    EXPECT_LT(compareBlocks(*host, mono, 1, 2), 1e-6) << "a resume starts the mono plug-in afresh";
}

TEST(ZvGroltVst2Host, ChunksRestoreAndDamagedOnesChangeNothing)
{
    std::vector<std::uint8_t> saved;
    std::vector<float> savedValues;
    {
        auto first = started(2);
        ASSERT_NE(first, nullptr);
        // Three values away from their defaults, so that a restored state can be told from an
        // untouched instance.
        first->setParameter(14, 0.3f);
        first->setParameter(13, 0.6f);
        first->setParameter(9, 0.25f);
        saved = first->chunk();
        savedValues = valuesOf(*first);
        void* a = nullptr;
        void* b = nullptr;
        // Index 0 asks for the bank and index 1 for the single program; with one program both have
        // the same size.
        first->dispatch(EffectOpcode::getChunk, 0, 0, &a);
        first->dispatch(EffectOpcode::getChunk, 1, 0, &b);
        EXPECT_EQ(a, b) << "an unchanged size reuses the buffer";
    }
    ASSERT_GT(saved.size(), 112u + 16u * 16u);
    EXPECT_EQ(saved.size() % 4, 0u);

    auto second = started(2);
    ASSERT_NE(second, nullptr);
    const auto defaults = valuesOf(*second);
    // If the saved values equalled the defaults, neither a refusal nor a restore could be seen
    // below.
    ASSERT_NE(defaults, savedValues);

    // Every cut that loses part of the record is refused and leaves the plug-in as it was.
    std::uint32_t trailerLength = 0;
    // The trailer's length follows the 16 records, at 88 + 256 = 344. One more word comes after
    // it, so the trailer's bytes start at 352 and the record ends at 352 plus that length.
    std::memcpy(&trailerLength, saved.data() + 88 + 16 * 16, 4);
    const std::size_t recordEnd = 96 + 16 * 16 + trailerLength;
    // Tries every length below 100 bytes and from 40 bytes before the record's end onward, where
    // the field boundaries lie, and every seventh length in between to save time.
    for (std::size_t cut = 1; cut < saved.size(); cut += (cut < 100 || cut + 40 > recordEnd ? 1 : 7))
    {
        const auto answer = second->setChunk(saved.data(), cut);
        // The block's size is a multiple of 4 and may run past the record's end. A cut that loses
        // only those last bytes may be accepted, so nothing is demanded of it.
        if (cut < recordEnd)
        {
            EXPECT_EQ(answer, 0) << cut;
            ASSERT_EQ(valuesOf(*second), defaults) << "cut at " << cut;
        }
    }
    // Flipped bits and garbage: never a crash; a refusal keeps the state; what is taken is a valid state.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round)
    {
        auto damaged = saved;
        const std::size_t at = random() % damaged.size();
        damaged[at] ^= std::uint8_t(1u << (random() % 8));
        // Read anew each round, because a flip that is accepted changes the state the next refusal
        // has to preserve.
        const auto before = valuesOf(*second);
        if (second->setChunk(damaged.data(), damaged.size()) == 0)
        {
            EXPECT_EQ(valuesOf(*second), before) << "flip at " << at;
        }
        // A NaN fails this condition too, since both comparisons with it are false.
        for (float v : valuesOf(*second))
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << "flip at " << at;
    }
    for (int round = 0; round < 50; ++round)
    {
        // The length runs from 0 to 2047, so an empty block can occur as well. The answer is not
        // looked at; the call only has to return.
        std::vector<std::uint8_t> garbage(random() % 2048);
        for (auto& byte : garbage)
            byte = std::uint8_t(random());
        second->setChunk(garbage.data(), garbage.size());
    }
    // Forty bytes end before the record count at offset 84 could be read.
    const std::uint8_t truncatedHeader[40] = {};
    EXPECT_EQ(second->setChunk(truncatedHeader, sizeof truncatedHeader), 0);

    // The saved block restores everything; so does its byte-reversed twin.
    ASSERT_EQ(second->setChunk(saved.data(), saved.size()), 1);
    EXPECT_EQ(valuesOf(*second), savedValues);
    auto third = started(2);
    const auto swapped = otherByteOrder(saved);
    ASSERT_EQ(third->setChunk(swapped.data(), swapped.size()), 1);
    EXPECT_EQ(valuesOf(*third), savedValues);

    // Without a trailer the records hold normalized values; non-finite ones refuse the block.
    auto fourth = started(2);
    zvtest::GroltReference reference(2, kRate);
    std::vector<std::uint8_t> records;
    // One record, keyed by the parameter's id and not by its index, with no trailer behind it.
    ASSERT_TRUE(ZvVst2Chunk::write(records, {1, 0, 0, 0}, {{reference.plugIn->getParameterId(14), 0.75}}, nullptr, 0));
    ASSERT_EQ(fourth->setChunk(records.data(), records.size()), 1);
    EXPECT_NEAR(fourth->getParameter(14), 0.75f, 1e-6);
    ASSERT_TRUE(ZvVst2Chunk::write(records, {1, 0, 0, 0}, {{reference.plugIn->getParameterId(14), std::nan("")}}, nullptr, 0));
    EXPECT_EQ(fourth->setChunk(records.data(), records.size()), 0);
    // Still the 0.75 from the block accepted before: the refused one must not have been applied in
    // part.
    EXPECT_NEAR(fourth->getParameter(14), 0.75f, 1e-6);
}

TEST(ZvGroltVst2Host, AVst3StateAndAVst2ChunkOfTheSameSettingsSoundTheSame)
{
    // Both render offline: the comparison must not depend on how long the other instance's setup takes.
    auto vst2 = started(2);
    ASSERT_NE(vst2, nullptr);
    vst2->setProcessLevel(Zv::Vst2::ProcessLevel::offline);
    for (const auto& [index, value] : {std::pair{14, 0.3f}, std::pair{13, 0.8f}, std::pair{1, 0.7f}, std::pair{9, 0.2f}})
        vst2->setParameter(index, value);
    // Both start from their settings: the VST2 effect through a suspend and resume, the VST3 one through its
    // activation after the state.
    vst2->dispatch(EffectOpcode::mainsChanged, 0, 0);
    vst2->dispatch(EffectOpcode::mainsChanged, 0, 1);
    const auto chunk = vst2->chunk();

    juce::VST3PluginFormat vst3;
    juce::OwnedArray<juce::PluginDescription> found;
    vst3.findAllTypesForFile(found, ZV_GROLT_VST3_BUNDLE);
    ASSERT_EQ(found.size(), 1);
    juce::String error;
    auto instance = vst3.createInstanceFromDescription(*found[0], kRate, kFrames, error);
    ASSERT_NE(instance, nullptr) << error;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    // The instance is set to two channels each way, to match the VST2 side, before any state goes
    // in.
    ASSERT_TRUE(instance->setBusesLayout(layout));
    // The host's saved state with the component's bytes replaced by the VST2 version's state.
    juce::MemoryBlock saved;
    instance->getStateInformation(saved);
    // JUCE keeps a hosted VST3 plug-in's state as XML in a binary wrapper, with the component's
    // and the controller's bytes as base64 text in child elements.
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), int(saved.getSize()));
    ASSERT_NE(xml, nullptr);
    const auto wrapped = zvtest::vst2WrapperState(0x5A766774, chunk.data(), chunk.size(), std::uint32_t(chunk.size()));
    // Both children get the same bytes, so that the processing side and the displayed values
    // agree. A child that is not there is skipped.
    for (const char* child : {"IComponent", "IEditController"})
        if (auto* e = xml->getChildByName(child))
        {
            e->deleteAllTextElements();
            e->addTextElement(wrapped.toBase64Encoding());
        }
    juce::MemoryBlock carried;
    juce::AudioProcessor::copyXmlToBinary(*xml, carried);
    instance->setStateInformation(carried.getData(), int(carried.getSize()));
    instance->setNonRealtime(true);
    instance->prepareToPlay(kRate, kFrames);
    // Checked before any audio runs, so that a state that did not arrive is reported per parameter
    // and not only as a difference in sound.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(instance->getParameters()[i]->getValue(), vst2->getParameter(i), 1e-6) << i;

    double worst = 0.0;
    juce::MidiBuffer midi;
    for (int b = 0; b < 8; ++b)
    {
        const auto in = zvtest::testSignal(2, kFrames, b, kRate);
        const auto fromVst2 = run(*vst2, in);
        juce::AudioBuffer<float> buffer(2, kFrames);
        // processBlock overwrites its buffer with the output, so the input is copied in first.
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom(c, 0, in.channels[std::size_t(c)].data(), kFrames);
        instance->processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kFrames; ++i)
                worst = std::max(worst, std::abs(double(buffer.getSample(c, i)) - double(fromVst2.channels[std::size_t(c)][std::size_t(i)])));
    }
    EXPECT_LT(worst, 1e-6);
    instance->releaseResources();
}

TEST(ZvGroltVst2Host, BothModulesRunSideBySideInOneProcess)
{
    auto only = started(2, ZV_GROLT_VST2_MODULE);
    // The second module runs in mono while the first runs in stereo, so instances that shared
    // state would disturb each other's output.
    auto combined = started(1, ZV_GROLT_COMBINED_MODULE);
    ASSERT_NE(only, nullptr);
    ASSERT_NE(combined, nullptr);
    zvtest::GroltReference stereo(2, kRate), mono(1, kRate);
    EXPECT_LT(compareBlocks(*only, stereo, 2, 4), 1e-6);
    EXPECT_LT(compareBlocks(*combined, mono, 1, 4), 1e-6);
    combined.reset();
    // Blocks 4 and 5 continue the stereo run on both sides, so the first module must have kept its
    // DSP state while the other was unloaded.
    EXPECT_LT(compareBlocks(*only, stereo, 2, 2, 4), 1e-6) << "the first module after the second went";
}


// A host that hands one block over 250 ms late (a slow export) gets the same render, bit for bit, as one
// that does not: when its time record continues exactly where the last block ended, even without saying
// offline; and when it says offline, even with the position jumping.
TEST(ZvGroltVst2Host, ALateBlockOfASlowHostChangesNothing)
{
    struct Case
    {
        const char* name;
        std::intptr_t level;
        bool jumps;
    };
    const Case cases[] = {
        {"real time, a contiguous position", Zv::Vst2::ProcessLevel::unknown, false},
        {"offline, a jumping position", Zv::Vst2::ProcessLevel::offline, true},
    };
    constexpr int kBlocks = 24, kLate = 12;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto render = [&](bool late) {
            std::vector<float> rendered;
            // load() and not started(), because the process level has to be set before the start
            // and this test needs a smaller block size.
            auto host = load();
            if (host == nullptr)
                return rendered;
            host->setProcessLevel(c.level);
            // The block size gives the watchdog its shortest limit, 100 ms.
            EXPECT_TRUE(host->start(kRate, 512, 2));
            for (int b = 0; b < kBlocks; ++b)
            {
                TimeInfo time{};
                // Block 12 starts at 12 * 256 = 3072. In the jumping case it reports 3072 + 96000
                // = 99072, in the late render and in the punctual one, so the delay is the only
                // thing that differs between the two.
                time.samplePos = double(b * kFrames + (c.jumps && b >= kLate ? 96000 : 0));
                time.sampleRate = kRate;
                time.tempo = 120.0;
                time.flags = TimeFlags::tempoValid;
                host->setTimeInfo(&time);
                // The pause comes just before the block is processed and is well beyond the 100 ms
                // limit.
                if (late && b == kLate)
                    std::this_thread::sleep_for(std::chrono::milliseconds(250));
                const auto out = run(*host, zvtest::testSignal(2, kFrames, b, kRate));
                for (const auto& channel : out.channels)
                    rendered.insert(rendered.end(), channel.begin(), channel.end());
            }
            return rendered;
        };
        const auto onTime = render(false);
        const auto late = render(true);
        // A host that failed to load gives an empty render. Checking the length, 24 * 256 * 2 =
        // 12288 samples, keeps two empty renders from passing as equal.
        ASSERT_EQ(onTime.size(), std::size_t(kBlocks * kFrames * 2));
        ASSERT_EQ(late.size(), onTime.size());
        // Comparing bytes is stricter than comparing floats: even 0.0 against -0.0 would fail.
        EXPECT_EQ(std::memcmp(late.data(), onTime.data(), late.size() * sizeof(float)), 0);
    }
}

// A record the plug-in refuses inside a chunk answers failure and tells the host nothing; a value a host passes
// to the vendor display query beyond the range shows as the range's end.
TEST(ZvGroltVst2Host, ARefusedRecordAnswersFailureAndDisplaysStayInRange)
{
    auto host = started(2);
    ASSERT_NE(host, nullptr);
    // A value away from the default, so that a refusal that reset the plug-in would show.
    host->setParameter(14, 0.3f);
    const auto before = valuesOf(*host);
    const auto record = zvtest::refusedPresetRecord();
    std::vector<std::uint8_t> chunk;
    // The chunk itself is written in the proper form, with no parameter records and the refused
    // record as its trailer, so the failure has to come from the plug-in's reading of that record.
    ASSERT_TRUE(ZvVst2Chunk::write(chunk, {}, {}, record.data(), record.size()));
    const std::size_t automatedBefore = host->automations().size();
    EXPECT_EQ(host->setChunk(chunk.data(), chunk.size()), 0);
    EXPECT_EQ(valuesOf(*host), before);
    // A refused chunk must not reach the host as parameter changes either.
    EXPECT_EQ(host->automations().size(), automatedBefore);

    auto display = [&](int index, float value) {
        char shown[256] = {};
        EXPECT_EQ(host->dispatch(EffectOpcode::vendorSpecific, EffectOpcode::getParamDisplay, index, shown, value),
                  0xBEEF);
        return std::string(shown);
    };
    for (int index = 0; index < host->effect()->numParams; ++index)
    {
        SCOPED_TRACE(index);
        // Covers a huge finite value, one just outside the range and infinity, at each parameter;
        // each must show the same text as the nearest end, 0 or 1.
        EXPECT_EQ(display(index, 1e31f), display(index, 1.0f));
        EXPECT_EQ(display(index, 2.0f), display(index, 1.0f));
        EXPECT_EQ(display(index, -1e31f), display(index, 0.0f));
        EXPECT_EQ(display(index, std::numeric_limits<float>::infinity()), display(index, 1.0f));
        // NaN has no nearest end, so the text stays empty, while the call still answers 0xBEEF as
        // for any valid index.
        EXPECT_EQ(display(index, std::nanf("")), "");
    }
}
