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
// than the limit, the message tick asks for a reset. In offline mode it never does.

#include <atomic>
#include <cstdint>

class IVekPlugIn;

class ZvShellResetGate
{
public:
    // Message thread: the whole reset with the host not processing (setActive, bus changes, setProcessing(false)
    // off the audio thread): the message part now, the DSP part owed to the next block.
    void reset(IVekPlugIn& plugIn, double sampleRate);

    // Any thread, also the audio thread: a reset is owed. Its DSP part runs at the next block; its message part
    // at the next serviceMessageThread unless a reset() covers it first. No allocation, no lock.
    void requestReset() noexcept;

    // Audio thread, first thing in each block with the plug-in about to process: runs an owed DSP part, notes
    // the block's time for the watchdog and marks processing as running. No allocation, no lock.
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
    std::atomic<bool> messageOwed{false};
    std::atomic<bool> running{false};
    std::atomic<bool> offline{false};
    std::atomic<std::int64_t> lastBlockTicks{0};
};
