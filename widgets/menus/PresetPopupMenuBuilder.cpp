/*
 * Walks the manager's preset trees depth first and copies them into a menu, after a rescan so the
 * list positions used as ids are fresh.
 */
#include "widgets/menus/PresetPopupMenuBuilder.h"

#include "presets/ZvGenericPresetManager.h"

void PresetPopupMenuBuilder::addEntry(ZvPresetItem& item, PopupMenuTarget& target)
{
    if (!item.isFolder())
    {
        target.addItem(item.getListPosition() + 1, item.getName(), true, false);
        return;
    }
    auto* sub = target.addSubMenu(-1, item.getName());
    // A target that returns no sub-menu drops this folder with everything below it.
    if (sub == nullptr)
        return;
    const int count = item.getNumChildren();
    for (int i = 0; i < count; ++i)
        if (auto* child = item.getChild(i))
            addEntry(*child, *sub);
}

void PresetPopupMenuBuilder::buildPresetMenu(ZvGenericPresetManager& manager, PopupMenuTarget& target)
{
    manager.rescan();
    for (int which = 0; which < 2; ++which)
        if (auto* root = manager.getRootFolder(which))
            addEntry(*root, target);
}
