/*
 * Collects entries in a list and turns them into a juce::PopupMenu when it is shown or asked for.
 * Both add methods pass through append, which turns a pending separator request into an entry.
 * Sub-menus are held by pointer and read only during that conversion, so they can be filled after
 * being attached but must still exist then.
 */
#include "widgets/menus/ZvNativePopupMenu.h"

#include "widgets/base/ZvMenuPresenter.h"

void ZvNativePopupMenu::append(Item item)
{
    // A separator requested before the first item vanishes.
    if (pendingSeparator && !items.empty())
    {
        Item line;
        line.separator = true;
        line.enabled = false;
        items.push_back(line);
    }
    // Cleared even when no line was added, or a request made before the first item would surface
    // before the second. Repeated requests give one line, and one after the last item gives none.
    pendingSeparator = false;
    items.push_back(std::move(item));
}

void ZvNativePopupMenu::addItem(int id, const juce::String& text, bool enabled, bool ticked)
{
    Item item;
    item.id = id;
    item.text = text;
    item.enabled = enabled;
    item.ticked = ticked;
    append(std::move(item));
}

void ZvNativePopupMenu::addSubMenu(const juce::String& text, ZvNativePopupMenu* subMenu, bool enabled, bool ticked)
{
    Item item;
    item.id = -1;
    item.text = text;
    item.enabled = enabled;
    item.ticked = ticked;
    item.subMenu = subMenu;
    append(std::move(item));
}

void ZvNativePopupMenu::setLastItemDescription(const juce::String& help)
{
    if (!items.empty() && !items.back().separator)
        items.back().help = help;
}

// Recurses through the sub-menus, so a menu must not contain itself, directly or further down.
juce::PopupMenu ZvNativePopupMenu::toPopupMenu() const
{
    juce::PopupMenu menu;
    for (const auto& item : items)
    {
        // An entry with id -1 and a null pointer still becomes a sub-menu, an empty one.
        if (item.separator)
            menu.addSeparator();
        else if (item.subMenu != nullptr || item.id == -1)
            menu.addSubMenu(item.text, item.subMenu != nullptr ? item.subMenu->toPopupMenu() : juce::PopupMenu(),
                            item.enabled, juce::Image(), item.ticked);
        else
            menu.addItem(item.id, item.text, item.enabled, item.ticked);
    }
    return menu;
}

int ZvNativePopupMenu::initialItemFor(int id) const
{
    for (const auto& item : items)
        if (!item.separator && item.id == id && id != 0)
            return id;
    // With ids 5 and 6, a request for 9 gives 5. A sub-menu in first place has id -1, which is
    // raised to 0.
    return items.empty() || items.front().separator ? 0 : std::max(items.front().id, 0);
}

void ZvNativePopupMenu::showAtCursor(int id, std::function<void(int)> done) const
{
    ZvMenuPresenter::get().show(toPopupMenu(), owner, initialItemFor(id), std::move(done));
}
