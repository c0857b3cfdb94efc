#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// What the update-check service sends about the product; filled by its client. Message thread.
struct ZvUpdateCheckInfo
{
    juce::String productName;
    juce::String productCode;
    juce::String productGroup;
    juce::String productSubgroup;
    juce::String version;
    std::int32_t build = 0;
};
