/*
 * Fills a toolkit popup menu and converts it into the item list that the Cocoa tests work on.
 */
#include "tests/mac/cocoa/CocoaTestMenus.h"

#include "widgets/menus/ZvNativePopupMenu.h"

std::vector<ZvCocoaMenuItem> sampleMenuItems()
{
    ZvNativePopupMenu sub;
    sub.addItem(21, "Deep", true, true);
    sub.addItem(22, "Off", false);
    ZvNativePopupMenu menu;
    menu.addSeparator(); // before the first item: none
    menu.addItem(1, "One", true, true);
    menu.setLastItemDescription("the first");
    menu.addSeparator();
    menu.addItem(2, "Two", false);
    // The sub-menu is passed by address; declared first, it outlives `menu`.
    menu.addSubMenu("More", &sub);
    return ZvCocoaMenuItem::fromPopupMenu(menu);
}
