/*
 * Builds preference items, indexes them by key, and moves their values to and from a property set.
 * The tree owns its groups, and its index points into them, so each change of the groups is
 * followed by a new index. Loading starts from the values already in the items and replaces
 * numbers that do not fit by the item's default. Saving writes under the same prefixed keys, with
 * colours passing through a text form that parseColourText reads back.
 */
#include "presets/ZvPreferenceTree.h"

#include "presets/ZvSettingsFiles.h"
#include "presets/ZvUtf8.h"

#include <algorithm>
#include <cmath>

#include <cstring>

namespace
{
// Sets the current and the default kind together, so a new item starts out equal to its default;
// the makers below then fill the value or text pair in the same way.
ZvPreferenceItem make(std::string key, std::string label, std::int32_t kind)
{
    ZvPreferenceItem item;
    item.key = std::move(key);
    item.label = std::move(label);
    item.kind = item.defaultKind = kind;
    return item;
}

// Prefix "editor" and key "show_bevels" give "editor_show_bevels". Loading and saving both build
// their keys here, so a change of the form would leave stored values unfound.
juce::String keyOf(const std::string& prefix, const std::string& key)
{
    return juce::String::fromUTF8((prefix + "_" + key).c_str());
}
}

ZvPreferenceItem ZvPreferenceItem::makeBool(std::string key, std::string label, bool v)
{
    ZvPreferenceItem item = make(std::move(key), std::move(label), kBool);
    item.value.b = item.defaultValue.b = v;
    return item;
}

// An empty list of choices means that loadPreferences takes any stored int.
ZvPreferenceItem ZvPreferenceItem::makeInt(std::string key, std::string label, std::int32_t v,
                                           std::vector<std::pair<std::string, std::int32_t>> choices)
{
    ZvPreferenceItem item = make(std::move(key), std::move(label), kInt);
    item.value.i = item.defaultValue.i = v;
    item.choices = std::move(choices);
    return item;
}

// v is stored without a check against the range, and loading falls back to it as it stands, so
// pass a value from minimum to maximum.
ZvPreferenceItem ZvPreferenceItem::makeFloat(std::string key, std::string label, float v, float minimum, float maximum)
{
    ZvPreferenceItem item = make(std::move(key), std::move(label), kFloat);
    item.value.f = item.defaultValue.f = v;
    item.minimum = minimum;
    item.maximum = maximum;
    return item;
}

ZvPreferenceItem ZvPreferenceItem::makeColour(std::string key, std::string label, std::uint32_t argb)
{
    ZvPreferenceItem item = make(std::move(key), std::move(label), kColour);
    item.value.colour = item.defaultValue.colour = argb;
    return item;
}

ZvPreferenceItem ZvPreferenceItem::makeString(std::string key, std::string label, std::string text)
{
    ZvPreferenceItem item = make(std::move(key), std::move(label), kString);
    item.text = item.defaultText = std::move(text);
    return item;
}

bool ZvPreferenceItem::differsFromDefault() const
{
    // The values are compared as raw bytes, not by kind, so a float of -0.0 differs from a default
    // of 0.0. Label, range and choices play no part.
    return kind != defaultKind || std::memcmp(&value, &defaultValue, sizeof value) != 0 || text != defaultText;
}

void ZvPreferenceItem::resetToDefault()
{
    kind = defaultKind;
    value = defaultValue;
    text = defaultText;
}

// The index is not copied, since its pointers lead to the items of the other tree. Declaring the
// copy operations also leaves the class without move operations, so a moved tree is copied and
// indexed in the same way.
ZvPreferenceTree::ZvPreferenceTree(const ZvPreferenceTree& other) : groups(other.groups)
{
    rebuildIndex();
}

ZvPreferenceTree& ZvPreferenceTree::operator=(const ZvPreferenceTree& other)
{
    // Item pointers taken from this tree before the assignment must be looked up again afterwards.
    if (this != &other)
    {
        groups = other.groups;
        rebuildIndex();
    }
    return *this;
}

// The returned reference holds only until the next call, which may reallocate the vector of
// groups.
ZvPreferenceGroup& ZvPreferenceTree::addGroup(ZvPreferenceGroup group)
{
    groups.push_back(std::move(group));
    rebuildIndex(); // the vector may have moved every item
    return groups.back();
}

