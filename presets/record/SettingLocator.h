#pragma once

#include <cstdint>

// Names one preset: by category number (first word, not negative) and the index among that category's
// presets, or, when the first word is negative, by unique id (first word the high half, second the low).
// spare 1 marks "no preset" ({0, 0, invalid, 1}). Plain value; any thread.
struct SettingLocator
{
    int32_t first = 0;
    uint32_t second = 0;
    bool valid = false;
    int32_t spare = 0;

    // The locator of a unique id; valid when the id is not 0.
    static SettingLocator fromUID(uint64_t id)
    {
        return { static_cast<int32_t>(static_cast<uint32_t>(id >> 32)), static_cast<uint32_t>(id), id != 0, 0 };
    }
    // First word shifted left 32, OR the second word, whether or not the locator is valid.
    uint64_t toUID() const { return (uint64_t(static_cast<uint32_t>(first)) << 32) | second; }
    bool isUID() const { return first < 0; }

    friend bool operator==(const SettingLocator&, const SettingLocator&) = default;
};
