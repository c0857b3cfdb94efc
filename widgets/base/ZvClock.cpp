/*
 * Reads the time from one replaceable function, or from JUCE's high-resolution counter while that
 * function is empty.
 */
#include "widgets/base/ZvClock.h"

#include <juce_core/juce_core.h>

namespace
{
std::function<double()>& source()
{
    static std::function<double()> clock;
    return clock;
}
} // namespace

namespace ZvClock
{
double nowMs() { return source() ? source()() : juce::Time::getMillisecondCounterHiRes(); }
void setSource(std::function<double()> clock) { source() = std::move(clock); }
} // namespace ZvClock
