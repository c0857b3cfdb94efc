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

    // Nothing unless the whole text is strict JSON with an object or array at the top, nested at most 64
    // levels, its numbers within a double's range. Keys read only from an object; a value that is not text
    // reads as the toolkit's variant would give it (true for a non-zero number, "1" for true).
    static std::optional<ZvVersionCheckAnswer> parse(const std::string& text);
};
