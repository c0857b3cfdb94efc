// The shell object driven directly, as a host's calls reach it (no host in between), for what a host
// implementation cannot be made to send: buses without buffers, damaged state streams, odd texts.
#include "shells/vst3/ZvShellVST3.h"

#include "core/framework/IVekPlugInType.h"
#include "core/log/ZvDebugLog.h"
#include "presets/record/ZvGenericPreset.h"
#include "presets/record/ZvGenericPresetStream.h"
#include "shells/common/ZvVst2Chunk.h"
#include "shells/common/ZvModuleMessageThread.h"
#include "shells/vst3/ZvVst3HostRunLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <set>
#include <thread>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// A shell is reference counted, so unique_ptr must not delete it. It is terminated while the
// reference from new still keeps it alive, and only then is that reference given up.
struct ShellDeleter
{
    void operator()(ZvShellVST3* shell) const
    {
        shell->terminate();
        shell->release();
    }
};
using ShellPtr = std::unique_ptr<ZvShellVST3, ShellDeleter>;

// Takes a shell through the calls in a host's order: initialize, setup, active, processing. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value. The null
// context means there is no host run loop, and the default block limit of 256 leaves room for the
// 64 frames of a Block.
ShellPtr makeShell(int32 maxBlock = 256)
{
    ShellPtr shell(new ZvShellVST3());
    EXPECT_EQ(shell->initialize(nullptr), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, maxBlock, 48000.0};
    EXPECT_EQ(shell->setupProcessing(setup), kResultOk);
    EXPECT_EQ(shell->setActive(true), kResultOk);
    EXPECT_EQ(shell->setProcessing(true), kResultOk);
    return shell;
}

// The index found here serves as the shell's ParamID throughout these tests. It is not the id that
// presets and VST2 chunks carry, which comes from getParameterId(). An unknown name records a
// failure and yields 0, so the test runs on with the first parameter.
int indexOf(ZvShellVST3& shell, const char* name)
{
    IVekPlugIn* p = shell.getPlugIn();
    for (int i = 0; i < p->getNumParameters(); ++i)
        if (std::string(p->getParameterNamePtr(i)) == name)
            return i;
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

// The text starts zeroed, so a refused call that writes nothing gives an empty string besides the
// recorded failure. 128 is the length of a String128 in UTF-16 units.
std::string textOf(ZvShellVST3& shell, int index, double normalized)
{
    String128 text{};
    EXPECT_EQ(shell.getParamStringByValue(ParamID(index), normalized, text), kResultOk);
    return Zv::Vst3::utf16ToUtf8(text, 128);
}

// Hands the shell's answer back instead of checking it, because the callers also use texts that
// must be refused. They preset `normalized` to -1, outside the 0 to 1 range, to notice a value
// that was never written.
tresult valueOf(ZvShellVST3& shell, int index, const std::string& text, double& normalized)
{
    String128 utf16{};
    Zv::Vst3::utf8ToUtf16(text, utf16, 128);
    return shell.getParamValueByString(ParamID(index), utf16, normalized);
}

std::vector<std::uint8_t> stateOf(ZvShellVST3& shell)
{
    // The namespace is spelled out because a second MemoryStream exists at global scope, which
    // stateWithPayloadKey() uses. With the using directives above, the bare name would be
    // ambiguous.
    Steinberg::MemoryStream stream;
    EXPECT_EQ(shell.getState(&stream), kResultOk);
    return stream.data();
}

// Returns the answer unchecked, since damaged states must come back as kResultFalse. The bytes are
// only read, so one vector can be restored several times.
tresult setStateFrom(ZvShellVST3& shell, const std::vector<std::uint8_t>& bytes)
{
    Steinberg::MemoryStream stream(bytes.data(), int64(bytes.size()));
    return shell.setState(&stream);
}

// Takes the values in index order, so two results can be compared element by element, before and
// after a call or between two shells.
std::vector<double> normalizedValues(ZvShellVST3& shell)
{
    std::vector<double> values;
    for (int i = 0; i < shell.getPlugIn()->getNumParameters(); ++i)
        values.push_back(shell.getParamNormalized(ParamID(i)));
    return values;
}

// Writes the highest byte first whatever the machine's own order: 152 becomes 00 00 00 98. The
// shift has to be signed, as the loop ends when it falls to -8.
void appendBigEndian(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(std::uint8_t(v >> shift));
}

// A VST2 wrapper's state holding `chunk` as its bank chunk.
std::vector<std::uint8_t> vst2State(const std::vector<std::uint8_t>& chunk)
{
    std::vector<std::uint8_t> b = {'V', 's', 't', 'W'};
    // This 8 counts the bytes of the two words that follow it, before the bank itself begins.
    appendBigEndian(b, 8);
    appendBigEndian(b, 1);
    appendBigEndian(b, 0);
    b.insert(b.end(), {'C', 'c', 'n', 'K'});
    // The bank's size covers what comes after this word: the 4-byte tag, five words (20), 124 zero
    // bytes, the 4-byte chunk length and the chunk. That makes 4 + 20 + 124 + 4 = 152 plus the
    // chunk, so a chunk of 112 bytes gives 264. A field added or dropped below must change the
    // 152.
    appendBigEndian(b, std::uint32_t(152 + chunk.size()));
    b.insert(b.end(), {'F', 'B', 'C', 'h'});
    appendBigEndian(b, 2);
    appendBigEndian(b, 0x5A766774);
    appendBigEndian(b, 1);
    appendBigEndian(b, 1);
    appendBigEndian(b, 0);
    b.insert(b.end(), 124, 0);
    appendBigEndian(b, std::uint32_t(chunk.size()));
    b.insert(b.end(), chunk.begin(), chunk.end());
    return b;
}

// One block of `frames` samples on `channels` channels with the given buses.
struct Block
{
    // The outputs start at 1.0, not 0, so a silent output proves that the shell cleared it.
    explicit Block(int channels, int frames = 64) : in(size_t(channels), std::vector<float>(size_t(frames))),
                                                    out(size_t(channels), std::vector<float>(size_t(frames), 1.0f))
    {
        for (int c = 0; c < channels; ++c)
        {
            // The channel number shifts the phase, so the two channels of a stereo block carry
            // different signals.
            for (int i = 0; i < frames; ++i)
                in[size_t(c)][size_t(i)] = 0.5f * float(std::sin(0.05 * i + c));
            inPtr.push_back(in[size_t(c)].data());
            outPtr.push_back(out[size_t(c)].data());
        }
        // The pointer arrays are handed to the buses only once the loop has filled them, because a
        // push_back may move their storage. The buses and `data` point into this very object, so a
        // Block has to be used where it was built and not copied.
        inBus.numChannels = channels;
        inBus.channelBuffers32 = inPtr.data();
        outBus.numChannels = channels;
        outBus.channelBuffers32 = outPtr.data();
        data.numSamples = frames;
        data.symbolicSampleSize = kSample32;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
    }

    // Compares exactly, without a tolerance: a tiny residue or a NaN counts as not silent.
    bool outputIsSilent() const
    {
        for (const auto& channel : out)
            for (const float v : channel)
                if (v != 0.0f)
                    return false;
        return true;
    }

    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPtr, outPtr;
    AudioBusBuffers inBus{}, outBus{};
    ProcessData data{};
};
}

