#pragma once

// The preset browser: categories of one source on the left, the presets of the selected categories on the
// right, a search field, "Audition on select", Cancel and Apply. Shown in a call-out box that owns it. It acts
// on the plug-in only through its target and lists from the target's preset server.
//
// The target and its server may go while the browser is open (it is a desktop window; the view header
// replaces its preset manager when its plug-in changes): a target that is a component closes the browser
// when it is deleted, dismissPresetSelectors closes the browsers of a target, and every action first asks the
// target for its server again and closes the browser when it is another one. A dismissed browser calls
// nothing more on its target.
//
// Threads: message thread only.

#include "presets/IZvPresetTarget.h"
#include "editor/browser/ZvPresetModels.h"

#include "widgets/dialogs/ZvSearchTextEditor.h"
#include "widgets/dialogs/ZvSegmentedSelectorButton.h"
#include "widgets/style/ZvColorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZvPresetSelector : public juce::Component, public juce::KeyListener, public ZvColorSource
{
public:
    static constexpr int kFullWidth = 628;
    static constexpr int kFullHeight = 400;

    // Message thread: captures the target's state and lists its server; -1 for the full size (larger sizes
    // are capped to it).
    ZvPresetSelector(IZvPresetTarget* target, int width, int height);
    ~ZvPresetSelector() override;

    // Message thread: keeps the chosen preset (nothing while none is chosen) and closes the box.
    void apply();
    // Message thread: puts back the opening preset and state when an audition applied something; closes.
    void cancel();
    // Message thread: closes the box without touching the target again.
    void dismiss();
    bool isDismissed() const { return target == nullptr; }
    IZvPresetTarget* getTarget() const { return target; }

    // Message thread: called by the models.
    void categorySelectionChanged();
    void presetChosen();
    void presetsRebuilt();
    void setSource(int source);
    // Message thread: the server's list changed (every category number and index of before is gone): lists
    // again and selects the chosen preset (the opening one while none was chosen) by its id.
    void serverListChanged();

    juce::Colour GetBaseColor() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

    juce::ListBox& getCategoryList() { return categoryList; }
    juce::ListBox& getPresetList() { return presetList; }
    ZvSearchTextEditor& getSearchField() { return searchField; }
    ZvSegmentedSelectorButton& getSourceSelector() { return sourceSelector; }
    juce::ToggleButton& getAuditionToggle() { return auditionToggle; }
    juce::TextButton& getCancelButton() { return cancelButton; }
    juce::TextButton& getApplyButton() { return applyButton; }
    PresetCategoriesModel& getCategoriesModel() { return categoriesModel; }
    PresetsModel& getPresetsModel() { return presetsModel; }
    IParamServer* getServer() const { return server; }

private:
    // The search field hands Return, Escape and Control+"." on to the dialog.
    class FilterField : public ZvSearchTextEditor
    {
    public:
        bool keyPressed(const juce::KeyPress& key) override;
    };

    void layOut(int sourceCount);
    void layOutLists();
    void selectOpeningPreset();
    // Selects the category and row of the preset of an id locator (within the source), else "All" and no preset.
    void selectPresetById(const SettingLocator& locator, int source);
    void updateApplyButton();
    void filterChanged();
    // The target while it is alive and not dismissed; closes the browser and answers null when the target
    // went or answers another server than the one listed.
    IZvPresetTarget* liveTarget();
    void closeBox();

    IZvPresetTarget* target;
    juce::Component::SafePointer<juce::Component> targetComponent; // set when the target is a component
    bool targetIsComponent = false;
    std::unique_ptr<IPresetHolder> savedState;
    SettingLocator openingLocator;
    // The id of the preset the user chose (invalid while none).
    SettingLocator chosenLocator;
    juce::ListBox categoryList;
    juce::ListBox presetList;
    FilterField searchField;
    ZvSegmentedSelectorButton sourceSelector;
    PresetCategoriesModel categoriesModel;
    PresetsModel presetsModel;
    juce::ToggleButton auditionToggle{ "Audition on select" };
    juce::TextButton cancelButton{ "Cancel" };
    juce::TextButton applyButton{ "Apply" };
    IParamServer* server = nullptr;
    bool applied = false;
    bool hasSourceSelector = false;
};

// Message thread: shows a browser for `target` in a call-out box pointing at `area` (of `parent`, or of the
// screen without one), sized to the parent less 48 x 64 (at most 628 x 400). The box owns the browser and
// closes on a click outside it; a target that is a component closes it when it is deleted.
ZvPresetSelector& showPresetSelector(IZvPresetTarget* target, juce::Rectangle<int> area, juce::Component* parent);

// Message thread: closes every open browser of `target` without calling it again; for the target's
// destructor and when it replaces its preset server.
void dismissPresetSelectors(IZvPresetTarget* target);

// Message thread: every open browser of `target` lists its server again (serverListChanged).
void refreshPresetSelectors(IZvPresetTarget* target);
