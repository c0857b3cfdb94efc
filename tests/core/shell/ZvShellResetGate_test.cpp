/*
 * Drives the reset gate with a plug-in that records its calls, and checks which half of a reset
 * runs, when and how often. The message half, rate and flush, comes from reset() or
 * serviceMessageThread(); the DSP half, sync and reset, waits for beginBlock(). Times are plain
 * numbers passed in, so a silence needs no real waiting. The last test gives blocks a position as
 * well, which lets the gate drop a DSP reset the watchdog asked for when the late block carries on
 * where the others ended.
 */
#include "core/shell/ZvShellResetGate.h"

#include "tests/core/NullFrameworkObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records the steps of the reset sequence in the order they run.
class SequencePlugIn : public hosttest::NullPlugIn
{
public:
    // The overridden calls share this one list, so it shows their order across both halves of a
    // reset.
    std::vector<std::string> steps;

    void setSampleRate(const double& rate) override { steps.push_back("rate " + std::to_string(int(rate))); }
    int flushAllParameters() override
    {
        steps.emplace_back("flush");
        return 0;
    }
    void syncCoefficientQueue() override { steps.emplace_back("sync"); }
    int resetDspState() override
    {
        steps.emplace_back("reset");
        return 0;
    }
    // Hands over the steps and leaves the list empty, so each check sees only what was called
    // since the last one.
    std::vector<std::string> take() { return std::exchange(steps, {}); }
};

using Steps = std::vector<std::string>;
const Steps kMessagePart{"rate 48000", "flush"};
const Steps kDspPart{"sync", "reset"};
constexpr std::int64_t kLimit = 100;
}

TEST(ZvShellResetGate, AResetRunsItsMessagePartAtOnceAndItsDspPartBeforeTheNextBlockOnly)
{
    SequencePlugIn plugIn;
    ZvShellResetGate gate;
    gate.reset(plugIn, 48000.0);
    EXPECT_EQ(plugIn.take(), kMessagePart);
    EXPECT_TRUE(gate.isDspResetOwed());

    gate.beginBlock(plugIn, 10);
    EXPECT_EQ(plugIn.take(), kDspPart);
    // The first block used up the owed DSP half.
    gate.beginBlock(plugIn, 20);
    EXPECT_TRUE(plugIn.take().empty()) << "the next block must not reset again";
    EXPECT_FALSE(gate.serviceMessageThread(plugIn, 48000.0, 30, kLimit));
    EXPECT_TRUE(plugIn.take().empty());
}

TEST(ZvShellResetGate, ARequestFromTheAudioThreadIsCompleteBeforeTheNextBlockAndCoveredByALaterReset)
{
    SequencePlugIn plugIn;
    ZvShellResetGate gate;
    gate.beginBlock(plugIn, 0);

    // The host stops processing on its audio thread, then re-activates at once (a host reset).
    gate.requestReset();
    gate.processingStopped();
    gate.reset(plugIn, 48000.0);
    // Each reset() runs its message half again, while the DSP halves still owed merge into a
    // single one.
    gate.reset(plugIn, 48000.0);
    EXPECT_EQ(plugIn.take(), (Steps{"rate 48000", "flush", "rate 48000", "flush"}));
    gate.beginBlock(plugIn, 1);
    EXPECT_EQ(plugIn.take(), kDspPart) << "requests before a block coalesce into one DSP reset";
    // The message tick after playback resumed has nothing owed.
    EXPECT_FALSE(gate.serviceMessageThread(plugIn, 48000.0, 2, kLimit));
    EXPECT_TRUE(plugIn.take().empty());

    // Without a covering reset the message part waits for the message tick; the DSP part still runs first.
    gate.requestReset();
    gate.beginBlock(plugIn, 3);
    EXPECT_EQ(plugIn.take(), kDspPart);
    // The message half runs here, yet the answer is false: the result reports the watchdog firing,
    // not the service of a requested reset.
    EXPECT_FALSE(gate.serviceMessageThread(plugIn, 48000.0, 4, kLimit));
    EXPECT_EQ(plugIn.take(), kMessagePart);
}

