#pragma once

// The two list models of the preset browser: the categories of one source (the row "All", then one row per
// category) and the presets of the selected categories that pass the search text, sorted by name.
//
// Threads: message thread only.

#include "presets/record/SettingLocator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

class IParamServer;
class ZvPresetSelector;

// A list model that can tell how wide its list would like to be.
class IZvPresetModel
{
public:
    virtual ~IZvPresetModel() = default;
    // Message thread: the widest row text in the toolkit's default font plus 36 pixels.
    virtual int getIdealWidth() const = 0;
};

// Rows of text with an optional arrow and a value, painted as the browser's lists paint them.
template <typename T>
class ZvInsertPresetModel : public juce::ListBoxModel, public IZvPresetModel
{
public:
    struct Row
    {
        std::string text;
        bool arrow = false;
        T value{};
    };

    ZvInsertPresetModel(juce::ListBox& list, ZvPresetSelector& dialog) : list(list), dialog(dialog) {}

    int getNumRows() override { return static_cast<int>(rows.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::String getTooltipForRow(int row) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override { activateRow(row); }
    void returnKeyPressed(int lastRowSelected) override { activateRow(lastRowSelected); }
    // Message thread: double-click or Return on a row; nothing in the base.
    virtual void activateRow(int) {}

    int getIdealWidth() const override;
    const std::vector<Row>& getRows() const { return rows; }

protected:
    juce::ListBox& list;
    ZvPresetSelector& dialog;
    std::vector<Row> rows;
};

// "All" (value 0), then the categories of the source (value number + 1), every row with an arrow.
class PresetCategoriesModel : public ZvInsertPresetModel<unsigned int>
{
public:
    using ZvInsertPresetModel::ZvInsertPresetModel;

    // Message thread: the server to list (not owned; null lists only "All"); rebuilds.
    void setServer(IParamServer* newServer);
    // Message thread: 0 all roots, 1 Factory, 2 User; rebuilds when it changes.
    void setSource(int newSource);
    int getSource() const { return source; }
    void rebuild();

    // Message thread: all bits with "All" selected, else one bit per selected category (number mod 32).
    std::uint32_t selectedMask() const;

    void selectedRowsChanged(int lastRowSelected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent&) override;

private:
    IParamServer* server = nullptr;
    int source = 0;
};

// The presets of the masked categories of one source whose names contain the filter text (any case).
class PresetsModel : public ZvInsertPresetModel<SettingLocator>
{
public:
    using ZvInsertPresetModel::ZvInsertPresetModel;

    void setServer(IParamServer* newServer);
    void setSource(int newSource);
    int getSource() const { return source; }
    // Message thread: each rebuilds when the value changes.
    void setCategoryMask(std::uint32_t mask);
    std::uint32_t getCategoryMask() const { return categoryMask; }
    void setFilterText(const std::string& text);
    const std::string& getFilterText() const { return filterText; }
    // Message thread: lists again; a current locator no longer listed becomes (-1, -1); the current row is
    // selected again without auditioning it.
    void rebuild();

    // (category, index, valid) of the chosen preset; (-1, -1) when none.
    SettingLocator getCurrentLocator() const { return current; }
    bool hasCurrent() const { return current.first != -1 && current.second != std::uint32_t(-1); }
    // Message thread: selects the row of `locator` without auditioning it (deselects all when it has none).
    void selectLocator(const SettingLocator& locator);
    // Message thread: forgets the chosen preset (deselects its row).
    void clearCurrent();

    void selectedRowsChanged(int lastRowSelected) override;
    void activateRow(int row) override;

private:
    static SettingLocator none() { return { -1, std::uint32_t(-1), false, 0 }; }
    int rowOf(const SettingLocator& locator) const;

    IParamServer* server = nullptr;
    std::uint32_t categoryMask = 0xffffffffu;
    std::string filterText;
    SettingLocator current = none();
    int source = 0;
    bool selectingByCode = false;
};
