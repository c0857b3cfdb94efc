#pragma once

// The clock the displays read for hold times and histories: seconds on a monotonic clock, so a wall-clock
// step never freezes a hold or keeps history points alive. Tests install a clock of their own.
//
// Thread: message thread (the displays read it in their tick and paint).

#include <functional>


using ZvDisplayClock = std::function<double()>;

// Seconds since an arbitrary start, never going back.
double zvMonotonicSeconds();
// The clock a display starts with.
inline ZvDisplayClock zvDefaultDisplayClock() { return &zvMonotonicSeconds; }
