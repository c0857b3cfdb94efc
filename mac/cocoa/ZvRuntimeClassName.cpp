/*
 * Draws a fresh random number on each call, so a caller must keep the returned name; root must not
 * be null.
 */
#include "mac/cocoa/ZvRuntimeClassName.h"

#include <juce_core/juce_core.h>

std::string zvRuntimeClassName(const char* root)
{
    const juce::int64 number = juce::Random::getSystemRandom().nextInt64();
    return std::string(root) + juce::String::toHexString(number).toStdString();
}
