/*
 * Splits a plug-in reset between two threads, with atomic flags carrying what is still owed. The
 * message part sets the rate and flushes parameters; the DSP part runs at the start of the next
 * block. serviceMessageThread also watches for blocks that stop arriving, and beginBlock then
 * decides from the timeline whether that gap calls for a DSP reset.
 */
#include "core/shell/ZvShellResetGate.h"

#include "core/framework/IVekPlugIn.h"

void ZvShellResetGate::runMessagePart(IVekPlugIn& plugIn, double sampleRate)
{
    plugIn.setSampleRate(sampleRate);
    plugIn.flushAllParameters();
}

void ZvShellResetGate::runDspPart(IVekPlugIn& plugIn) noexcept
{
    plugIn.syncCoefficientQueue();
    plugIn.resetDspState();
}

void ZvShellResetGate::reset(IVekPlugIn& plugIn, double sampleRate)
{
    // Cleared first: a request that arrives while the message part runs is kept for the next tick.
    messageOwed.store(false, std::memory_order_relaxed);
    runMessagePart(plugIn, sampleRate);
    // Set after the message part, with release order, so the block that picks up the flag also
    // sees what that part wrote.
    dspOwed.store(true, std::memory_order_release);
}

void ZvShellResetGate::requestReset() noexcept
{
    messageOwed.store(true, std::memory_order_relaxed);
    dspOwed.store(true, std::memory_order_release);
}

void ZvShellResetGate::beginBlock(IVekPlugIn& plugIn, std::int64_t nowTicks, BlockPosition position) noexcept
{
    // Nothing but time passed when a running timeline goes on where the last block ended and still plays if it
    // played, or when the timeline did not run: a stopped transport or a pre-roll may stand, locate or start
    // playing anywhere.
    const bool known = position.valid && lastPositionKnown;
    // After a block at 1000 with 512 frames, only position 1512 counts as moving on.
    const bool movesOn = known && position.samplePosition == lastPosition + double(lastFrames);
    const bool ran = lastPlaying || lastMovedOn;
    const bool stops = lastPlaying && !position.playing;
    const bool continues = known && (!ran || (movesOn && !stops));
    // Taken on its own line so that it is cleared in every block. Inside the condition below, an
    // owed DSP reset would skip it and cause a second reset one block later.
    const bool stalled = stallOwed.exchange(false, std::memory_order_acq_rel);
    if (dspOwed.exchange(false, std::memory_order_acq_rel) || (stalled && !continues))
        runDspPart(plugIn);
    lastPlaying = position.valid && position.playing;
    lastMovedOn = movesOn;
    lastPositionKnown = position.valid;
    lastPosition = position.samplePosition;
    lastFrames = position.frames;
    lastBlockTicks.store(nowTicks, std::memory_order_relaxed);
    running.store(true, std::memory_order_release);
}

void ZvShellResetGate::beginBlock(IVekPlugIn& plugIn, std::int64_t nowTicks) noexcept
{
    beginBlock(plugIn, nowTicks, BlockPosition{});
}

bool ZvShellResetGate::serviceMessageThread(IVekPlugIn& plugIn, double sampleRate, std::int64_t nowTicks,
                                            std::int64_t limitTicks)
{
    if (messageOwed.exchange(false, std::memory_order_relaxed))
        runMessagePart(plugIn, sampleRate);
    if (offline.load(std::memory_order_relaxed) || !running.load(std::memory_order_acquire))
        return false;
    // With the last block at 1000 and a limit of 500, tick 1500 is still in time and 1501 is a
    // stall.
    if (nowTicks - lastBlockTicks.load(std::memory_order_relaxed) <= limitTicks)
        return false;
    // Cleared so that one stall is reported once; the next beginBlock arms the check again.
    running.store(false, std::memory_order_relaxed);
    runMessagePart(plugIn, sampleRate);
    stallOwed.store(true, std::memory_order_release);
    return true;
}

// After an orderly stop, the missing blocks do not count as a stall.
void ZvShellResetGate::processingStopped() noexcept { running.store(false, std::memory_order_relaxed); }

void ZvShellResetGate::setOffline(bool isOffline) noexcept { offline.store(isOffline, std::memory_order_relaxed); }

bool ZvShellResetGate::isDspResetOwed() const noexcept
{
    // An owed stall reset may still be dropped by beginBlock if the timeline simply continued.
    return dspOwed.load(std::memory_order_acquire) || stallOwed.load(std::memory_order_acquire);
}

bool ZvShellResetGate::isMessageResetOwed() const noexcept { return messageOwed.load(std::memory_order_relaxed); }

bool ZvShellResetGate::isProcessingRunning() const noexcept { return running.load(std::memory_order_acquire); }
