#include "shells/common/ZvModuleTicker.h"

#include "shells/common/ZvModuleMessageThread.h"

#include <algorithm>
#include <vector>

namespace Zv
{
namespace
{
class Ticker final : public juce::Timer
{
public:
    ~Ticker() override { stopTimer(); }

    // Under the UI lock.
    std::vector<juce::Timer*> instances;
    bool ticking = false;

    void timerCallback() override
    {
        ZvModuleMessageThread::ScopedUiLock lock;
        ticking = true;
        // A tick may make an instance join or leave: each one still joined is called once.
        const std::vector<juce::Timer*> now = instances;
        for (juce::Timer* instance : now)
            if (std::find(instances.begin(), instances.end(), instance) != instances.end())
                instance->timerCallback();
        ticking = false;
    }
};

// Made with the first instance, freed with the last (kept for the next when the last leaves from a tick). On
// the heap: a process that exits with instances open leaves it to the loop thread, which the exit stops later.
// Under the UI lock.
Ticker* ticker = nullptr;
}

void ZvModuleTicker::join(juce::Timer& instance)
{
    ZvModuleMessageThread::ScopedUiLock lock;
    if (ticker == nullptr)
        ticker = new Ticker();
    auto& instances = ticker->instances;
    if (std::find(instances.begin(), instances.end(), &instance) != instances.end())
        return;
    instances.push_back(&instance);
    if (instances.size() == 1)
        ticker->startTimer(kPeriodMs);
}

void ZvModuleTicker::leave(juce::Timer& instance)
{
    ZvModuleMessageThread::ScopedUiLock lock;
    if (ticker == nullptr || std::erase(ticker->instances, &instance) == 0 || !ticker->instances.empty())
        return;
    ticker->stopTimer();
    if (!ticker->ticking)
    {
        delete ticker;
        ticker = nullptr;
    }
}

bool ZvModuleTicker::isTicking(const juce::Timer& instance)
{
    ZvModuleMessageThread::ScopedUiLock lock;
    return ticker != nullptr
        && std::find(ticker->instances.begin(), ticker->instances.end(), &instance) != ticker->instances.end();
}
}
