#pragma once

// The widget selection of a table-built editor: a lasso over the editor's selectable widgets.
//
// Threads: message thread only.

#include "widgets/base/ZvSelectable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZvSelectableLassoSource : public juce::LassoSource<ZvSelectable*>, public juce::ChangeListener
{
public:
    // `owner` is the editor whose descendants are selected; `changed` runs after each selection change.
    ZvSelectableLassoSource(juce::Component& owner, std::function<void()> changed);
    ~ZvSelectableLassoSource() override;

    void findLassoItemsInArea(juce::Array<ZvSelectable*>& items, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<ZvSelectable*>& getLassoSelection() override { return selection; }
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

    // Message thread: every selectable descendant that is selectable.
    std::vector<ZvSelectable*> findSelectables();

private:
    juce::Component& owner;
    std::function<void()> changed;
    juce::SelectedItemSet<ZvSelectable*> selection;
};
