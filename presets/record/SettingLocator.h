#pragma once

#include <cstdint>

// Names one preset in one of two forms: a position (a category number and the index among that category's
// presets) or a unique id. Ask form(); build with atPosition or fromUID. The words keep the layout callers
// store: a position's category is never negative, an id's high half (first word) always is, as every id has
// its top bit set. spare 1 marks "no preset" ({0, 0, invalid, 1}). Plain value; any thread.
struct SettingLocator
{
    int32_t first = 0;
    uint32_t second = 0;
    bool valid = false;
    int32_t spare = 0;

    enum class Form
    {
        position,
        uid
    };

    static SettingLocator atPosition(int32_t category, uint32_t index) { return { category, index, true, 0 }; }
    // The locator of a unique id; valid when the id is not 0.
    static SettingLocator fromUID(uint64_t id)
    {
        return { static_cast<int32_t>(static_cast<uint32_t>(id >> 32)), static_cast<uint32_t>(id), id != 0, 0 };
    }
    // First word shifted left 32, OR the second word, whether or not the locator is valid.
    uint64_t toUID() const { return (uint64_t(static_cast<uint32_t>(first)) << 32) | second; }
    Form form() const { return first < 0 ? Form::uid : Form::position; }
    bool isUID() const { return form() == Form::uid; }
    // The position form's words.
    int32_t category() const { return first; }
    uint32_t index() const { return second; }

    friend bool operator==(const SettingLocator&, const SettingLocator&) = default;
};
