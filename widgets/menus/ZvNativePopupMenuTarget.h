#pragma once

// The preset menu builder's target over a native popup menu: owns its menu and one sub-target (with its
// own menu) per sub-menu added.
//
// Threads: message thread only.

#include "widgets/menus/PresetPopupMenuBuilder.h"
#include "widgets/menus/ZvNativePopupMenu.h"

#include <memory>
#include <vector>

class ZvNativePopupMenuTarget : public PresetPopupMenuBuilder::PopupMenuTarget
{
public:
    // Message thread: takes the menu over.
    explicit ZvNativePopupMenuTarget(std::unique_ptr<ZvNativePopupMenu> menu);
    ~ZvNativePopupMenuTarget() override;

    void addItem(int id, const std::string& text, bool enabled, bool ticked) override;
    // Message thread: a new owner-less menu as a sub-menu entry (enabled, not ticked; the id is not used).
    PresetPopupMenuBuilder::PopupMenuTarget* addSubMenu(int id, const std::string& text) override;

    ZvNativePopupMenu& getMenu() { return *menu; }

private:
    std::unique_ptr<ZvNativePopupMenu> menu;
    std::vector<std::unique_ptr<ZvNativePopupMenuTarget>> subTargets;
};
