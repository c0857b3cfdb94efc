#pragma once

// The segmented button row of the preset browser: text buttons in one radio group, overlapping by 2 pixels
// with connected edges. A user's click on another segment selects it and tells the listener and handler;
// a right click goes to the right-click listener or handler instead. Selecting by code tells nobody.
//
// Threads: message thread only.

#include "widgets/base/ZvGenericParameterTargetHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class ZvSegmentedSelectorButton;

class ZvTextButton : public juce::TextButton, public ZvGenericParameterTargetHolder
{
public:
    ZvTextButton(ZvSegmentedSelectorButton* owner, const juce::String& text);

    // Message thread: the target handed to the segment (not owned; may be null).
    void setParameterTarget(ZvGenericParameterTarget* newTarget) { target = newTarget; }
    std::vector<ZvGenericParameterTarget*> getParameterTargets() override;
    // Message thread: a right press goes to the owner's right-click route; others press the button.
    void mouseDown(const juce::MouseEvent& event) override;

private:
    ZvSegmentedSelectorButton* owner;
    ZvGenericParameterTarget* target = nullptr;
};

class ZvSegmentedSelectorButton : public juce::Component,
                                  public juce::Button::Listener,
                                  public ZvGenericParameterTargetHolder
{
public:
    struct SelectionListener
    {
        virtual ~SelectionListener() = default;
        virtual void segmentSelected(ZvSegmentedSelectorButton* selector, int index) = 0;
    };
    struct RightClickListener
    {
        virtual ~RightClickListener() = default;
        virtual void segmentRightClicked(ZvSegmentedSelectorButton* selector, int index,
                                         const juce::MouseEvent& event) = 0;
    };

    ZvSegmentedSelectorButton();
    ~ZvSegmentedSelectorButton() override;

    // Message thread: appends a segment; lays out again when `relayout`. Returns its index.
    int addSegment(const juce::String& text, bool relayout);
    void setSelectionHandler(std::function<void(int)> handler) { onSelectionChanged = std::move(handler); }
    void setRightClickHandler(std::function<void(int, const juce::MouseEvent&)> handler)
    {
        onRightClick = std::move(handler);
    }
    void setSelectionListener(SelectionListener* listener) { selectionListener = listener; }
    void setRightClickListener(RightClickListener* listener) { rightClickListener = listener; }
    // Message thread: selects the segment (clamped) without telling anybody; ignored without segments.
    void setSelectedIndex(int index);
    int getSelectedIndex() const { return selectedIndex; }
    // Message thread: per-segment targets, handed out by position at the next layout (not owned).
    void setSegmentTargets(std::vector<ZvGenericParameterTarget*> targets);
    // Message thread: the target of the selected segment, or an empty list.
    std::vector<ZvGenericParameterTarget*> getParameterTargets() override;

    int getNumSegments() const { return static_cast<int>(segments.size()); }
    ZvTextButton* getSegment(int index);

    void buttonClicked(juce::Button* button) override;
    void resized() override;

private:
    friend class ZvTextButton;
    void rightClicked(ZvTextButton* segment, const juce::MouseEvent& event);
    int indexOf(const juce::Button* button) const;

    int selectedIndex = 0;
    SelectionListener* selectionListener = nullptr;
    RightClickListener* rightClickListener = nullptr;
    std::vector<std::unique_ptr<ZvTextButton>> segments;
    std::function<void(int)> onSelectionChanged;
    std::function<void(int, const juce::MouseEvent&)> onRightClick;
    std::vector<ZvGenericParameterTarget*> segmentTargets;
};
