#pragma once

// The preferences page of the logo call-out: the editor's preference tree as an open tree view, one row per
// preference with its label and an editor by kind (check box, menu, slider, colour swatch), and a button that
// puts every preference back to its factory value. Each edit changes the item's current value and asks the
// editor to apply and store it; the settings are written when the page goes (with the editor's call-out).
//
// Threads: message thread only. The preference tree belongs to the editor and must outlive the page.

#include "editor/prefs/IZvPrefsPageOwner.h"

#include "widgets/dialogs/ZvActionTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

class IZvPlugInUI;
class ZvPreferenceTree;
struct ZvPreferenceItem;

// The invisible root of the page's tree.
class ContainerItem : public juce::TreeViewItem
{
public:
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "root"; }
    bool canBeSelected() const override { return true; }
    int getItemHeight() const override { return 20; }
};

// A group's header row (group flag set) or one preference's row.
class PrefsItem : public juce::TreeViewItem
{
public:
    // The row's component: places its editor right of the label column.
    class ItemComp : public juce::Component
    {
    public:
        ItemComp(std::unique_ptr<juce::Component> editor, float labelWidthFactor);
        juce::Component* getEditor() const { return editor.get(); }
        void resized() override;

    private:
        float labelWidthFactor;
        std::unique_ptr<juce::Component> editor;
    };

    static constexpr float kLabelWidthFactor = 7.0f;
    static constexpr int kItemHeight = 24;

    // A header: `item` null and `group` true.
    PrefsItem(bool group, std::string key, std::string label, ZvPreferenceItem* item, IZvPlugInUI* ui);

    bool mightContainSubItems() override { return group; }
    juce::String getUniqueName() const override { return juce::String::fromUTF8(key.c_str()); }
    int getItemHeight() const override { return kItemHeight; }
    bool canBeSelected() const override { return false; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem(juce::Graphics& g, int width, int height) override;

    bool isGroup() const { return group; }
    // The label column is `factor` item heights wide (the page widens it for its longest label).
    void setLabelWidthFactor(float factor) { labelWidthFactor = factor; }
    float getLabelWidthFactor() const { return labelWidthFactor; }
    // The font of the row labels.
    static juce::Font labelFont(int itemHeight);
    ZvPreferenceItem* getPreference() const { return item; }

private:
    std::unique_ptr<juce::Component> makeEditor();
    void edited();

    bool group;
    std::string key;
    std::string label;
    ZvPreferenceItem* item;
    IZvPlugInUI* ui;
    float labelWidthFactor = kLabelWidthFactor;
};

class ZvPluginLogoView_Prefs : public juce::Component
{
public:
    // Message thread: sized to the owner's page and configured for the owner's editor when it has one.
    explicit ZvPluginLogoView_Prefs(IZvPrefsPageOwner& owner);
    // Message thread: writes pending settings (the preferences edited here) to disk.
    ~ZvPluginLogoView_Prefs() override;

    // Message thread: shows the preference tree of `ui` (none for null) and lays the page out.
    void configureFor(IZvPlugInUI* ui);
    // Message thread: rows again from the preference tree, with the items' current values.
    void rebuildTree();

    juce::TreeView& getTreeView() { return treeView; }
    ZvActionTextButton& getResetButton() { return resetButton; }
    ContainerItem* getRootItem() const { return root.get(); }

private:
    IZvPrefsPageOwner& owner;
    IZvPlugInUI* plugInUI = nullptr;
    std::unique_ptr<ContainerItem> root;
    juce::TreeView treeView{ "prefs-tree" };
    ZvActionTextButton resetButton{ "Reset Prefs to Factory Default" };
    ZvPreferenceTree* preferences = nullptr;
};
