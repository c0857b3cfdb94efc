/*
 * Gathers value changes from any thread into one flag per parameter and hands them to the sink
 * together once the calling thread may call the host. parametersChanged sets the flags first and
 * anyPending last; flush clears anyPending first and the flags after it, so a change marked during
 * a flush raises anyPending again and is not lost. The two scopes publish a thread id, by which
 * notices caused by the host are recognised.
 */
#include "core/shell/ZvShellHostNotices.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInEnvironment.h"

#include <algorithm>
#include <vector>

// `pending` is sized from `count`, so `count` must stay declared before it.
ZvShellHostNotices::ZvShellHostNotices(IVekPlugIn* plugIn, Sink& sinkIn)
    : VekParameterHandler(plugIn), sink(sinkIn), count(plugIn == nullptr ? 0 : std::max(0, plugIn->getNumParameters())),
      pending(new std::atomic<bool>[std::size_t(count)])
{
    for (int i = 0; i < count; ++i)
        pending[std::size_t(i)].store(false, std::memory_order_relaxed);
    // Registered last, since notices may arrive from then on and need the flags cleared.
    if (plugIn != nullptr && plugIn->getEnvironment() != nullptr)
        plugIn->getEnvironment()->addListener(this);
}

ZvShellHostNotices::~ZvShellHostNotices()
{
    // The plug-in must still be alive here, because its environment is reached through it.
    if (getPlugIn() != nullptr && getPlugIn()->getEnvironment() != nullptr)
        getPlugIn()->getEnvironment()->removeListener(this);
}

void ZvShellHostNotices::parameterChanged(int index, double value, std::uint8_t flag)
{
    const std::int32_t indices[1] = {index};
    const double values[1] = {value};
    parametersChanged(1, indices, values, flag);
}

void ZvShellHostNotices::parametersChanged(int n, const std::int32_t* indices, const double*, std::uint8_t flag)
{
    if (n <= 0 || indices == nullptr)
        return;
    const bool hostState = hostStateThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
    int marked = 0;
    for (int i = 0; i < n; ++i)
    {
        const int index = indices[i];
        // showValue comes last because it changes what the host reads; an index out of range or
        // being set by the host must not get that far.
        if (index < 0 || index >= count || isHostSet(index) || !sink.showValue(index))
            continue;
        // A restored value is shown but not marked, so it reaches the sink only through
        // wholeState.
        if (!hostState)
            pending[std::size_t(index)].store(true, std::memory_order_relaxed);
        ++marked;
    }
    if (marked == 0)
        return;
    if (flag != 0 || marked > 1 || hostState)
        wholeState.store(true, std::memory_order_relaxed);
    // Release makes the relaxed stores above visible to the flush that reads this flag with
    // acquire.
    anyPending.store(true, std::memory_order_release);
    flush();
}

void ZvShellHostNotices::flush()
{
    if (!anyPending.load(std::memory_order_acquire) || !sink.canReportNow())
        return;
    // When two threads flush at once, only one gets true here and goes on to report.
    if (!anyPending.exchange(false, std::memory_order_acq_rel))
        return;
    const bool whole = wholeState.exchange(false, std::memory_order_relaxed);
    // Never the audio thread (the sink says so): the list may allocate.
    std::vector<int> moved;
    for (int i = 0; i < count; ++i)
        if (pending[std::size_t(i)].exchange(false, std::memory_order_relaxed))
            moved.push_back(i);
    // Single changes to 3 and 7 that waited together give two entries and one common report. An
    // empty list without `whole` means an earlier flush already took the flags, so nothing is
    // sent.
    if (whole || moved.size() > 1)
        sink.reportAllValues(moved);
    else if (!moved.empty())
        sink.reportSingleValue(moved.front());
}

bool ZvShellHostNotices::isHostSet(int index) const
{
    // Both must match: a linked parameter moved by the same thread, or this one moved by another
    // thread, is still reported.
    return hostIndex.load(std::memory_order_relaxed) == index
           && hostThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

ZvShellHostNotices::HostSetScope::HostSetScope(ZvShellHostNotices* n, int index) : notices(n)
{
    if (notices == nullptr)
        return;
    // The previous pair is kept so that nested scopes, ended in reverse order, restore the outer
    // one.
    previousIndex = notices->hostIndex.load(std::memory_order_relaxed);
    previousThread = notices->hostThread.load(std::memory_order_relaxed);
    notices->hostThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    notices->hostIndex.store(index, std::memory_order_relaxed);
}

ZvShellHostNotices::HostSetScope::~HostSetScope()
{
    if (notices == nullptr)
        return;
    notices->hostIndex.store(previousIndex, std::memory_order_relaxed);
    notices->hostThread.store(previousThread, std::memory_order_relaxed);
}

ZvShellHostNotices::HostStateScope::HostStateScope(ZvShellHostNotices* n) : notices(n)
{
    if (notices != nullptr)
        previousThread = notices->hostStateThread.exchange(std::this_thread::get_id(), std::memory_order_relaxed);
}

ZvShellHostNotices::HostStateScope::~HostStateScope()
{
    if (notices != nullptr)
        notices->hostStateThread.store(previousThread, std::memory_order_relaxed);
}
