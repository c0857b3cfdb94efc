#include "core/shell/ZvShellHostNotices.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInEnvironment.h"

#include <algorithm>

ZvShellHostNotices::ZvShellHostNotices(IVekPlugIn* plugIn, Sink& sinkIn)
    : VekParameterHandler(plugIn), sink(sinkIn), count(plugIn == nullptr ? 0 : std::max(0, plugIn->getNumParameters())),
      pending(new std::atomic<bool>[std::size_t(count)])
{
    for (int i = 0; i < count; ++i)
        pending[std::size_t(i)].store(false, std::memory_order_relaxed);
    if (plugIn != nullptr && plugIn->getEnvironment() != nullptr)
        plugIn->getEnvironment()->addListener(this);
}

ZvShellHostNotices::~ZvShellHostNotices()
{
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
    int marked = 0;
    for (int i = 0; i < n; ++i)
    {
        const int index = indices[i];
        if (index < 0 || index >= count || isHostSet(index) || !sink.showValue(index))
            continue;
        pending[std::size_t(index)].store(true, std::memory_order_relaxed);
        ++marked;
    }
    if (marked == 0)
        return;
    if (flag != 0 || marked > 1)
        wholeState.store(true, std::memory_order_relaxed);
    anyPending.store(true, std::memory_order_release);
    flush();
}

void ZvShellHostNotices::flush()
{
    if (!anyPending.load(std::memory_order_acquire) || !sink.canReportNow())
        return;
    if (!anyPending.exchange(false, std::memory_order_acq_rel))
        return;
    bool whole = wholeState.exchange(false, std::memory_order_relaxed);
    int single = -1;
    for (int i = 0; i < count; ++i)
        if (pending[std::size_t(i)].exchange(false, std::memory_order_relaxed))
        {
            if (single >= 0)
                whole = true;
            single = i;
        }
    if (whole)
        sink.reportAllValues();
    else if (single >= 0)
        sink.reportSingleValue(single);
}

bool ZvShellHostNotices::isHostSet(int index) const
{
    return hostIndex.load(std::memory_order_relaxed) == index
           && hostThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

ZvShellHostNotices::HostSetScope::HostSetScope(ZvShellHostNotices* n, int index) : notices(n)
{
    if (notices == nullptr)
        return;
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
