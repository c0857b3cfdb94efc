// The VST2 shell driven in this process through its effect record, with a host callback of the test's own:
// what the binary interface does not show from outside.
#include "shells/common/ZvModuleMessageThread.h"
#include "shells/vst2/ZvShellVST.h"
#include "tests/shells/vst2/GroltReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Zv::Vst2;

namespace
{
constexpr int kFrames = 256;
constexpr float kRate = 48000.0f;
constexpr int kBlocks = 24, kLate = 12;

TimeInfo hostTime{};
bool giveTime = false;

std::intptr_t testHost(Effect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    if (opcode == HostOpcode::version)
        return kVstVersion;
    if (opcode == HostOpcode::getTime)
        return giveTime ? reinterpret_cast<std::intptr_t>(&hostTime) : 0;
    return 0;
}

struct ShellCloser
{
    void operator()(ZvShellVST* shell) const
    {
        Effect* e = shell->getEffect();
        e->dispatcher(e, EffectOpcode::close, 0, 0, nullptr, 0.0f);
    }
};
using Shell = std::unique_ptr<ZvShellVST, ShellCloser>;

// A large block keeps the watchdog quiet however slowly the test runs.
Shell started(int channels = 2, std::int32_t blockSize = 1 << 22)
{
    Shell shell(createEffectInstance(&testHost));
    Effect* e = shell->getEffect();
    e->dispatcher(e, EffectOpcode::setSampleRate, 0, 0, nullptr, kRate);
    e->dispatcher(e, EffectOpcode::setBlockSize, 0, blockSize, nullptr, 0.0f);
    e->dispatcher(e, EffectOpcode::open, 0, 0, nullptr, 0.0f);
    ZvVst2Arrangement arrangement(channels);
    e->dispatcher(e, EffectOpcode::setSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(arrangement.get()),
                  arrangement.get(), 0.0f);
    e->dispatcher(e, EffectOpcode::mainsChanged, 0, 1, nullptr, 0.0f);
    return shell;
}

zvtest::Block run(ZvShellVST& shell, zvtest::Block in)
{
    zvtest::Block out(2, kFrames);
    float* ins[2] = {in[0], in[int(in.channels.size()) - 1]};
    float* outs[2] = {out[0], out[1]};
    Effect* e = shell.getEffect();
    e->processReplacing(e, ins, outs, kFrames);
    return out;
}
}

TEST(ZvShellVST, ShortensParameterNamesUntilTheyFit)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Osc 1 Attack Frequency", "Osc1Att"}, {"Output Gain", "OutptGn"}, {"AB Blend", "ABBlend"},
        {"Wet/Dry", "Wet/Dry"},                {"Big Compressor", "Big Cmp"}, {"Compressor Threshold", "CmpThrs"},
        {"Master Bypass", "MstrByp"},          {"", ""}};
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(shortenParameterName(name, 7), shown) << name;
}

TEST(ZvShellVST, WatchdogLimit)
{
    EXPECT_DOUBLE_EQ(ZvShellVSTEffectBase::watchdogLimitSeconds(512, 48000.0f), 0.1);
    EXPECT_NEAR(ZvShellVSTEffectBase::watchdogLimitSeconds(8192, 44100.0f), 0.3715, 1e-4);
    EXPECT_DOUBLE_EQ(ZvShellVSTEffectBase::watchdogLimitSeconds(512, 0.0f), 0.1);
}

TEST(ZvShellVST, TempoComesFromAValidTimeRecordOnly)
{
    auto shell = started();
    struct Case
    {
        bool give;
        double tempo;
        std::int32_t flags;
        double expected;
    };
    const Case cases[] = {{false, 0.0, 0, 120.0},
                          {true, 98.0, TimeFlags::tempoValid | TimeFlags::ppqPosValid, 98.0},
                          {true, 98.0, TimeFlags::ppqPosValid, 120.0},
                          {true, 0.0, TimeFlags::tempoValid, 120.0}};
    for (const Case& c : cases)
    {
        giveTime = c.give;
        hostTime = TimeInfo{};
        hostTime.tempo = c.tempo;
        hostTime.flags = c.flags;
        run(*shell, zvtest::testSignal(2, kFrames, 0, kRate));
        EXPECT_DOUBLE_EQ(shell->queryHostTime(), c.expected) << c.tempo << " flags " << c.flags;
        VekTransportRecord record{};
        record.flags = kVekRequestTempo;
        shell->getEnvironment().updateTransport(record);
        EXPECT_DOUBLE_EQ(record.tempo, c.expected);
    }
    giveTime = false;
}