TEST(ZvShellVST3, AnswersTheFixedQuestions)
{
    auto shell = makeShell();
    EXPECT_EQ(shell->canProcessSampleSize(kSample32), kResultOk);
    EXPECT_EQ(shell->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_NE(shell->getProcessContextRequirements() & IProcessContextRequirements::kNeedTempo, 0u);
    // The SDK's name for the editor view is "editor" in lower case, so this one is an unknown view
    // type and gets no view.
    EXPECT_EQ(shell->createView("Editor"), nullptr);
    EXPECT_EQ(shell->getParameterCount(), shell->getPlugIn()->getNumParameters());
    EXPECT_EQ(shell->getMainInputChannelCount(), 2);

    struct Case
    {
        std::int32_t block;
        double rate;
        double limit;
    };
    // The expected limits are twice the block's duration, but at least 0.1 s. 8192 / 44100 is
    // 0.18576 s, doubled 0.37152; 512 / 48000 doubled is only 0.0213, so 0.1 holds. A block size
    // or rate of zero also gives 0.1 and must not lead to a division by zero.
    for (const Case c : {Case{512, 48000.0, 0.1}, Case{8192, 44100.0, 0.37152}, Case{0, 48000.0, 0.1},
                         Case{512, 0.0, 0.1}})
        EXPECT_NEAR(ZvShellVST3::watchdogLimitSeconds(c.block, c.rate), c.limit, 1e-5) << c.block << " " << c.rate;
}

TEST(ZvShellVST3, BusesWithoutChannelsOrBuffersGetTheirOutputsClearedAndNoCrash)
{
    auto shell = makeShell();
    {
        // An undamaged block goes first, so the cases below differ from a working call only in
        // their one defect.
        Block block(2);
        ASSERT_EQ(shell->process(block.data), kResultOk);
        EXPECT_FALSE(block.outputIsSilent()) << "a full block is processed";
        for (const auto& channel : block.out)
            for (const float v : channel)
                ASSERT_TRUE(std::isfinite(v));
    }

    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one changes
        // a finished Block, and since the buses point at inPtr and outPtr, setting an entry there
        // to null is seen by the shell.
        void (*damage)(Block&);
    };
    const Case cases[] = {
        {"input bus without channels", [](Block& b) { b.inBus.numChannels = 0; }},
        {"input bus with one channel", [](Block& b) { b.inBus.numChannels = 1; }},
        {"null input array", [](Block& b) { b.inBus.channelBuffers32 = nullptr; }},
        {"null input channel", [](Block& b) { b.inPtr[1] = nullptr; }},
        {"null output channel", [](Block& b) { b.outPtr[0] = nullptr; }},
        {"output bus with one channel", [](Block& b) { b.outBus.numChannels = 1; }},
        {"64-bit samples", [](Block& b) { b.data.symbolicSampleSize = kSample64; }},
    };
    for (const auto& c : cases)
    {
        // Built anew for each case, so that neither the damage nor cleared outputs carry over to
        // the next one.
        Block block(2);
        c.damage(block);
        ASSERT_EQ(shell->process(block.data), kResultOk) << c.name;
        // For 64-bit samples only the answer is checked: the buffers behind the bus are floats,
        // not the format the block claims.
        if (block.data.symbolicSampleSize != kSample32)
            continue;
        // Goes by the bus's channel count, not by the buffers. With the output bus cut to one
        // channel, the second buffer is not part of the call and may keep its 1.0.
        for (int ch = 0; ch < block.outBus.numChannels; ++ch)
        {
            // A null channel gives the shell nowhere to write, so its buffer still holds 1.0. The
            // other channel must be cleared all the same.
            if (block.outPtr[size_t(ch)] == nullptr)
                continue;
            for (const float v : block.out[size_t(ch)])
                ASSERT_EQ(v, 0.0f) << c.name << ", channel " << ch;
        }
    }

    Block none(2);
    // Only the count says that there is no output bus; the pointer to one is still set. The count
    // has to be what the shell goes by.
    none.data.numOutputs = 0;
    EXPECT_EQ(shell->process(none.data), kResultOk);
}

