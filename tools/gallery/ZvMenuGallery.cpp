// The menu widgets closed in their states, and their menus opened as the look and feel draws them, into
// menus@<scale>x.png.

#include "tools/gallery/ZvGalleryMenus.h"
#include "tools/gallery/ZvGallerySheet.h"

#include "widgets/base/ZvMenuPresenter.h"
#include "widgets/buttons/ZvPaneButtons.h"
#include "widgets/menus/ZvCurrentPresetReadout.h"
#include "widgets/menus/ZvEqFilterTypeSelectorWidget.h"
#include "widgets/menus/ZvFlatMenuGridWidget.h"
#include "widgets/menus/ZvFlatPopupMenuWidget.h"
#include "widgets/menus/ZvNativePopupMenu.h"
#include "widgets/menus/ZvPopupCommandMenu.h"

namespace
{
using zvgallery::Sheet;
using zvgallery::OpenMenu;
using zvgallery::openMenuOf;

// Position and number drift apart after the separator: the "-" row takes position 3 with number 0,
// so "RIAA" stands at position 7 but carries 6.
std::vector<ZvPopupMenuItem> shapes()
{
    return {{"Bell", 0, "a peak or a dip"}, {"Low shelf", 1, {}},  {"High shelf", 2, {}}, {"-", 0, {}},
            {"Low-pass", 3, {}},           {"High-pass", 4, {}}, {"Band-pass", 5, {}},  {"RIAA", 6, {}}};
}

// Fills in the id and the text; a caller that wants a greyed or ticked row sets isEnabled or
// isTicked on the returned copy.
ZvPopupCommand command(int commandId, const char* text)
{
    ZvPopupCommand c;
    c.commandId = commandId;
    c.text = text;
    return c;
}
} // namespace

