#pragma once

// One toolkit timer for all the module's instances: each instance that joins has its timerCallback called from
// it, every kPeriodMs on the message thread under the UI lock, instead of a timer of its own (with one each,
// the toolkit's timer thread woke for every instance in turn). Join and leave on any thread but the audio
// thread; an instance may leave from its own tick.

#include <juce_events/juce_events.h>

namespace Zv
{
class ZvModuleTicker
{
public:
    static constexpr int kPeriodMs = 100;

    static void join(juce::Timer& instance);
    static void leave(juce::Timer& instance);
    // Whether `instance` is ticked.
    static bool isTicking(const juce::Timer& instance);
};
}
