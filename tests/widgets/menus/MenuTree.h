#pragma once

// The item tree of a toolkit menu as lines ("id text [ticked] [disabled]", "-" for separators, "> text" for
// a sub-menu entry, its items indented by two spaces), and a scripted presenter that keeps the tree.

#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/menus/ZvNativePopupMenu.h"

#include <string>
#include <vector>

namespace zvwidgettest
{
inline void appendMenuTree(const juce::PopupMenu& menu, std::vector<std::string>& out, const std::string& indent = {})
{
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            out.push_back(indent + "-");
            continue;
        }
        std::string line = indent + (item.subMenu != nullptr ? "> " : std::to_string(item.itemID) + " ") +
                           item.text.toStdString();
        if (item.isTicked)
            line += " [ticked]";
        if (!item.isEnabled)
            line += " [disabled]";
        out.push_back(line);
        if (item.subMenu != nullptr)
            appendMenuTree(*item.subMenu, out, indent + "  ");
    }
}

inline std::vector<std::string> menuTree(const juce::PopupMenu& menu)
{
    std::vector<std::string> out;
    appendMenuTree(menu, out);
    return out;
}

// The top level of a native menu: "id text (help)" or "-".
inline std::vector<std::string> nativeMenuLines(const ZvNativePopupMenu& menu)
{
    std::vector<std::string> out;
    for (const auto& item : menu.getItems())
        out.push_back(item.separator ? "-" : std::to_string(item.id) + " " + item.text.toStdString() +
                                                 (item.help.isEmpty() ? "" : " (" + item.help.toStdString() + ")"));
    return out;
}

class TreeMenuPresenter : public ScriptedMenuPresenter
{
public:
    void show(const juce::PopupMenu& menu, juce::Component* owner, int initialId, std::function<void(int)> done) override
    {
        tree = menuTree(menu);
        lastOwner = owner;
        ScriptedMenuPresenter::show(menu, owner, initialId, std::move(done));
    }
    std::vector<std::string> tree;
    juce::Component* lastOwner = nullptr;
};
} // namespace zvwidgettest
