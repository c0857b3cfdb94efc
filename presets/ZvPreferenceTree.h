#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace juce
{
class PropertySet;
}

// One user preference of the editor: a bool, int (choice), float, string or colour (32-bit ARGB), with its
// current and its factory value.
struct ZvPreferenceItem
{
    enum Kind : std::int32_t
    {
        kBool = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kColour = 4
    };
    // The 4-byte value, read by kind.
    union Value
    {
        bool b;
        std::int32_t i;
        float f;
        std::uint32_t colour;
    };

    std::string key;   // settings key without prefix ("show_bevels")
    std::string label; // shown on the preferences page ("Show Bevels")
    float minimum = 0.0f;
    float maximum = 1.0f;
    std::vector<std::pair<std::string, std::int32_t>> choices;
    std::int32_t kind = kBool;
    Value value{};
    std::string text;
    std::int32_t defaultKind = kBool;
    Value defaultValue{};
    std::string defaultText;

    // Current and default set to the same factory value.
    static ZvPreferenceItem makeBool(std::string key, std::string label, bool value);
    static ZvPreferenceItem makeInt(std::string key, std::string label, std::int32_t value,
                                    std::vector<std::pair<std::string, std::int32_t>> choices = {});
    static ZvPreferenceItem makeFloat(std::string key, std::string label, float value, float minimum, float maximum);
    static ZvPreferenceItem makeColour(std::string key, std::string label, std::uint32_t argb);
    static ZvPreferenceItem makeString(std::string key, std::string label, std::string text);

    // Whether kind, value or text differ from the defaults.
    bool differsFromDefault() const;
    // Copies the default kind, value and text over the current ones.
    void resetToDefault();
};

struct ZvPreferenceGroup
{
    std::string name;
    std::vector<ZvPreferenceItem> items;
};

// The editor's preference groups with an index from item key to item. Copies rebuild their index.
// Message thread.
class ZvPreferenceTree
{
public:
    ZvPreferenceTree() = default;
    ZvPreferenceTree(const ZvPreferenceTree& other);
    ZvPreferenceTree& operator=(const ZvPreferenceTree& other);

    // Appends a group (display order) and indexes its items; a key already indexed keeps its first item.
    ZvPreferenceGroup& addGroup(ZvPreferenceGroup group);
    const std::vector<ZvPreferenceGroup>& getGroups() const { return groups; }
    // nullptr when no item has the key.
    ZvPreferenceItem* find(const std::string& key);
    const ZvPreferenceItem* find(const std::string& key) const;
    int getNumItems() const { return static_cast<int>(index.size()); }

    template <typename F> void forEachItem(F&& f)
    {
        for (auto& group : groups)
            for (auto& item : group.items)
                f(item);
    }

private:
    void rebuildIndex();

    std::vector<ZvPreferenceGroup> groups;
    std::unordered_map<std::string, ZvPreferenceItem*> index;
};

// Reads every item's current value from the ZvShell settings (or the given file) under prefix + "_" + key;
// an absent key keeps the current value. A float outside its item's range (or not finite) and an int that is
// not one of its item's choices take the item's default. Colours: "#" and hexadecimal digits (the last eight
// count), or a decimal number whose low 32 bits count.
void loadPreferences(const std::string& prefix, ZvPreferenceTree& tree, juce::PropertySet* file = nullptr);
// Writes every item's current value under the same keys; colours as "#" and lower-case hexadecimal
// without leading zeros. The file saves itself later (or at the last plug-in / module exit).
void savePreferences(const std::string& prefix, const ZvPreferenceTree& tree, juce::PropertySet* file = nullptr);

// Helpers of the colour text form; text that is not UTF-8 gives the fallback.
std::uint32_t parseColourText(const std::string& text, std::uint32_t fallback);
std::string colourText(std::uint32_t argb);
