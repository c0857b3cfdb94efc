#pragma once

// The popup menu shown through Cocoa: the item tree becomes NSMenu and NSMenuItem objects whose items all
// send handleItem: to one target of a class registered once at run time ("ZvPopupTargetPrivate_" and 16
// hexadecimal digits); the chosen item's tag is read back from the target. Objects cross this header as
// opaque pointers (NSMenu*, the target) so that C++ callers need no Objective-C.
//
// Threads: the main (message) thread only.

#include "mac/cocoa/ZvCocoaMenuItem.h"

#include <string>
#include <vector>

namespace ZvCocoaPopupMenu
{
// Main thread: the registered target class's name (registers it on the first call).
std::string targetClassName();
// Main thread: a new target (selectedItemId 0), released with releaseObject.
void* makeTarget();
// Main thread: the target's selectedItemId.
int selectedItemIdOf(void* target);
// Main thread: a new NSMenu "popup" for the items, every item but a separator sending handleItem: to target;
// automatic enabling off in every menu. Released with releaseObject.
void* buildNativeMenu(const std::vector<ZvCocoaMenuItem>& items, void* target);
void releaseObject(void* object);

struct Positioning
{
    void* item = nullptr; // an item of the top menu only, or none
    double x = 0.0;
    double y = 0.0;
};
// Main thread: where a menu opens for a requested id: with an id, 10 points left and up and the top-menu item
// of that id (none when the top menu has none); with 0, the mouse position and no item.
Positioning positioningFor(void* menu, int selectedId, double mouseX, double mouseY);
// Main thread: shows the menu at the mouse and returns the chosen id, 0 when none was chosen or when the
// toolkit cannot pop a menu up at a location.
int showAtCursor(const std::vector<ZvCocoaMenuItem>& items, int selectedId);
}
