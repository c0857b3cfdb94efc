#pragma once

// The millisecond clock that widgets read for fades, hold times and wheel windows; tests inject their own.
//
// Threads: message thread only.

#include <cstdint>
#include <functional>

namespace ZvClock
{
// Message thread: milliseconds on a monotonic clock (the toolkit's millisecond counter unless replaced).
double nowMs();
// Message thread: replaces the clock; an empty function restores the toolkit's.
void setSource(std::function<double()> source);
} // namespace ZvClock
