/*
 * Passes parameter changes to the editor: at once on the message thread, otherwise through one
 * value slot and one dirty bit per parameter. deliverPending later gathers the marked slots into
 * one batch, so several changes of a parameter between two deliveries arrive as its newest value.
 * A separate flag asks for a whole-state notice, sent after the values as index -1.
 */
#include "editor/ZvPlugInUIParameterHandler.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IZvPlugInUI.h"
#include "core/messaging/ZvPortableMessage.h"

#include <algorithm>

// Bits are rounded up to whole 64-bit words: 130 parameters take 3 words, none take 0. The
// capacity is fixed here and must be declared before the arrays sized from it.
ZvPlugInUIParameterHandler::ZvPlugInUIParameterHandler(IVekPlugIn* plugIn, IZvPlugInUI* editor)
    : VekParameterHandler(plugIn),
      editor(editor),
      capacity(plugIn != nullptr ? std::max(plugIn->getNumParameters(), 0) : 0),
      values(new std::atomic<double>[static_cast<size_t>(capacity)]),
      dirty(new std::atomic<std::uint64_t>[static_cast<size_t>((capacity + 63) / 64)]),
      dirtyWords((capacity + 63) / 64)
{
    for (int i = 0; i < capacity; ++i)
        values[static_cast<size_t>(i)].store(0.0, std::memory_order_relaxed);
    for (int w = 0; w < dirtyWords; ++w)
        dirty[static_cast<size_t>(w)].store(0, std::memory_order_relaxed);
    // An index occurs at most once in a delivery, so this room is enough and deliverPending need
    // not allocate.
    batchIndices.reserve(static_cast<size_t>(capacity));
    batchValues.reserve(static_cast<size_t>(capacity));
    startTimerHz(kTickHz);
}

// Stopped first, so that no tick reads the arrays while they are being freed.
ZvPlugInUIParameterHandler::~ZvPlugInUIParameterHandler() { stopTimer(); }

void ZvPlugInUIParameterHandler::setTickedByCaller(bool on)
{
    if (on == tickedByCaller)
        return;
    tickedByCaller = on;
    if (on)
        stopTimer();
    else
        startTimerHz(kTickHz);
}

void ZvPlugInUIParameterHandler::sampleRateChanged(const double& rate) { editor->SetSampleRate(rate); }

void ZvPlugInUIParameterHandler::plugInGoingAway() { editor->PlugInGoingAway(); }

void ZvPlugInUIParameterHandler::store(int index, double value)
{
    if (index < 0 || index >= capacity)
        return;
    values[static_cast<size_t>(index)].store(value, std::memory_order_relaxed);
    // Set with release order after the value is written, so a delivery that sees the bit also sees
    // the value. Index 70 is bit 6 of word 1.
    dirty[static_cast<size_t>(index / 64)].fetch_or(std::uint64_t{1} << (index % 64), std::memory_order_release);
}

void ZvPlugInUIParameterHandler::forget(int index)
{
    if (index >= 0 && index < capacity)
        dirty[static_cast<size_t>(index / 64)].fetch_and(~(std::uint64_t{1} << (index % 64)),
                                                         std::memory_order_acq_rel);
}

void ZvPlugInUIParameterHandler::parameterChanged(int index, double value, std::uint8_t flag)
{
    if (isMessageThread())
    {
        // Drops an older value still waiting from another thread, which would otherwise arrive
        // later and replace this one.
        forget(index);
        editor->ParameterChanged(index, value);
        if (flag != 0)
            editor->ParameterChanged(-1, 0.0);
        return;
    }
    store(index, value);
    if (flag != 0)
        wholeState.store(true, std::memory_order_release);
}

void ZvPlugInUIParameterHandler::parametersChanged(int count, const std::int32_t* indices, const double* values,
                                                   std::uint8_t flag)
{
    if (isMessageThread())
    {
        for (int i = 0; i < count; ++i)
            forget(indices[i]);
        editor->ParametersChanged(count, indices, values);
        if (flag != 0)
            editor->ParameterChanged(-1, 0.0);
        return;
    }
    for (int i = 0; i < count; ++i)
        store(indices[i], values[i]);
    if (flag != 0)
        wholeState.store(true, std::memory_order_release);
}

bool ZvPlugInUIParameterHandler::hasPending() const
{
    if (wholeState.load(std::memory_order_acquire))
        return true;
    for (int w = 0; w < dirtyWords; ++w)
        if (dirty[static_cast<size_t>(w)].load(std::memory_order_acquire) != 0)
            return true;
    return false;
}

void ZvPlugInUIParameterHandler::deliverPending()
{
    batchIndices.clear();
    batchValues.clear();
    for (int w = 0; w < dirtyWords; ++w)
    {
        // Bits are taken and cleared in one step, so a store that comes afterwards marks its slot
        // again and is delivered next time.
        auto bits = dirty[static_cast<size_t>(w)].exchange(0, std::memory_order_acq_rel);
        while (bits != 0)
        {
            const int bit = __builtin_ctzll(bits);
            // Clears the lowest set bit, so indices ascend: binary 1010 in word 1 gives 65, then
            // 67.
            bits &= bits - 1;
            const int index = w * 64 + bit;
            batchIndices.push_back(index);
            batchValues.push_back(values[static_cast<size_t>(index)].load(std::memory_order_relaxed));
        }
    }
    if (!batchIndices.empty())
        editor->ParametersChanged(static_cast<int>(batchIndices.size()), batchIndices.data(), batchValues.data());
    if (wholeState.exchange(false, std::memory_order_acq_rel))
        editor->ParameterChanged(-1, 0.0);
}