TEST(ZvShellVST, AWatchdogResetLandsAtTheStartOfTheNextBlock)
{
    auto shell = started();
    zvtest::GroltReference reference(2, kRate);
    for (int b = 0; b < 6; ++b)
        run(*shell, zvtest::testSignal(2, kFrames, b, kRate));
    // The audio thread went quiet: the watchdog's reset designs now; the DSP state resets with the next block,
    // which must then sound like the first block of a fresh plug-in.
    shell->resetProcessing();
    for (int b = 0; b < 3; ++b)
    {
        const auto in = zvtest::testSignal(2, kFrames, b, kRate);
        EXPECT_LT(zvtest::maxDifference(run(*shell, in), reference.process(in), 2), 1e-6) << b;
    }
}

namespace
{
std::atomic<std::int64_t> testTicks{0};
std::int64_t readTestTicks() { return testTicks.load(); }

struct TestClock
{
    TestClock() { ZvShellVSTEffectBase::setTickSource(&readTestTicks); }
    ~TestClock() { ZvShellVSTEffectBase::setTickSource(nullptr); }
    static std::int64_t ticksOf(double seconds)
    {
        return std::int64_t(seconds * double(juce::Time::getHighResolutionTicksPerSecond()));
    }
};
}

// A real-time host (no offline level) whose block after the stall comes 150 ms late, past the 100 ms watchdog:
// where nothing but time passed (the timeline moved on, or stood still as a stopped transport or a pre-roll
// keeps it, with or without flags) the render is the on-time one, bit for bit; where the timeline stopped or
// jumped, the late block starts from a reset state.
TEST(ZvShellVST, ALateBlockKeepsTheStateUnlessTheTimelineStoppedOrJumped)
{
    struct Case
    {
        const char* name;
        std::int32_t flags;
        double (*position)(int block, bool afterStall);
        bool resets;
    };
    const Case cases[] = {
        {"a standing timeline without flags", 0, [](int, bool) { return 0.0; }, false},
        {"a stopped transport", TimeFlags::tempoValid, [](int, bool) { return 48000.0; }, false},
        {"a moving timeline", TimeFlags::tempoValid | TimeFlags::playing,
         [](int b, bool) { return double(b * kFrames); }, false},
        {"a stop at the late block", TimeFlags::tempoValid,
         [](int b, bool after) { return double((after ? kLate - 1 : b) * kFrames); }, true},
        {"a jump at the late block", TimeFlags::tempoValid | TimeFlags::playing,
         [](int b, bool after) { return double(b * kFrames + (after ? 96000 : 0)); }, true},
    };
    const TestClock clock;
    const std::int64_t blockTicks = TestClock::ticksOf(double(kFrames) / kRate);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto render = [&](bool late) {
            std::vector<zvtest::Block> rendered;
            testTicks = 0;
            giveTime = true;
            // The block size gives the watchdog its shortest limit, 100 ms.
            auto shell = started(2, 512);
            for (int b = 0; b < kBlocks; ++b)
            {
                hostTime = TimeInfo{};
                hostTime.samplePos = c.position(b, late && b >= kLate);
                hostTime.sampleRate = kRate;
                hostTime.tempo = 120.0;
                hostTime.flags = c.flags;
                testTicks += blockTicks;
                if (late && b == kLate)
                {
                    testTicks += TestClock::ticksOf(0.15);
                    Zv::ZvModuleMessageThread::ScopedUiLock uiLock;
                    shell->serviceMessageTick();
                }
                rendered.push_back(run(*shell, zvtest::testSignal(2, kFrames, b, kRate)));
            }
            giveTime = false;
            return rendered;
        };
        const auto onTime = render(false);
        const auto late = render(true);
        ASSERT_EQ(late.size(), onTime.size());
        if (!c.resets)
        {
            for (int b = 0; b < kBlocks; ++b)
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_EQ(std::memcmp(late[b].channels[ch].data(), onTime[b].channels[ch].data(),
                                          sizeof(float) * kFrames),
                              0)
                        << "block " << b << " channel " << ch;
            continue;
        }
        zvtest::GroltReference fresh(2, kRate);
        for (int b = kLate; b < kBlocks; ++b)
        {
            auto in = zvtest::testSignal(2, kFrames, b, kRate);
            auto lateBlock = late[std::size_t(b)];
            EXPECT_LT(zvtest::maxDifference(lateBlock, fresh.process(in), 2), 1e-6) << "block " << b;
        }
    }
}

