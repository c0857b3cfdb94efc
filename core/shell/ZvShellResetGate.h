#pragma once

// Keeps a shell's plug-in resets out of playback. The reset sequence has two parts:
//   message part: setSampleRate, flushAllParameters (may allocate: message thread only);
//   DSP part: syncCoefficientQueue, resetDspState (no allocation, no lock: runs on the audio thread).
// The message side asks for a reset; its message part runs at once (or at the next message tick when asked on
// the audio thread) and its DSP part runs at the start of the next block, before that block is processed.
// Requests made before that block coalesce into one reset: a reset already owed is never repeated later.
// Nothing here reads a clock: the shell passes tick counts (any monotonic unit) in, so tests drive time.
//
// The watchdog: while processing runs in real time and the audio thread has not started a block for longer
// than the limit, the message tick runs the message part and owes the DSP part to the next block. That block
// drops it when the host was slow and its timeline went on: the timeline ran at the last block (the host said
// it played, or that block began where the one before it ended) and the late block begins where the last one
// ended, still playing if it played; or the timeline did not run (a stopped transport, a pre-roll, a locate
// while stopped), wherever the late block stands. A stop, a jump while running or a missing position resets.
// In offline mode the watchdog never acts.

#include <atomic>
#include <cstdint>

class IVekPlugIn;

class ZvShellResetGate
{
public:
    // A block's place on the host's timeline, when the host gives it: its first sample, its length, and
    // whether the host's transport plays.
    struct BlockPosition
    {
        bool valid = false;
        double samplePosition = 0.0;
        std::int32_t frames = 0;
        bool playing = false;
    };

    // Message thread: the whole reset with the host not processing (setActive, bus changes, setProcessing(false)
    // off the audio thread): the message part now, the DSP part owed to the next block.
    void reset(IVekPlugIn& plugIn, double sampleRate);

    // Any thread, also the audio thread: a reset is owed. Its DSP part runs at the next block; its message part
    // at the next serviceMessageThread unless a reset() covers it first. No allocation, no lock.
    void requestReset() noexcept;

    // Audio thread, first thing in each block with the plug-in about to process: runs an owed DSP part (the
    // watchdog's only when the block does not go on as the timeline went), notes the block's time and position
    // and marks processing as running. No allocation, no lock.
    void beginBlock(IVekPlugIn& plugIn, std::int64_t nowTicks, BlockPosition position) noexcept;
    // The same for a block without a timeline position.
    void beginBlock(IVekPlugIn& plugIn, std::int64_t nowTicks) noexcept;

    // Message thread, on each tick: runs an owed message part; then the watchdog: true when it asked for a
    // reset (real time only, processing running, no block started for more than limitTicks).
    bool serviceMessageThread(IVekPlugIn& plugIn, double sampleRate, std::int64_t nowTicks, std::int64_t limitTicks);

    // Any thread: processing stopped (no block expected; the watchdog has nothing to watch).
    void processingStopped() noexcept;
    // Message thread (setupProcessing): offline processing never depends on wall-clock time.
    void setOffline(bool offline) noexcept;

    // Any thread: a snapshot for tests and diagnosis.
    bool isDspResetOwed() const noexcept;
    bool isMessageResetOwed() const noexcept;
    bool isProcessingRunning() const noexcept;

    // The two parts of the sequence, for a shell that runs them itself.
    static void runMessagePart(IVekPlugIn& plugIn, double sampleRate);
    static void runDspPart(IVekPlugIn& plugIn) noexcept;

private:
    std::atomic<bool> dspOwed{false};
    std::atomic<bool> stallOwed{false};
    // Audio thread only: the last block's place, whether the host played there, and whether that block began
    // where the one before it ended.
    bool lastPositionKnown = false;
    double lastPosition = 0.0;
    std::int32_t lastFrames = 0;
    bool lastPlaying = false;
    bool lastMovedOn = false;
    std::atomic<bool> messageOwed{false};
    std::atomic<bool> running{false};
    std::atomic<bool> offline{false};
    std::atomic<std::int64_t> lastBlockTicks{0};
};
