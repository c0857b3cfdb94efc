/*
 * Fills, paints and measures the rows of the two lists and turns selections into calls on the
 * dialog. A new server, or a changed source, category mask or filter text, ends in a rebuild that
 * replaces the rows. The selected category rows become a bit mask, which the dialog hands to the
 * preset rows as their filter. The preset rows also remember one current locator, which outlives a
 * rebuild as long as it is still listed.
 */
#include "editor/browser/ZvPresetModels.h"

#include "presets/IParamServer.h"
#include "editor/browser/ZvPresetSelector.h"

#include <algorithm>

namespace
{
// A text of nothing but tabs counts in full, so callers that skip this many characters land on the
// terminating zero and get an empty string.
int leadingTabs(const std::string& text)
{
    const auto end = text.find_first_not_of('\t');
    return static_cast<int>(end == std::string::npos ? text.size() : end);
}

bool containsIgnoringCase(const std::string& name, const std::string& part)
{
    return juce::String::fromUTF8(name.c_str()).containsIgnoreCase(juce::String::fromUTF8(part.c_str()));
}
} // namespace

template <typename T>
void ZvInsertPresetModel<T>::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;
    if (selected)
        g.fillAll(list.findColour(juce::TextEditor::highlightColourId));
    const auto& entry = rows[std::size_t(row)];
    const int tabs = leadingTabs(entry.text);
    g.setColour(juce::Colours::black);
    // Each tab indents by 8 pixels, and the text stops 12 short of the right edge to leave room
    // for the arrow: with two tabs in a row 200 wide it runs from 20 to 188, the arrow from 192 to
    // 196.
    g.drawText(juce::String::fromUTF8(entry.text.c_str() + tabs), 8 * tabs + 4, 0, width - 8 * tabs - 16, height,
               juce::Justification::centredLeft, true);
    if (entry.arrow)
    {
        const float w = static_cast<float>(width);
        const float mid = static_cast<float>(height) * 0.5f;
        g.drawLine(w - 8.0f, mid - 4.0f, w - 4.0f, mid);
        g.drawLine(w - 8.0f, mid + 4.0f, w - 4.0f, mid);
        g.drawLine(w - 8.0f, mid - 4.0f, w - 8.0f, mid + 4.0f);
    }
}

template <typename T>
juce::String ZvInsertPresetModel<T>::getTooltipForRow(int row)
{
    return row >= 0 && row < getNumRows() ? juce::String::fromUTF8(rows[std::size_t(row)].text.c_str()) : juce::String();
}

template <typename T>
int ZvInsertPresetModel<T>::getIdealWidth() const
{
    const juce::Font font;
    float widest = 0.0f;
    for (const auto& entry : rows)
    {
        const int tabs = leadingTabs(entry.text);
        widest = std::max(widest, font.getStringWidthFloat(juce::String::fromUTF8(entry.text.c_str() + tabs)) + 8.0f * tabs);
    }
    return static_cast<int>(std::ceil(widest)) + 36;
}

// The member templates are defined in this source file, so a new row value type needs an
// instantiation here to link elsewhere.
template class ZvInsertPresetModel<unsigned int>;
template class ZvInsertPresetModel<SettingLocator>;

void PresetCategoriesModel::setServer(IParamServer* newServer)
{
    server = newServer;
    rebuild();
}

void PresetCategoriesModel::setSource(int newSource)
{
    if (newSource == source)
        return;
    source = newSource;
    rebuild();
}

void PresetCategoriesModel::rebuild()
{
    rows.clear();
    rows.push_back({ "All", true, 0u });
    // Category numbers carry the source above bit 15 and the index below: source 2, index 3 gives
    // 0x20003. The row value is index + 1 because 0 marks "All".
    const int count = server != nullptr ? server->getNumCategories(source) : 0;
    for (int i = 0; i < count; ++i)
        rows.push_back({ server->getCategoryName((source << 16) | i), true, unsigned(i + 1) });
    list.updateContent();
    list.repaint();
}