namespace
{
// One block as the host hands it over: the time record's position and flags, and the block's length.
struct HostBlock
{
    double position;
    std::int32_t frames;
    std::int32_t flags;
};

// Ardour 7.3's export (48 kHz, blocks of 1024, no offline level, a time record on every block), as its calls
// were traced: a pre-roll of 99 blocks standing at 256 with the transport stopped, a block of 768 at 0 (the
// locate), a block of 256 at 0 that starts the transport, then blocks of 1024 from 256 on, playing. On a loaded
// machine the pre-roll was longer (100 to 104 standing blocks) and once stood at 272 (then 752 and 272 at 0).
std::vector<HostBlock> exportBlocks(int playingBlocks, int standingBlocks = 99, int standingAt = 256)
{
    // Tempo, quarter position and nanoseconds valid; automation read and write.
    constexpr std::int32_t kStopped = 0x7c0;
    constexpr std::int32_t kPlaying = kStopped | TimeFlags::playing;
    std::vector<HostBlock> blocks(std::size_t(standingBlocks), HostBlock{double(standingAt), 1024, kStopped});
    blocks.push_back({0.0, 1024 - standingAt, kStopped});
    blocks.push_back({0.0, standingAt, kPlaying | TimeFlags::transportChanged});
    for (int b = 0; b < playingBlocks; ++b)
        blocks.push_back({standingAt + 1024.0 * b, 1024, kPlaying});
    return blocks;
}

// Silence while the transport stands, a tone once it plays.
zvtest::Block exportInput(const HostBlock& block, std::int64_t& playedFrames)
{
    zvtest::Block in(2, block.frames);
    if ((block.flags & TimeFlags::playing) == 0)
        return in;
    for (int i = 0; i < block.frames; ++i, ++playedFrames)
        for (int c = 0; c < 2; ++c)
            in[c][i] = float(0.5 * std::sin(2.0 * M_PI * 110.0 * double(playedFrames) / kRate + c));
    return in;
}

zvtest::Block runFrames(ZvShellVST& shell, zvtest::Block in)
{
    const int frames = int(in.channels[0].size());
    zvtest::Block out(2, frames);
    float* ins[2] = {in[0], in[1]};
    float* outs[2] = {out[0], out[1]};
    Effect* e = shell.getEffect();
    e->processReplacing(e, ins, outs, frames);
    return out;
}

// The module's 100 ms timer on the injected clock: `pass` moves the clock on and runs each tick that falls due.
struct TimerOnTestClock
{
    std::int64_t period = TestClock::ticksOf(0.1);
    std::int64_t nextTick = period;

    void pass(ZvShellVST& shell, std::int64_t ticks)
    {
        const std::int64_t end = testTicks.load() + ticks;
        for (; nextTick <= end; nextTick += period)
        {
            testTicks = nextTick;
            Zv::ZvModuleMessageThread::ScopedUiLock uiLock;
            shell.serviceMessageTick();
        }
        testTicks = end;
    }
};

// One block handed over late: which, by how much, and whether it comes without a time record.
struct LateBlock
{
    int block;
    double seconds;
    bool withoutTime = false;
};

// Renders the blocks through a fresh shell on the injected clock, the timer ticking 1 ms after each block
// and, before a late block, 1 ms before it arrives (the worst phase).
std::vector<zvtest::Block> renderExport(const std::vector<HostBlock>& blocks, const LateBlock* late)
{
    std::vector<zvtest::Block> rendered;
    testTicks = 0;
    TimerOnTestClock timer;
    auto shell = started(2, 1024);
    std::int64_t played = 0;
    for (int b = 0; b < int(blocks.size()); ++b)
    {
        const HostBlock& block = blocks[std::size_t(b)];
        hostTime = TimeInfo{};
        hostTime.samplePos = block.position;
        hostTime.sampleRate = kRate;
        hostTime.tempo = 120.0;
        hostTime.ppqPos = block.position / kRate * 2.0;
        hostTime.flags = block.flags;
        const bool isLate = late != nullptr && b == late->block;
        giveTime = !(isLate && late->withoutTime);
        if (isLate)
        {
            const std::int64_t lateTicks = TestClock::ticksOf(late->seconds);
            timer.nextTick = testTicks.load() + lateTicks - TestClock::ticksOf(0.001);
            timer.pass(*shell, lateTicks);
        }
        else
            timer.pass(*shell, TestClock::ticksOf(0.001));
        rendered.push_back(runFrames(*shell, exportInput(block, played)));
    }
    giveTime = false;
    return rendered;
}

// What the playing blocks rendered, in timeline order, one vector per channel.
std::vector<std::vector<float>> playedPart(const std::vector<HostBlock>& blocks,
                                           const std::vector<zvtest::Block>& rendered)
{
    std::vector<std::vector<float>> played(2);
    for (std::size_t b = 0; b < blocks.size(); ++b)
        if ((blocks[b].flags & TimeFlags::playing) != 0)
            for (std::size_t c = 0; c < 2; ++c)
                played[c].insert(played[c].end(), rendered[b].channels[c].begin(), rendered[b].channels[c].end());
    return played;
}
}

