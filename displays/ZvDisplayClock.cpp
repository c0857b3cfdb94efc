#include "displays/ZvDisplayClock.h"

#include <juce_core/juce_core.h>

double zvMonotonicSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
