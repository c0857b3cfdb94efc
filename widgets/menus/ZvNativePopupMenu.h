#pragma once

// A popup menu collected item by item and shown at the mouse through the menu presenter: ids, ticks,
// enabled states, separators, descriptions and sub-menus. Separators are only placed between two items.
// The result arrives in a callback (0 when dismissed); the menu object may go away once showAtCursor returns.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class ZvNativePopupMenu
{
public:
    struct Item
    {
        int id = 0; // -1 for a sub-menu entry
        juce::String text;
        juce::String help;
        bool enabled = true;
        bool ticked = false;
        bool separator = false;
        ZvNativePopupMenu* subMenu = nullptr; // not owned
    };

    // Message thread: an empty menu hosted by `owner` (may be null).
    explicit ZvNativePopupMenu(juce::Component* owner = nullptr) : owner(owner) {}

    // Message thread: appends an item, after a separator when one is pending.
    void addItem(int id, const juce::String& text, bool enabled = true, bool ticked = false);
    // Message thread: appends a sub-menu entry (id -1); `subMenu` stays its creator's.
    void addSubMenu(const juce::String& text, ZvNativePopupMenu* subMenu, bool enabled = true, bool ticked = false);
    // Message thread: asks for a separator before the next item.
    void addSeparator() { pendingSeparator = true; }
    // Message thread: the description of the last item; does nothing on an empty list or after a separator.
    void setLastItemDescription(const juce::String& help);

    // Message thread: shows the menu at the mouse with the item `id` (else the first item) under it; `done`
    // gets the chosen id, 0 when dismissed, and is not called when the owner went away meanwhile.
    void showAtCursor(int id, std::function<void(int)> done) const;

    // Message thread: the toolkit menu built from the item tree.
    juce::PopupMenu toPopupMenu() const;
    // Message thread: the id placed under the mouse for a requested id (0 when the menu has no item).
    int initialItemFor(int id) const;

    const std::vector<Item>& getItems() const { return items; }
    juce::Component* getOwner() const { return owner; }

private:
    void append(Item item);

    std::vector<Item> items;
    bool pendingSeparator = false;
    juce::Component* owner;
};