// An export's render is the same whichever block of its pre-roll or playback comes late: the timer's tick that
// falls just before the late block finds the host silent past the 100 ms limit, and the block goes on as the
// host's timeline went. The control: the same late block without a time record starts from a reset state.
TEST(ZvShellVST, ALateBlockInAnExportsPreRollOrPlaybackChangesNothing)
{
    struct Case
    {
        const char* name;
        int lateBlock;
        double lateSeconds;
        bool withoutTime;
    };
    const Case cases[] = {
        {"block 1, the pre-roll's second, 300 ms", 1, 0.3, false},
        {"block 50, standing, 250 ms", 50, 0.25, false},
        {"block 99, the locate, 250 ms", 99, 0.25, false},
        {"block 100, the transport starts, 150 ms", 100, 0.15, false},
        {"block 100, the transport starts, 250 ms", 100, 0.25, false},
        {"block 101, the first of 1024 playing, 250 ms", 101, 0.25, false},
        {"block 120, playing, 250 ms", 120, 0.25, false},
        {"block 100 without a time record (the control)", 100, 0.25, true},
    };
    const std::vector<HostBlock> blocks = exportBlocks(40);
    const TestClock clock;
    const auto onTime = renderExport(blocks, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LateBlock lateBlock{c.lateBlock, c.lateSeconds, c.withoutTime};
        const auto late = renderExport(blocks, &lateBlock);
        ASSERT_EQ(late.size(), onTime.size());
        if (!c.withoutTime)
        {
            std::size_t same = 0;
            while (same < late.size() && late[same].channels == onTime[same].channels)
                ++same;
            EXPECT_EQ(same, late.size()) << "the render differs from the on-time one from this block on";
            continue;
        }
        zvtest::GroltReference fresh(2, kRate);
        std::int64_t played = 0;
        for (int b = 0; b < int(blocks.size()); ++b)
        {
            auto in = exportInput(blocks[std::size_t(b)], played);
            if (b >= c.lateBlock)
            {
                EXPECT_LT(zvtest::maxDifference(late[std::size_t(b)], fresh.process(in), 2), 1e-6) << "block " << b;
            }
        }
    }
}

// The oscillators rest while the envelope does, and the followers hold alike wherever a block begins, so an
// export's render from the transport's start on follows neither the length of the pre-roll, which a loaded
// machine makes longer, nor a late block in it, nor a pre-roll cut otherwise (the playing blocks then begin 16
// frames later on the timeline).
TEST(ZvShellVST, AnExportsRenderIsTheSameWhateverItsPreRoll)
{
    struct Case
    {
        const char* name;
        int standingBlocks;
        int standingAt;
        LateBlock late;
    };
    const Case cases[] = {
        {"100 standing blocks", 100, 256, {-1, 0.0}},
        {"104 standing blocks", 104, 256, {-1, 0.0}},
        {"103 standing blocks, block 1 late by 300 ms", 103, 256, {1, 0.3}},
        {"101 standing blocks, the transport's start late by 250 ms", 101, 256, {102, 0.25}},
        {"101 blocks standing at 272, then 752 and 272 at 0", 101, 272, {-1, 0.0}},
        {"99 blocks standing at 272, block 100 late by 150 ms", 99, 272, {100, 0.15}},
    };
    const TestClock clock;
    const auto traced = exportBlocks(40);
    const auto onTime = playedPart(traced, renderExport(traced, nullptr));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto blocks = exportBlocks(40, c.standingBlocks, c.standingAt);
        const auto played = playedPart(blocks, renderExport(blocks, &c.late));
        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            // Blocks standing at 272 play 16 frames more; the timeline's first frames are compared.
            const auto& a = played[ch];
            const auto& b = onTime[ch];
            ASSERT_GE(a.size(), b.size());
            std::size_t same = 0;
            while (same < b.size() && a[same] == b[same])
                ++same;
            EXPECT_EQ(same, b.size()) << "channel " << ch << " differs from frame " << same;
        }
    }
}
