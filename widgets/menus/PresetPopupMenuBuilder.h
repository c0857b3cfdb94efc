#pragma once

// Turns both preset trees of a manager into a nested menu: every root and folder a sub-menu, every preset an
// item whose id is its position in the manager's sorted list + 1. The menu is any PopupMenuTarget.
//
// Threads: message thread only.

#include <string>

class ZvGenericPresetManager;
class ZvPresetItem;

class PresetPopupMenuBuilder
{
public:
    class PopupMenuTarget
    {
    public:
        virtual ~PopupMenuTarget() = default;
        // Message thread: appends an item.
        virtual void addItem(int id, const std::string& text, bool enabled, bool ticked) = 0;
        // Message thread: appends a sub-menu entry; the returned target fills it and belongs to this one.
        virtual PopupMenuTarget* addSubMenu(int id, const std::string& text) = 0;
    };

    // Message thread: rescans the manager, then fills `target` with the Factory and User roots.
    static void buildPresetMenu(ZvGenericPresetManager& manager, PopupMenuTarget& target);

private:
    static void addEntry(ZvPresetItem& item, PopupMenuTarget& target);
};