TEST(ZvShellResetGate, TheWatchdogResetsAfterASilenceLongerThanTheLimitInRealTimeOnly)
{
    struct Case
    {
        const char* name;
        bool offline;
        bool stopped;
        std::int64_t silence;
        bool fires;
    };
    // The limit itself is still allowed: a silence of 100 passes and 101 fires. Offline or after
    // processingStopped() even 100000 does not count.
    const Case cases[] = {
        {"real time, silence at the limit", false, false, kLimit, false},
        {"real time, silence past the limit", false, false, kLimit + 1, true},
        {"offline, a long stall", true, false, 1000 * kLimit, false},
        {"processing stopped", false, true, 1000 * kLimit, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SequencePlugIn plugIn;
        ZvShellResetGate gate;
        gate.setOffline(c.offline);
        // The silence is measured from this block, at time 1000.
        gate.beginBlock(plugIn, 1000);
        if (c.stopped)
            gate.processingStopped();
        EXPECT_EQ(gate.serviceMessageThread(plugIn, 48000.0, 1000 + c.silence, kLimit), c.fires);
        EXPECT_EQ(plugIn.take(), c.fires ? kMessagePart : Steps{});
        // If the watchdog fired, it ran only the message half; the DSP half follows with the block
        // that ends the silence.
        gate.beginBlock(plugIn, 1000 + c.silence + 1);
        EXPECT_EQ(plugIn.take(), c.fires ? kDspPart : Steps{});
    }
}

TEST(ZvShellResetGate, TheWatchdogFiresOncePerSilence)
{
    SequencePlugIn plugIn;
    ZvShellResetGate gate;
    gate.beginBlock(plugIn, 0);
    EXPECT_TRUE(gate.serviceMessageThread(plugIn, 48000.0, 500, kLimit));
    // The silence has lasted 600 by now, but the first firing marked processing as not running, so
    // it is not counted again.
    EXPECT_FALSE(gate.serviceMessageThread(plugIn, 48000.0, 600, kLimit));
    EXPECT_FALSE(gate.isProcessingRunning());
    gate.beginBlock(plugIn, 700);
    EXPECT_TRUE(gate.isProcessingRunning());
    // The block at 700 started a new silence, only 50 long here and within the limit.
    EXPECT_FALSE(gate.serviceMessageThread(plugIn, 48000.0, 750, kLimit));
}

TEST(ZvShellResetGate, ALateBlockThatContinuesTheTimelineIsASlowHostNotAStop)
{
    using Position = ZvShellResetGate::BlockPosition;
    struct Case
    {
        const char* name;
        std::vector<Position> before; // the blocks before the silence, oldest first
        Position late;
        bool requested; // a reset asked for besides the watchdog's
        bool resets;
    };
    // Playing, stopped (a stopped transport or a pre-roll), and a host that gives positions but no flags.
    const Position p4096{true, 4096.0, 512, true};
    const Position s4096{true, 4096.0, 512, false};
    const Position s256{true, 256.0, 1024, false};
    const Position locate{true, 0.0, 768, false};
    const Position start{true, 0.0, 256, true};
    const Position n3584{true, 3584.0, 512, false};
    // Playing blocks must go on at the exact end: 4096 + 512 = 4608 continues, 4609 resets.
    // Without the playing flag the earlier blocks decide. After 3584 and 4096 with length 512 the
    // position was moving, so 4608 is expected and standing still counts as a stop. Where the
    // position was not advancing block by block, standing, locating or starting to play are all
    // accepted. A position missing on either side of the silence leads to a reset.
    const Case cases[] = {
        {"plays on exactly", {p4096}, {true, 4608.0, 512, true}, false, false},
        {"plays on, a reset asked for too", {p4096}, {true, 4608.0, 512, true}, true, true},
        {"plays, jumps ahead", {p4096}, {true, 9000.0, 512, true}, false, true},
        {"plays, jumps back", {p4096}, {true, 0.0, 512, true}, false, true},
        {"plays, one sample off", {p4096}, {true, 4609.0, 512, true}, false, true},
        {"plays, stands still", {p4096, p4096}, p4096, false, true},
        {"plays, stops where the last block ended", {p4096}, {true, 4608.0, 512, false}, false, true},
        {"plays, no position on the late block", {p4096}, {}, false, true},
        {"moves on without flags", {n3584, s4096}, {true, 4608.0, 512, false}, false, false},
        {"moves without flags, then stands (a stop)", {n3584, s4096}, s4096, false, true},
        {"moves without flags, then jumps", {n3584, s4096}, {true, 9000.0, 512, false}, false, true},
        {"stopped, stands after one block", {s256}, s256, false, false},
        {"stopped, stands where it stood", {s4096, s4096}, s4096, false, false},
        {"stopped, a reset asked for too", {s4096, s4096}, s4096, true, true},
        {"stopped, locates", {s256, s256}, locate, false, false},
        {"stopped, starts playing where it stands", {s256, locate}, start, false, false},
        {"stopped, starts playing elsewhere", {s4096, s4096}, {true, 9000.0, 512, true}, false, false},
        {"stopped, then no position", {s4096, s4096}, {}, false, true},
        {"the first playing block, then plays on", {locate, start}, {true, 256.0, 1024, true}, false, false},
        {"the first playing block, then jumps", {locate, start}, {true, 9000.0, 1024, true}, false, true},
        {"no position before", {{}}, {true, 4608.0, 512, true}, false, true},
        {"no position at all", {{}, {}}, {}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SequencePlugIn plugIn;
        ZvShellResetGate gate;
        // All earlier blocks carry the same time, so the silence starts at 1000 however many there
        // are.
        for (const Position& p : c.before)
            gate.beginBlock(plugIn, 1000, p);
        // The message half runs as soon as the watchdog fires, before anyone can know whether the
        // late block will continue the timeline.
        EXPECT_TRUE(gate.serviceMessageThread(plugIn, 48000.0, 1000 + 3 * kLimit, kLimit));
        EXPECT_EQ(plugIn.take(), kMessagePart);
        EXPECT_TRUE(gate.isDspResetOwed());
        // A reset asked for by name is kept even if the timeline continues; only the watchdog's
        // own may be dropped.
        if (c.requested)
            gate.requestReset();
        gate.beginBlock(plugIn, 1000 + 3 * kLimit, c.late);
        EXPECT_EQ(plugIn.take(), c.resets ? kDspPart : Steps{});
        // The late block settles the debt either way, by running the DSP half or by dropping it.
        EXPECT_FALSE(gate.isDspResetOwed());
        // The watchdog watches again.
        EXPECT_TRUE(gate.serviceMessageThread(plugIn, 48000.0, 1000 + 6 * kLimit + 1, kLimit));
    }
}
