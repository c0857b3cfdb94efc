#pragma once

// A multistate button whose states are the items of a menu: a click (or, with press and hold, a right click
// or a hold of more than a second) opens the menu at the mouse with the selection under it; the wheel steps
// through the items without wrapping. The glossy face shows the selected label.
//
// Threads: message thread only.

#include "widgets/buttons/ZvTrackedMultistateButtonWidget.h"

#include <vector>

class ZvNativePopupMenu;

struct ZvPopupMenuItem
{
    juce::String label; // "-" is a separator in the click menu
    double value = 0.0;
    juce::String description;
};

class ZvPopupMenuWidget : public ZvTrackedMultistateButtonWidget
{
public:
    ZvPopupMenuWidget();
    ~ZvPopupMenuWidget() override;

    // Message thread: each form replaces the list, sets the state count to its size and repaints. Strings
    // get their positions as values; a count of -1 ends the array at its first null entry.
    void SetMenuItems(const std::vector<ZvPopupMenuItem>& items) override;
    void SetMenuItems(const juce::StringArray& labels) override;
    void SetMenuItems(const char* const* labels, int count) override;
    void AddItem(double value, const juce::String& label, const juce::String& description = {});
    const std::vector<ZvPopupMenuItem>& GetItems() const { return items; }
    int GetNumItems() const { return static_cast<int>(items.size()); }
    // Message thread: the selected item's value, 0 when the selection is out of range.
    double GetSelectedItemValue() override;
    // Message thread: selects the first item nearest to `value`; nothing on an empty list.
    void SelectNearestValue(double value, bool notify);
    // Message thread: the label, "UNKNOWN" out of range.
    virtual juce::String getItemText(int index) const;

    void SetPressAndHold(bool on) { pressAndHold = on; }
    bool GetPressAndHold() const { return pressAndHold; }
    // Message thread: whether the wheel steps the selection (on by default; off passes it to the parent).
    void SetUsesWheel(bool on) { usesWheel = on; }
    bool IsMenuShown() const { return menuShown; }

    // Message thread: fills `menu` with the items: ids i + 1, the selection ticked; `plain` leaves out
    // separators and descriptions (the press-and-hold menu).
    void fillMenu(ZvNativePopupMenu& menu, bool plain) const;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;

protected:
    // Message thread: offers the click to the host; false when it took it or the widget cannot open a menu.
    bool acceptsMenuClick(const juce::MouseEvent& e);
    void showMenu(bool plain);
    // Message thread: selects `position` with notification, then the state-changed handler.
    void choose(int position);
    void replaceItems(std::vector<ZvPopupMenuItem> newItems);
    void drawGlossyFace(juce::Graphics& g, float alpha);
    void drawSelectionFrame(juce::Graphics& g);
    // Message thread: the glossy slices, loaded once per widget.
    void loadGlossySlices();

    std::vector<ZvPopupMenuItem> items;
    bool pressAndHold = true;
    bool menuShown = false;

private:
    juce::Image glossyLeft, glossyMiddle, glossyRight;
    double lastWheelTime = 0.0;
    bool usesWheel = true;
    bool slicesLoaded = false;
    int stateBeforePress = 0;
};
