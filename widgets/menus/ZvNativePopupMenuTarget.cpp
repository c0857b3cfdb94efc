/*
 * Adapts the preset menu builder's target interface to ZvNativePopupMenu, converting UTF-8 text
 * and giving each sub-menu a target of its own.
 */
#include "widgets/menus/ZvNativePopupMenuTarget.h"

ZvNativePopupMenuTarget::ZvNativePopupMenuTarget(std::unique_ptr<ZvNativePopupMenu> m)
    : menu(m != nullptr ? std::move(m) : std::make_unique<ZvNativePopupMenu>())
{
}

ZvNativePopupMenuTarget::~ZvNativePopupMenuTarget() = default;

void ZvNativePopupMenuTarget::addItem(int id, const std::string& text, bool enabled, bool ticked)
{
    menu->addItem(id, juce::String::fromUTF8(text.c_str()), enabled, ticked);
}

PresetPopupMenuBuilder::PopupMenuTarget* ZvNativePopupMenuTarget::addSubMenu(int, const std::string& text)
{
    // Held by unique_ptr so that the returned pointer and the menu address stored in the entry
    // survive growth of the vector; both last as long as this target.
    subTargets.push_back(std::make_unique<ZvNativePopupMenuTarget>(std::make_unique<ZvNativePopupMenu>()));
    auto* sub = subTargets.back().get();
    menu->addSubMenu(juce::String::fromUTF8(text.c_str()), &sub->getMenu(), true, false);
    return sub;
}