// Builds one sheet from top to bottom, closed widgets first and opened menus last, then returns
// what write() reports. The sheet takes over each widget through its unique_ptr, and the returned
// reference is used to set the widget's state before the picture is drawn.
bool menuGallery(const juce::File& out, float scale)
{
    Sheet sheet(760, 530);
    // Glossy menus: enabled, disabled, selected, a selection beyond a shorter list.
    struct Glossy { const char* caption; int state; bool enabled, selected; };
    int x = 10;
    for (const auto& s : {Glossy{"glossy", 2, true, false}, Glossy{"disabled", 2, false, false},
                          Glossy{"selected", 0, true, true}, Glossy{"out of range", 9, true, false}})
    {
        auto& w = sheet.add(std::make_unique<ZvPopupMenuWidget>(), {x, 10, 96, 24}, s.caption);
        w.SetMenuItems(juce::StringArray{"Off", "Slow", "Medium", "Fast"});
        w.SetValue(s.state, 0, false);
        // The "out of range" case, with state 9, is the one that comes here. The list grows to ten
        // entries so that 9 is a real position ("Huge"), the value is set, and then the list
        // shrinks to two under it.
        if (s.state >= 4)
        {
            w.SetMenuItems(juce::StringArray{"Off", "Slow", "Medium", "Fast", "", "", "", "", "", "Huge"});
            w.SetValue(9, 0, false);
            w.SetMenuItems(juce::StringArray{"Off", "Slow"});
        }
        w.setEnabled(s.enabled);
        w.SetSelected(s.selected);
        x += 110;
    }
    // The filter-type selector at every icon and at "RIAA".
    x = 10;
    for (int i = 0; i < 7; ++i)
    {
        auto& w = sheet.add(std::make_unique<ZvEqFilterTypeSelectorWidget>(), {x, 56, 96, 40},
                            i < 6 ? "shape " + juce::String(i) : juce::String("beyond icons"));
        w.SetMenuItems(shapes());
        w.SetValue(i == 6 ? 7 : i, 0, false);
        x += 106;
    }
    // Flat menus: plain, with the arrow on hover, always with the arrow, on a pill, disabled on a pill.
    struct Flat { const char* caption; int state; bool hover, arrow, pill, enabled; int align; };
    x = 10;
    for (const auto& s : {Flat{"flat", 1, false, false, false, true, 0}, Flat{"hovered", 1, true, false, false, true, 0},
                          Flat{"arrow, centred", 2, false, true, false, true, 1},
                          Flat{"pill", 1, false, true, true, true, 0}, Flat{"pill, first", 0, false, true, true, true, 0},
                          Flat{"pill, disabled", 1, false, true, true, false, 0}})
    {
        auto& w = sheet.add(std::make_unique<ZvFlatPopupMenuWidget>("Q: "), {x, 122, 110, 20}, s.caption);
        w.SetMenuItems(juce::StringArray{"Low", "Mid", "High"});
        w.SetValue(s.state, 0, false);
        w.SetFlatStyleFlag(s.arrow);
        w.SetPillBackground(s.pill);
        w.SetHorizontalAlignment(s.align);
        w.setEnabled(s.enabled);
        if (s.pill)
            w.SetTextColor(juce::Colour(0xff20262c)); // the pill is light; the panel's text colour is not
        // No pointer moves over an off-screen sheet, so the hover look is brought out by calling
        // the handler directly with a made-up event at (4, 4), inside the 110 by 20 box.
        if (s.hover)
            w.mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {4, 4}, {}, 1.0f, 0, 0, 0, 0,
                                          &w, &w, juce::Time(), {4, 4}, juce::Time(), 0, false));
        x += 122;
    }
    // Grid, pane buttons, the command menu icon and the preset readout.
    auto& grid = sheet.add(std::make_unique<ZvFlatMenuGridWidget>(), {10, 166, 80, 96}, "grid");
    grid.SetMenuItems(juce::StringArray{"1/4", "1/8", "1/16", "1/32"});
    grid.SetValue(1, 0, false);
    // x runs on through the three loops below, since each steps it in its header: from 110 it
    // reaches 222 after 2 buttons, 390 after 3 more and 558 after the last 3, which puts the
    // command icon at 568.
    x = 110;
    for (int state = 0; state < 2; ++state, x += 56)
        sheet.add(std::make_unique<Zv2PaneButton>(), {x, 166, 24, 24}, "2 pane " + juce::String(state))
            .SetValue(state, 0, false);
    for (int state = 0; state < 3; ++state, x += 56)
        sheet.add(std::make_unique<Zv3PaneButton_SML>(), {x, 166, 24, 24}, "SML " + juce::String(state))
            .SetValue(state, 0, false);
    for (int state = 0; state < 3; ++state, x += 56)
        sheet.add(std::make_unique<Zv3PaneButton>(), {x, 166, 24, 24}, "3 pane " + juce::String(state))
            .SetValue(state, 0, false);
    auto& commands = sheet.add(std::make_unique<ZvPopupCommandMenu>(), {x + 10, 168, 20, 20}, "commands");
    sheet.add(std::make_unique<ZvCurrentPresetReadout>(), {110, 222, 150, 20}, "preset").setName("Deep Growl");
    auto& modified = sheet.add(std::make_unique<ZvCurrentPresetReadout>(), {280, 222, 150, 20}, "modified");
    modified.setName("Deep Growl");
    modified.SetModified(true);

    // Opened menus: a glossy menu with a separator, the command menu, a preset menu with a sub-menu open.
    auto& source = sheet.add(std::make_unique<ZvPopupMenuWidget>(), {10, 290, 96, 24}, "opened");
    source.SetMenuItems(shapes());
    source.SetValue(2, 0, false);
    int initial = 0;
    // make_unique takes initial by reference and reads it after openMenuOf has returned, so a
    // value that call stores there reaches OpenMenu.
    auto openedMenu = std::make_unique<OpenMenu>(openMenuOf(source, initial), initial);
    // The size is read before the move on the next line, which leaves openedMenu null.
    const juce::Rectangle<int> openedArea(10, 334, openedMenu->width, openedMenu->height);
    sheet.add(std::move(openedMenu), openedArea, "its menu");

    ZvPopupCommand save = command(1, "Save preset");
    ZvPopupCommand line = command(0, "-");
    ZvPopupCommand undo = command(2, "Undo");
    undo.isEnabled = [](ZvPopupCommandMenu&, const ZvPopupCommand&, int) { return false; };
    ZvPopupCommand tips = command(3, "Show tips");
    tips.isTicked = [](ZvPopupCommandMenu&, const ZvPopupCommand&, int) { return true; };
    // The braces copy the four commands, so isEnabled and isTicked have to be in place before this
    // call, and this call has to come before openMenuOf builds the menu from them.
    commands.setCommands({save, line, undo, tips});
    auto commandMenu = std::make_unique<OpenMenu>(openMenuOf(commands, initial), 0);
    const juce::Rectangle<int> commandArea(200, 290, commandMenu->width, commandMenu->height);
    sheet.add(std::move(commandMenu), commandArea, "command menu");

    // The sub-menus are handed over by address, so they are locals that live until after write().
    // Each is filled before it is attached, and the ids 1 to 5 are unique across the whole tree.
    ZvNativePopupMenu bass, user, factory, top;
    bass.addItem(3, "Growl");
    bass.addItem(4, "Wobble", true, true);
    user.addSubMenu("Bass", &bass);
    user.addItem(5, "Zed");
    factory.addItem(1, "Init");
    factory.addItem(2, "Warm");
    top.addSubMenu("Factory Presets", &factory);
    top.addSubMenu("User Presets", &user);
    // The third argument has to match the text given to addSubMenu, as it names the entry whose
    // sub-menu is shown open.
    auto presets = std::make_unique<OpenMenu>(top.toPopupMenu(), 0, "User Presets");
    // The area is 200 wider and 60 taller than the menu itself, room for the open sub-menu. From x
    // 380 on a sheet 760 wide, the menu may be up to 180 wide before its area passes the edge.
    const juce::Rectangle<int> presetArea(380, 290, presets->width + 200, presets->height + 60);
    sheet.add(std::move(presets), presetArea, "preset menu");
    return sheet.write(zvgallery::pageFile(out, "menus", scale), scale);
}
