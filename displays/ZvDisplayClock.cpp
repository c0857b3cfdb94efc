#include "displays/ZvDisplayClock.h"

#include "widgets/base/ZvClock.h"

// The widgets' clock, so that a clock a test installs there reaches the displays too.
double zvMonotonicSeconds() { return ZvClock::nowMs() * 0.001; }