void ZvPreferenceTree::rebuildIndex()
{
    index.clear();
    // emplace does not overwrite, so of two items with one key find gives the earlier; the later
    // one is still reached by loading and saving, which walk the groups.
    for (auto& group : groups)
        for (auto& item : group.items)
            index.emplace(item.key, &item);
}

ZvPreferenceItem* ZvPreferenceTree::find(const std::string& key)
{
    const auto found = index.find(key);
    return found != index.end() ? found->second : nullptr;
}

const ZvPreferenceItem* ZvPreferenceTree::find(const std::string& key) const
{
    const auto found = index.find(key);
    return found != index.end() ? found->second : nullptr;
}

std::uint32_t parseColourText(const std::string& text, std::uint32_t fallback)
{
    // The text must not be empty for the look at its first character below, and fromUTF8 expects
    // valid UTF-8.
    if (text.empty() || !isValidUtf8(text))
        return fallback;
    const juce::String value = juce::String::fromUTF8(text.c_str());
    // "#80ff0000" gives 0x80ff0000.
    if (text[0] == '#')
        return static_cast<std::uint32_t>(value.getHexValue32());
    // Keeps the low 32 bits, so a colour stored as a signed number works too: "-65536" gives
    // 0xffff0000.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value.getLargeIntValue()));
}

std::string colourText(std::uint32_t argb)
{
    // Widened to 64 bits first, so a high alpha does not make the number negative. 0x00ff0000
    // becomes "#ff0000", which reads back as the same value because the missing digits count as
    // zero.
    return "#" + juce::String::toHexString(static_cast<juce::int64>(argb)).toStdString();
}

void loadPreferences(const std::string& prefix, ZvPreferenceTree& tree, juce::PropertySet* file)
{
    juce::PropertySet* settings = file != nullptr ? file : getShellSettings();
    tree.forEachItem([&](ZvPreferenceItem& item) {
        const juce::String key = keyOf(prefix, item.key);
        switch (item.kind)
        {
        case ZvPreferenceItem::kBool: item.value.b = settings->getBoolValue(key, item.value.b); break;
        case ZvPreferenceItem::kInt:
        {
            const int read = settings->getIntValue(key, item.value.i);
            // With choices 0, 1 and 2, a stored 7 gives the default. The test also covers the
            // current value, which is what getIntValue returns for an absent key.
            const bool chosen = item.choices.empty() ||
                                std::any_of(item.choices.begin(), item.choices.end(),
                                            [read](const auto& choice) { return choice.second == read; });
            item.value.i = chosen ? read : item.defaultValue.i;
            break;
        }
        case ZvPreferenceItem::kFloat:
        {
            const double read = settings->getDoubleValue(key, item.value.f);
            // Checked as a double before it is narrowed to float; both ends of the range are
            // allowed. In a range of 0 to 1, a stored 1.5 becomes the default, not 1.
            item.value.f = std::isfinite(read) && read >= item.minimum && read <= item.maximum
                               ? static_cast<float>(read)
                               : item.defaultValue.f;
            break;
        }
        case ZvPreferenceItem::kColour:
            if (settings->containsKey(key))
                item.value.colour = parseColourText(settings->getValue(key).toStdString(), item.value.colour);
            break;
        case ZvPreferenceItem::kString: item.text = settings->getValue(key).toStdString(); break;
        default: break;
        }
    });
}

void savePreferences(const std::string& prefix, const ZvPreferenceTree& tree, juce::PropertySet* file)
{
    // Values equal to their default are written as well, so they stay as stored if a default
    // changes later.
    juce::PropertySet* settings = file != nullptr ? file : getShellSettings();
    for (const auto& group : tree.getGroups())
        for (const auto& item : group.items)
        {
            const juce::String key = keyOf(prefix, item.key);
            switch (item.kind)
            {
            case ZvPreferenceItem::kBool: settings->setValue(key, item.value.b); break;
            case ZvPreferenceItem::kInt: settings->setValue(key, item.value.i); break;
            case ZvPreferenceItem::kFloat: settings->setValue(key, static_cast<double>(item.value.f)); break;
            case ZvPreferenceItem::kColour: settings->setValue(key, juce::String(colourText(item.value.colour))); break;
            case ZvPreferenceItem::kString: settings->setValue(key, juce::String::fromUTF8(item.text.c_str())); break;
            default: break;
            }
        }
}
