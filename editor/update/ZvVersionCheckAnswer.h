#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// A version-check answer (or the override file) read from its JSON text. Addresses that are not plain
// https:// addresses (ZvLinkLauncher::checkedWebAddress) read as absent. Any thread.
struct ZvVersionCheckAnswer
{
    std::optional<bool> updateAvailable; // absent when the key is missing
    juce::String updateVersion;
    juce::String updateURL;
    juce::String updateReleaseNotesURL;
    juce::String currentReleaseNotesURL;
    juce::String tipsAndTricksURL;

    // Nothing when the text is not JSON (empty, damaged, nested deeper than 64 levels, or null).
    static std::optional<ZvVersionCheckAnswer> parse(const std::string& text);
};