std::uint32_t PresetCategoriesModel::selectedMask() const
{
    std::uint32_t mask = 0;
    const auto selection = list.getSelectedRows();
    for (int k = 0; k < selection.size(); ++k)
    {
        const int row = selection[k];
        if (row < 0 || row >= static_cast<int>(rows.size()))
            continue;
        const unsigned value = rows[std::size_t(row)].value;
        if (value == 0)
            return 0xffffffffu;
        // Must use the same modulo as the test in PresetsModel::rebuild. Values 1 and 3 give bits
        // 0 and 2, a mask of 5; with no row selected the mask stays 0 and no preset is listed.
        mask |= 1u << ((value - 1) % 32);
    }
    return mask;
}

void PresetCategoriesModel::selectedRowsChanged(int) { dialog.categorySelectionChanged(); }
void PresetCategoriesModel::listBoxItemClicked(int, const juce::MouseEvent&) { dialog.categorySelectionChanged(); }

void PresetsModel::setServer(IParamServer* newServer)
{
    server = newServer;
    rebuild();
}

void PresetsModel::setSource(int newSource)
{
    if (newSource == source)
        return;
    source = newSource;
    rebuild();
}

void PresetsModel::setCategoryMask(std::uint32_t mask)
{
    if (mask == categoryMask)
        return;
    categoryMask = mask;
    rebuild();
}

void PresetsModel::setFilterText(const std::string& text)
{
    if (text == filterText)
        return;
    filterText = text;
    rebuild();
}

void PresetsModel::rebuild()
{
    rows.clear();
    const int count = server != nullptr ? server->getNumCategories(source) : 0;
    for (int i = 0; i < count; ++i)
    {
        if ((categoryMask & (1u << (unsigned(i) % 32))) == 0)
            continue;
        const int category = (source << 16) | i;
        const int entries = server->getNumEntriesInCategory(category);
        for (int j = 0; j < entries; ++j)
        {
            std::string name = server->getPresetName(category, j);
            if (!name.empty() && (filterText.empty() || containsIgnoringCase(name, filterText)))
                rows.push_back({ std::move(name), false, { category, std::uint32_t(j), true, 0 } });
        }
    }
    // Compares bytes, so "Zebra" sorts before "alpha"; equal names keep the order of category,
    // then index.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.text < b.text; });
    // Done before presetsRebuilt, which reads hasCurrent for the Apply button. A preset hidden by
    // the filter is forgotten here and does not come back when the filter is cleared.
    if (rowOf(current) < 0)
        current = none();
    dialog.presetsRebuilt();
    list.updateContent();
    selectLocator(current);
    list.repaint();
}

int PresetsModel::rowOf(const SettingLocator& locator) const
{
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].value.first == locator.first && rows[r].value.second == locator.second)
            return static_cast<int>(r);
    return -1;
}

void PresetsModel::selectLocator(const SettingLocator& locator)
{
    // Selecting a row calls selectedRowsChanged, which could audition the preset; the flag stops
    // that. The former value is put back rather than false, so a nested call leaves the outer one
    // guarded.
    const bool was = selectingByCode;
    selectingByCode = true;
    list.deselectAllRows();
    const int row = rowOf(locator);
    if (row >= 0)
    {
        current = rows[std::size_t(row)].value;
        list.selectRow(row);
    }
    selectingByCode = was;
}

void PresetsModel::clearCurrent()
{
    // selectLocator leaves `current` alone when it finds no row, so it has to be cleared first.
    current = none();
    selectLocator(current);
}

void PresetsModel::selectedRowsChanged(int lastRowSelected)
{
    if (selectingByCode || lastRowSelected < 0 || lastRowSelected >= getNumRows())
        return;
    current = rows[std::size_t(lastRowSelected)].value;
    dialog.presetChosen();
}

void PresetsModel::activateRow(int row)
{
    if (row >= 0 && row < getNumRows())
        dialog.apply();
}
