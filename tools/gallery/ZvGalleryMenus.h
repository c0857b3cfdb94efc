#pragma once

// Open menus for gallery pages: the menu a widget asks to show, captured, and drawn as the toolkit draws its
// window.

#include "widgets/base/ZvMenuPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>

namespace zvgallery
{
// Keeps the menu a widget asks to show.
class CapturingPresenter : public ZvMenuPresenter
{
public:
    CapturingPresenter() { ZvMenuPresenter::set(this); }
    ~CapturingPresenter() override { ZvMenuPresenter::set(nullptr); }
    void show(const juce::PopupMenu& shown, juce::Component*, int initial, std::function<void(int)>) override
    {
        menu = shown;
        initialId = initial;
    }
    juce::PopupMenu menu;
    int initialId = 0;
};

inline juce::PopupMenu openMenuOf(juce::Component& widget, int& initialId)
{
    CapturingPresenter presenter;
    const juce::Point<float> at(4.0f, 4.0f);
    widget.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                      juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 1.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, &widget, &widget, juce::Time(), at, juce::Time(), 1, false));
    initialId = presenter.initialId;
    return presenter.menu;
}

// A menu drawn as the toolkit draws its window: background, then each item at its ideal size, the item
// placed under the mouse highlighted. Sub-menus open to the right when `openSubMenu` names one.
class OpenMenu : public juce::Component
{
public:
    OpenMenu(juce::PopupMenu m, int highlighted, juce::String openSubMenu = {})
        : menu(std::move(m)), highlightedId(highlighted), subMenuName(std::move(openSubMenu))
    {
        auto& lf = getLookAndFeel();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize(it.getItem().text, it.getItem().isSeparator, 22, w, h);
            width = std::max(width, w + 20);
            height += h;
        }
        height += 8;
    }
    int width = 60;
    int height = 0;
    void paint(juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        {
            juce::Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(0, 0, width, height);
            lf.drawPopupMenuBackground(g, width, height);
        }
        int y = 4;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize(item.text, item.isSeparator, 22, w, h);
            const bool open = item.subMenu != nullptr && item.text == subMenuName;
            lf.drawPopupMenuItem(g, {0, y, width, h}, item.isSeparator, item.isEnabled,
                                 open || (highlightedId != 0 && item.itemID == highlightedId), item.isTicked,
                                 item.subMenu != nullptr, item.text, {}, nullptr, nullptr);
            if (open)
            {
                OpenMenu sub(*item.subMenu, 0);
                juce::Graphics::ScopedSaveState state(g);
                g.setOrigin(width - 4, y - 4);
                sub.setSize(sub.width, sub.height);
                sub.paint(g);
            }
            y += h;
        }
    }

private:
    juce::PopupMenu menu;
    int highlightedId;
    juce::String subMenuName;
};

} // namespace zvgallery