TEST(ZvShellVST3, MonoArrangementReplacesThePlugInAndKeepsItsValues)
{
    auto shell = makeShell();
    const int gain = indexOf(*shell, "Output Gain");
    ASSERT_EQ(shell->setParamNormalized(ParamID(gain), 0.8), kResultOk);
    const auto before = normalizedValues(*shell);
    // Kept for comparing addresses only. The arrangement below replaces the plug-in, so this
    // pointer must not be followed afterwards, and getPlugIn() has to be asked again.
    IVekPlugIn* stereo = shell->getPlugIn();

    SpeakerArrangement mono = SpeakerArr::kMono;
    ASSERT_EQ(shell->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    EXPECT_EQ(shell->getMainInputChannelCount(), 1);
    EXPECT_NE(shell->getPlugIn(), stereo);
    EXPECT_EQ(shell->getPlugIn()->getType()->getTypeCode(), 0x47525431u);
    BusInfo info{};
    ASSERT_EQ(shell->getBusInfo(kAudio, kInput, 0, info), kResultOk);
    EXPECT_EQ(Zv::Vst3::utf16ToUtf8(info.name, 128), "Mono In");
    ASSERT_EQ(shell->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
    EXPECT_EQ(Zv::Vst3::utf16ToUtf8(info.name, 128), "Mono Out");
    // Read through the shell, and so from the new plug-in. Besides the gain set to 0.8, this
    // covers the parameters left at their starting values.
    const auto after = normalizedValues(*shell);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(after[i], before[i], 1e-6) << "parameter " << i;

    // No setup or activation call comes between the new arrangement and this block, so the
    // replacement must already be prepared to process.
    Block block(1);
    EXPECT_EQ(shell->process(block.data), kResultOk);
    EXPECT_FALSE(block.outputIsSilent());

    // 5.1 is refused and the buses go back to stereo; a second refusal leaves stereo alone.
    SpeakerArrangement surround = SpeakerArr::k51;
    EXPECT_EQ(shell->setBusArrangements(&surround, 1, &surround, 1), kResultFalse);
    EXPECT_EQ(shell->getMainInputChannelCount(), 2);
    EXPECT_EQ(shell->setBusArrangements(&surround, 1, &surround, 1), kResultFalse);
    EXPECT_EQ(shell->getMainInputChannelCount(), 2);

    // A side-chain of more than three speakers is refused.
    SpeakerArrangement ins[2] = {SpeakerArr::kStereo, SpeakerArr::kAmbi1stOrderACN};
    SpeakerArrangement out = SpeakerArr::kStereo;
    // First-order ambisonics has four channels, one more than a side-chain may have. The main
    // buses are plain stereo, so the second input is the only ground for refusal; the same call
    // with a mono side-chain then succeeds.
    EXPECT_EQ(shell->setBusArrangements(ins, 2, &out, 1), kResultFalse);
    ins[1] = SpeakerArr::kMono;
    EXPECT_EQ(shell->setBusArrangements(ins, 2, &out, 1), kResultOk);
}

// Goes from value to text to value to text, and compares the two texts instead of the two values.
// A shown text is rounded and a list parameter has few positions, so the value read back may
// differ from `v` and still be right.
TEST(ZvShellVST3, EveryShownTextReadsBack)
{
    auto shell = makeShell();
    IVekPlugIn* p = shell->getPlugIn();
    for (int i = 0; i < p->getNumParameters(); ++i)
        for (const double v : {0.0, 0.3, 0.5, 1.0})
        {
            const std::string shown = textOf(*shell, i, v);
            double back = -1.0;
            ASSERT_EQ(valueOf(*shell, i, shown, back), kResultOk) << p->getParameterNamePtr(i) << ": \"" << shown << "\"";
            EXPECT_EQ(textOf(*shell, i, back), shown) << p->getParameterNamePtr(i);
        }
}

TEST(ZvShellVST3, TypedTexts)
{
    auto shell = makeShell();
    IVekPlugIn* p = shell->getPlugIn();
    const int gain = indexOf(*shell, "Output Gain");
    const int blend = indexOf(*shell, "AB Blend");
    double v = -1.0;
    ASSERT_EQ(valueOf(*shell, gain, "3 dB", v), kResultOk);
    EXPECT_NEAR(v, p->valueToNormalized(gain, 3.0), 1e-9);
    // An empty unit is not a cut at offset 0.
    ASSERT_EQ(valueOf(*shell, blend, "0.75", v), kResultOk);
    EXPECT_NEAR(v, p->valueToNormalized(blend, 0.75), 1e-9);
    // Makes sure that 0.75 is not at the bottom of the range, where the check above would also
    // pass for a text read as nothing.
    EXPECT_GT(v, 0.0);
    // None of these holds a number: nothing at all, the unit alone, letters, blanks. They must be
    // refused instead of being read as 0, which would be a valid gain.
    for (const char* text : {"", "dB", "abc", "   "})
        EXPECT_EQ(valueOf(*shell, gain, text, v), kResultFalse) << '"' << text << '"';
    EXPECT_EQ(valueOf(*shell, blend, "none", v), kResultFalse);

    // A list parameter takes its value names and the texts shown for them.
    const int bypass = indexOf(*shell, "Master Bypass");
    for (const auto& [text, plain] : {std::pair{"Engaged", 0.0}, std::pair{"Bypass", 1.0}})
    {
        ASSERT_EQ(valueOf(*shell, bypass, text, v), kResultOk) << text;
        // Compared exactly, since the two names stand for the two ends of a parameter with a
        // single step.
        EXPECT_EQ(v, p->valueToNormalized(bypass, plain)) << text;
    }
    EXPECT_EQ(valueOf(*shell, bypass, "Sometimes", v), kResultFalse);
    ParameterInfo info{};
    ASSERT_EQ(shell->getParameterInfo(bypass, info), kResultOk);
    EXPECT_NE(info.flags & ParameterInfo::kIsBypass, 0);
    EXPECT_NE(info.flags & ParameterInfo::kIsList, 0);
    // Counts the steps between values, not the values: one step means two positions.
    EXPECT_EQ(info.stepCount, 1);
    EXPECT_EQ(info.id, ParamID(bypass));
    String128 out{};
    // An id beyond the parameters has to be refused in both directions, value to text and text to
    // value.
    EXPECT_EQ(shell->getParamStringByValue(ParamID(9999), 0.5, out), kResultFalse);
    EXPECT_EQ(valueOf(*shell, 9999, "1", v), kResultFalse);
}

TEST(ZvShellVST3, StateRestoresIntoAFreshShellAndRepeatedRestoresAreHarmless)
{
    auto first = makeShell();
    const int gain = indexOf(*first, "Output Gain");
    ASSERT_EQ(first->setParamNormalized(ParamID(gain), 0.8), kResultOk);
    const auto saved = stateOf(*first);
    // The shell's own state opens with eight bytes, a four-byte tag and a four-byte length, before
    // the preset record.
    ASSERT_GE(saved.size(), 8u);
    // The bitwise or is 0 only if all four tag bytes are 0. A VST2 wrapper's state has 'VstW' in
    // this place.
    EXPECT_EQ(saved[0] | saved[1] | saved[2] | saved[3], 0);

    auto second = makeShell();
    ASSERT_EQ(setStateFrom(*second, saved), kResultOk);
    ASSERT_EQ(setStateFrom(*second, saved), kResultOk);
    EXPECT_EQ(normalizedValues(*second), normalizedValues(*first));
    EXPECT_EQ(stateOf(*second).size(), saved.size());

    // A change between two restores of the same bytes is taken back by the second.
    ASSERT_EQ(second->setParamNormalized(ParamID(gain), 0.1), kResultOk);
    // A shell that skipped a restore because the bytes equal those of the last one would stay at
    // 0.1 here.
    ASSERT_EQ(setStateFrom(*second, saved), kResultOk);
    EXPECT_NEAR(second->getParamNormalized(ParamID(gain)), 0.8, 1e-6);
}

TEST(ZvShellVST3, DamagedStatesAreRefusedAndTheValuesKept)
{
    auto shell = makeShell();
    const int gain = indexOf(*shell, "Output Gain");
    // Differs from the 0.9 that the VST2 chunks below carry for the same parameter, so a chunk
    // that is applied in part and then refused would show in the values.
    ASSERT_EQ(shell->setParamNormalized(ParamID(gain), 0.3), kResultOk);
    const auto good = stateOf(*shell);
    const auto before = normalizedValues(*shell);

    // Returns a copy of the good state with four bytes overwritten: offset 0 hits the tag, offset
    // 4 the length. `good` itself stays as it is for the next case.
    auto withWord = [&](size_t at, std::uint32_t v) {
        auto b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    std::vector<std::uint8_t> garbage = good;
    // Starts behind the eight header bytes, so the tag and the length still fit and the record's
    // content is the only thing wrong.
    for (size_t i = 8; i < garbage.size(); ++i)
        garbage[i] = std::uint8_t(i * 7);
    ZvVst2Chunk::Header header;
    std::vector<std::uint8_t> chunk;
    ASSERT_TRUE(ZvVst2Chunk::write(chunk, header, {{shell->getPlugIn()->getParameterId(gain), 0.9}}, nullptr, 0));
    // In a chunk the first record starts at byte 88 with two four-byte fields, and its eight-byte
    // value fills bytes 96 to 103. Cutting to 95 bytes ends the chunk just before that value.
    auto cutChunk = std::vector<std::uint8_t>(chunk.begin(), chunk.begin() + 95);
    auto nanChunk = chunk;
    const double nan = std::nan("");
    // Puts the NaN over the first record's value, 0.9, and leaves the rest of the chunk intact.
    std::memcpy(nanChunk.data() + 96, &nan, 8);
    auto foreignChunk = chunk;
    foreignChunk[64] = 'x';
    std::vector<std::uint8_t> junkRecordChunk;
    // The parameter value in this chunk is fine and only the attached preset record is junk. The
    // state must still be refused as a whole, without falling back on the 0.9.
    ASSERT_TRUE(ZvVst2Chunk::write(junkRecordChunk, header, {{shell->getPlugIn()->getParameterId(gain), 0.9}},
                                   reinterpret_cast<const std::uint8_t*>("junk"), 4));

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The length cases disagree with the bytes behind them: 0x7FFFFFF0 promises about 2 GB,
    // 0xFFFFFFFF is -1 as a signed number, and the cut record lacks the last three bytes its
    // length announces. The VST2 cases get an outer wrapper whose sizes match the damaged chunk,
    // so the refusal has to come from reading the chunk itself.
    const Case cases[] = {
        {"empty", {}},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
        {"length beyond the stream", withWord(4, 0x7FFFFFF0u)},
        {"negative length", withWord(4, 0xFFFFFFFFu)},
        {"negative tag", withWord(0, 0x80000000u)},
        {"record cut", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
        {"record damaged", garbage},
        {"vst2 chunk cut", vst2State(cutChunk)},
        {"vst2 chunk with a value that is not a number", vst2State(nanChunk)},
        {"vst2 chunk of another format", vst2State(foreignChunk)},
        {"vst2 chunk whose preset record cannot be read", vst2State(junkRecordChunk)},
        {"vst2 header only", std::vector<std::uint8_t>{'V', 's', 't', 'W', 0, 0, 0, 8}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(setStateFrom(*shell, c.bytes), kResultFalse) << c.name;
        // Compared exactly and after each case, so a state that leaks a single value is reported
        // under its own name.
        EXPECT_EQ(normalizedValues(*shell), before) << c.name;
    }
    EXPECT_EQ(shell->setState(nullptr), kResultFalse);
}

TEST(ZvShellVST3, AFloodOfDamagedStatesLeavesABoundedLog)
{
    zvtest::TempFolder state;
    redirectLogForTesting(state.path().c_str());
    constexpr std::size_t cap = 64 * 1024;
    const std::size_t previousCap = setLogSizeCapForTesting(cap);
    auto shell = makeShell();
    const auto good = stateOf(*shell);
    // Declared outside the block because the captured text is gone once `all` goes out of scope,
    // while the size is checked after that.
    std::size_t logged = 0;
    {
        zvtest::LogCapture all;
        // States as a fuzzing host sends them: random bytes, the good state cut or with bytes changed, headers
        // with random words; then one damaged state over and over.
        std::mt19937 random(54);
        // Gives 0 to n - 1, and 0 for an n of 0, where a bare modulo would divide by zero. With
        // the fixed seed and plain modulo, the sequence is the same on each run and with each
        // standard library.
        const auto below = [&](std::size_t n) { return std::size_t(random() % std::max<std::size_t>(n, 1)); };
        for (int i = 0; i < 20000; ++i)
        {
            std::vector<std::uint8_t> bytes;
            // The four kinds take turns, 5000 states of each.
            switch (i % 4)
            {
            case 0:
                bytes.resize(below(64));
                for (auto& b : bytes)
                    b = std::uint8_t(random());
                break;
            case 1:
                bytes.assign(good.begin(), good.begin() + long(below(good.size())));
                break;
            case 2:
                bytes = good;
                // The mask runs from 1 to 255 and is never 0, so each step does change a byte. Two
                // steps may still hit the same place and cancel out.
                for (int k = 0; k < 4; ++k)
                    bytes[below(bytes.size())] ^= std::uint8_t(1 + below(255));
                break;
            default:
                bytes = good;
                for (std::size_t k = 0; k < 8; ++k)
                    bytes[k] = std::uint8_t(random());
            }
            // The answer is ignored on purpose, as a changed state may still be readable. What
            // counts here is that the shell survives and how much it logs.
            setStateFrom(*shell, bytes);
        }
        // Just the header, whose length promises a record that is not there. It fails the same way
        // each time, which gives the log identical lines to fold.
        const std::vector<std::uint8_t> damaged(good.begin(), good.begin() + 8);
        for (int i = 0; i < 5000; ++i)
            EXPECT_EQ(setStateFrom(*shell, damaged), kResultFalse);
        logged = all.text().size();
    }
    redirectLogForTesting(nullptr);
    setLogSizeCapForTesting(previousCap);

    // Far more was logged than the two files may hold; they hold at most their cap and one line each.
    EXPECT_GT(logged, 8 * cap);
    const auto folder = state.path() / "ZvShell";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
        EXPECT_LE(entry.file_size(), cap + 1024) << names.back();
    }
    std::sort(names.begin(), names.end());
    // The exact list shows that one older file is kept and no further ones pile up.
    EXPECT_EQ(names, (std::vector<std::string>{"ZvShell.log", "ZvShell.log.1"}));
    // The one damaged state over and over is one line and its count.
    std::ifstream in(folder / "ZvShell.log");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Of the 5000 identical failures the first is written out and the other 4999 are counted.
    EXPECT_NE(text.find("(the line before repeated 4999 more times)"), std::string::npos) << text.substr(text.size() - 400);
}

// The shell's state with the record's payload key set to `value`.
std::vector<std::uint8_t> stateWithPayloadKey(ZvShellVST3& shell, const char* key, const nlohmann::json& value)
{
    // Skips the eight header bytes, reads the record, changes one payload key and writes the
    // record out again under a fresh header. The result is a well-formed record, so a refusal can
    // only come from applying its content, not from reading it.
    const auto bytes = stateOf(shell);
    ::MemoryStream in(bytes.data() + 8, bytes.size() - 8);
    ZvGenericPreset record;
    EXPECT_TRUE(record.readFromStream(in));
    // Falls back to an empty object because setting a string key on, say, a JSON array would
    // throw.
    nlohmann::json payload = record.getPayload().is_object() ? record.getPayload() : nlohmann::json::object();
    payload[key] = value;
    record.setPayload(payload);
    ::MemoryStream out(1024);
    EXPECT_TRUE(record.writeToStream(out));
    // Four zero tag bytes, then the length with its lowest byte first, unlike the big-endian words
    // of vst2State(): 300 becomes 2C 01 00 00.
    std::vector<std::uint8_t> state = {0, 0, 0, 0};
    const std::uint32_t length = out.length();
    for (int shift = 0; shift < 32; shift += 8)
        state.push_back(std::uint8_t(length >> shift));
    state.insert(state.end(), out.getBuffer(), out.getBuffer() + length);
    return state;
}

TEST(ZvShellVST3, ARecordRefusedWhileAppliedAnswersFalseAndAddsNoUndoStep)
{
    auto shell = makeShell();
    IVekPlugIn* p = shell->getPlugIn();
    const int gain = indexOf(*shell, "Output Gain");
    // Each value is valid JSON of an unfitting type: a text for the snapshots, numbers for the
    // populated flags, a text for the active snapshot.
    const struct
    {
        const char* key;
        nlohmann::json value;
    } cases[] = {
        {"mSnapshots", "rows"},
        {"mSnapshotPopulated", {1, 0}},
        {"mActiveSnapshot", "1"},
    };
    for (const auto& c : cases)
    {
        const auto refused = stateWithPayloadKey(*shell, c.key, c.value);
        // Empties the history so that the two presets below, -3 and then 6, account for exactly
        // two steps. With two in place, the count would show a step added by the refused state as
        // 3 and one taken away as 1.
        p->clearUndoHistory();
        ZvGenericPreset record = p->getCurrentPreset(0);
        record.setValue(p->getParameterId(gain), -3.0);
        p->applyPreset(record);
        record.setValue(p->getParameterId(gain), 6.0);
        p->applyPreset(record);
        ASSERT_EQ(p->getUndoCount(), 2) << c.key;
        const auto before = normalizedValues(*shell);

        EXPECT_EQ(setStateFrom(*shell, refused), kResultFalse) << c.key;
        EXPECT_EQ(normalizedValues(*shell), before) << c.key;
        EXPECT_EQ(p->getUndoCount(), 2) << c.key;
    }
}

TEST(ZvShellVST3, Vst2StateAppliesItsNormalizedRecords)
{
    auto shell = makeShell();
    IVekPlugIn* p = shell->getPlugIn();
    const int gain = indexOf(*shell, "Output Gain");
    const int wet = indexOf(*shell, "Wet/Dry");
    // The middle record's id belongs to neither of the two parameters. It must be passed over
    // without ending the reading, because the Wet/Dry record behind it is still expected to apply.
    std::vector<ZvVst2Chunk::Record> records = {
        {p->getParameterId(gain), 0.75}, {0x3F3F3F3F, 0.5}, {p->getParameterId(wet), 0.25}};
    for (const bool swapped : {false, true})
    {
        // Moves the gain away from 0.75 first, so the second round cannot pass on the value that
        // the first one left behind.
        ASSERT_EQ(shell->setParamNormalized(ParamID(gain), 0.1), kResultOk);
        std::vector<std::uint8_t> chunk;
        // Without a preset record the parameter records are the state.
        ASSERT_TRUE(ZvVst2Chunk::write(chunk, {}, records, nullptr, 0));
        if (swapped)
        {
            // Turns the chunk into what a machine of the other byte order would have written. The
            // first 64 bytes stay as they are, and each field from there on is reversed by its own
            // width: six header words, then per record two words and an eight-byte value.
            auto b = chunk;
            auto rev = [&](size_t at, size_t n) { std::reverse(b.begin() + long(at), b.begin() + long(at + n)); };
            for (size_t at = 64; at < 88; at += 4)
                rev(at, 4);
            for (size_t r = 0; r < records.size(); ++r)
            {
                rev(88 + 16 * r, 4);
                rev(92 + 16 * r, 4);
                rev(96 + 16 * r, 8);
            }
            // Two more words follow the records, here at 88 + 16 * 3 = 136 and at 140. No preset
            // record comes after them, so nothing is left to reverse.
            rev(88 + 16 * records.size(), 4);
            rev(92 + 16 * records.size(), 4);
            chunk = b;
        }
        ASSERT_EQ(setStateFrom(*shell, vst2State(chunk)), kResultOk) << swapped;
        EXPECT_NEAR(shell->getParamNormalized(ParamID(gain)), 0.75, 1e-6) << swapped;
        // Asks the plug-in for its plain value as well, so the shell cannot merely report a number
        // that never reached the plug-in.
        EXPECT_NEAR(p->getParameterValue(gain), p->normalizedToValue(gain, 0.75), 1e-6) << swapped;
        EXPECT_NEAR(shell->getParamNormalized(ParamID(wet)), 0.25, 1e-6) << swapped;
    }
}

namespace
{
// A host context that is also the host's run loop: it records the handlers and timers (when it takes timers)
// and lets the test serve them.
class FakeRunLoop final : public FObject, public Linux::IRunLoop
{
public:
    explicit FakeRunLoop(bool takesTimers) : takesTimers(takesTimers) {}
    ZV_VST3_OBJECT_METHODS(FakeRunLoop, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        // Being found through this query is what makes the context a run loop for the shell;
        // requests for other interfaces go on to FObject.
        ZV_VST3_QUERY_INTERFACE(iid, obj, Linux::IRunLoop, Linux::IRunLoop)
        return FObject::queryInterface(iid, obj);
    }
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.push_back({handler, fd});
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        // Drops the handler's entries for all its descriptors at once, and is content if there are
        // none.
        std::erase_if(handlers, [&](const auto& h) { return h.first == handler; });
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        // This refusal is what sends the module to registering descriptors instead.
        if (!takesTimers)
            return kResultFalse;
        // `timers` and `periods` run in parallel, one index for each timer, so both have to change
        // together.
        timers.push_back(handler);
        periods.push_back(ms);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        const auto found = std::find(timers.begin(), timers.end(), handler);
        if (found == timers.end())
            return kInvalidArgument;
        // The period goes first because its index comes from `found`, which the erase on `timers`
        // makes invalid.
        periods.erase(periods.begin() + (found - timers.begin()));
        timers.erase(found);
        return kResultOk;
    }

    // One pass of the host's loop over every registered descriptor and timer.
    void serve()
    {
        // Walks copies, because a callback may register or unregister while it runs, as a tick
        // that changes the timer's period does, and that would invalidate iterators into the
        // lists. Descriptors are not polled, so a handler may be called with nothing to read.
        const auto now = handlers;
        for (const auto& [handler, fd] : now)
            handler->onFDIsSet(fd);
        const auto ticking = timers;
        for (Linux::ITimerHandler* timer : ticking)
            timer->onTimer();
    }

    const bool takesTimers;
    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
    std::vector<Linux::ITimerHandler*> timers;
    std::vector<Linux::TimerInterval> periods;
};
}

// A loop that takes timers gets one timer and no descriptor (a loop may run a descriptor's callback after one
// that freed the loop); one that takes none gets the descriptors.
TEST(ZvShellVST3, AHostRunLoopServesTheToolkitOnTheHostThread)
{
    for (const bool takesTimers : {true, false})
    {
        SCOPED_TRACE(takesTimers ? "timers" : "descriptors only");
        // Created with one reference, which the test holds until the shell has been released.
        auto* loop = new FakeRunLoop(takesTimers);
        ZvShellVST3* shell = new ZvShellVST3();
        ASSERT_TRUE(Zv::ZvModuleMessageThread::isRunning());
        ASSERT_EQ(shell->initialize(loop->unknownCast()), kResultOk);
        EXPECT_FALSE(Zv::ZvModuleMessageThread::isRunning()) << "the module's own thread rests";
        EXPECT_EQ(loop->timers.size(), takesTimers ? 1u : 0u);
        EXPECT_EQ(loop->handlers.empty(), takesTimers);

        // Plain variables are enough, since the callback is expected on this very thread, inside
        // serve().
        bool ran = false;
        std::thread::id ranOn;
        ASSERT_TRUE(juce::MessageManager::callAsync([&] {
            ran = true;
            ranOn = std::this_thread::get_id();
        }));
        // Bounded, so a message that is never delivered fails the check below instead of hanging
        // the test.
        for (int pass = 0; pass < 100 && !ran; ++pass)
            loop->serve();
        EXPECT_TRUE(ran);
        EXPECT_EQ(ranOn, std::this_thread::get_id());

        // Without the host's loop the module's thread takes over again.
        shell->terminate();
        EXPECT_TRUE(loop->handlers.empty());
        EXPECT_TRUE(loop->timers.empty());
        EXPECT_TRUE(Zv::ZvModuleMessageThread::isRunning());
        // The callback now runs on the module's own thread, so its thread id travels through a
        // promise, and the wait is limited to 10 seconds. The shell is terminated but not yet
        // released at this point.
        std::promise<std::thread::id> posted;
        ASSERT_TRUE(juce::MessageManager::callAsync([&] { posted.set_value(std::this_thread::get_id()); }));
        auto result = posted.get_future();
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_NE(result.get(), std::this_thread::get_id());
        shell->release();
        loop->release();
    }
}

// However many instances and views a host loop serves, the module registers with it once: one timer, at the idle
// period while no view shows and at a view's while one does (or each descriptor once), nothing after the last.
TEST(ZvShellVST3, InstancesAndViewsShareOneHostTimer)
{
    for (const bool takesTimers : {true, false})
    {
        SCOPED_TRACE(takesTimers ? "timers" : "descriptors only");
        auto* loop = new FakeRunLoop(takesTimers);
        std::vector<ZvShellVST3*> shells;
        for (int i = 0; i < 3; ++i)
        {
            shells.push_back(new ZvShellVST3());
            ASSERT_EQ(shells.back()->initialize(loop->unknownCast()), kResultOk);
        }
        const auto registered = [&] {
            std::vector<Linux::FileDescriptor> fds;
            for (const auto& h : loop->handlers)
                fds.push_back(h.second);
            return fds;
        };
        // The descriptors registered with three instances present serve as the baseline: the view
        // must not add to them.
        const std::vector<Linux::FileDescriptor> once = registered();
        if (takesTimers)
        {
            EXPECT_EQ(loop->periods, std::vector<Linux::TimerInterval>{ZvVst3HostRunLoop::kIdleTickMs});
        }
        else
            EXPECT_EQ(std::set<Linux::FileDescriptor>(once.begin(), once.end()).size(), once.size());

        // An editor's view on the same loop.
        ZvVst3HostRunLoop* view = ZvVst3HostRunLoop::attach(loop, ZvVst3HostRunLoop::kViewTickMs, false);
        ASSERT_NE(view, nullptr);
        if (takesTimers)
        {
            EXPECT_EQ(loop->periods, std::vector<Linux::TimerInterval>{ZvVst3HostRunLoop::kViewTickMs});
        }
        EXPECT_EQ(registered(), once);
        bool ran = false;
        ASSERT_TRUE(juce::MessageManager::callAsync([&] { ran = true; }));
        for (int pass = 0; pass < 100 && !ran; ++pass)
            loop->serve();
        EXPECT_TRUE(ran);
        // The view's leave registers nothing; the next tick goes back to the idle period.
        view->detach();
        view->release();
        if (takesTimers)
        {
            // Leaving does not touch the timer, so the view's period is still in place. The next
            // pass makes the timer change its own period from within its tick.
            EXPECT_EQ(loop->periods, std::vector<Linux::TimerInterval>{ZvVst3HostRunLoop::kViewTickMs});
            loop->serve();
            EXPECT_EQ(loop->periods, std::vector<Linux::TimerInterval>{ZvVst3HostRunLoop::kIdleTickMs});
        }

        // While one instance is left, the host's loop keeps serving and the module's thread rests.
        // With three shells and timers, the count after each terminate is 1, 1, 0.
        for (std::size_t i = 0; i < shells.size(); ++i)
        {
            EXPECT_FALSE(Zv::ZvModuleMessageThread::isRunning());
            shells[i]->terminate();
            const bool last = i + 1 == shells.size();
            EXPECT_EQ(loop->timers.size(), takesTimers && !last ? 1u : 0u);
            // With timers no descriptor is ever registered, so the list is empty throughout;
            // without them it empties only after the last instance.
            EXPECT_EQ(loop->handlers.empty(), takesTimers || last);
        }
        // Terminating the instances is enough to bring the module's thread back; the three objects
        // are released only afterwards, and the loop last of all.
        EXPECT_TRUE(Zv::ZvModuleMessageThread::isRunning());
        for (ZvShellVST3* shell : shells)
            shell->release();
        loop->release();
    }
}
