/*
 * Copies the toolkit's menu items recursively into self-contained values, in their original order,
 * so the result holds no pointers into the source menu.
 */
#include "mac/cocoa/ZvCocoaMenuItem.h"

#include "widgets/menus/ZvNativePopupMenu.h"

std::vector<ZvCocoaMenuItem> ZvCocoaMenuItem::fromPopupMenu(const ZvNativePopupMenu& menu)
{
    std::vector<ZvCocoaMenuItem> items;
    for (const auto& item : menu.getItems())
    {
        ZvCocoaMenuItem copy;
        copy.id = item.id;
        copy.text = item.text.toStdString();
        copy.help = item.help.toStdString();
        copy.enabled = item.enabled;
        copy.ticked = item.ticked;
        copy.separator = item.separator;
        if (item.subMenu != nullptr)
        {
            // Set separately because a sub-menu without items also yields an empty vector.
            copy.hasSubMenu = true;
            copy.subMenu = fromPopupMenu(*item.subMenu);
        }
        items.push_back(std::move(copy));
    }
    return items;
}
