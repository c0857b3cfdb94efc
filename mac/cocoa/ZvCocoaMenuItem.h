#pragma once

// A popup menu's item tree in plain C++, as the Cocoa menu builder takes it (no toolkit types).
// Threads: the message thread.

#include <string>
#include <vector>

class ZvNativePopupMenu;

struct ZvCocoaMenuItem
{
    int id = 0;
    std::string text;
    std::string help;
    bool enabled = true;
    bool ticked = false;
    bool separator = false;
    std::vector<ZvCocoaMenuItem> subMenu; // empty when the item carries none
    bool hasSubMenu = false;

    // Message thread: the tree of a popup menu's items (sub-menus followed to any depth).
    static std::vector<ZvCocoaMenuItem> fromPopupMenu(const ZvNativePopupMenu& menu);
};
