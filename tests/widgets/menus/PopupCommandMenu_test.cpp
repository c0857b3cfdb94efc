/*
 * Follows a command menu from its list of commands to the popup and from the chosen entry to the
 * code that runs. Each command has fixed texts plus optional callables that can replace them or
 * decide its state. A choice goes first to the command's own callable and then, unless that
 * reports it as handled, to a JUCE command manager with a recording target. The last test covers a
 * preset label, its click handler and its modified look.
 */
#include "tests/widgets/menus/MenuTree.h"

#include "widgets/menus/ZvCurrentPresetReadout.h"
#include "widgets/menus/ZvPopupCommandMenu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zvwidgettest;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{
ZvPopupCommand command(int commandId, const char* text, const char* help)
{
    ZvPopupCommand c;
    c.commandId = commandId;
    c.text = text;
    c.help = help;
    return c;
}

// A command target that records the command ids it runs.
class RecordingTarget : public juce::ApplicationCommandTarget
{
public:
    std::vector<int> invoked;
    // Null ends the chain of targets here, so the manager has nowhere else to look for a command.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { ids.addArray({100, 200, 300}); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("command " + juce::String(id), {}, {}, 0);
    }
    bool perform(const InvocationInfo& info) override
    {
        invoked.push_back(info.commandID);
        return true;
    }
};

struct CommandMenu
{
    // The order of these members matters on destruction, which runs backwards: the menu goes
    // before the manager it points to, and the manager before its target.
    RecordingTarget target;
    juce::ApplicationCommandManager manager;
    TreeMenuPresenter presenter;
    ZvPopupCommandMenu menu;
    std::vector<std::string> handled;
    bool undoable = false;

    CommandMenu()
    {
        // The manager must know the commands before one is chosen, as it looks up an id among
        // those registered.
        manager.registerAllCommandsForTarget(&target);
        manager.setFirstCommandTarget(&target);
        menu.setCommandManager(&manager);
        ZvPopupCommand save = command(100, "Save", "saves the preset");
        save.onInvoke = [this](ZvPopupCommandMenu&, const ZvPopupCommand&, int id) {
            handled.push_back("save " + std::to_string(id));
            return false; // not handled: the manager still runs it
        };
        // The text "-" makes this a separator; its help text and id 0 play no part in the tree.
        ZvPopupCommand separator = command(0, "-", "a separator's help");
        ZvPopupCommand undo = command(200, "Undo", "");
        // Reads the flag through the fixture, so a later change of undoable shows the next time
        // the menu opens.
        undo.isEnabled = [this](ZvPopupCommandMenu&, const ZvPopupCommand&, int) { return undoable; };
        undo.getText = [](ZvPopupCommandMenu&, const ZvPopupCommand&, int id) { return juce::String("Undo ") + juce::String(id); };
        ZvPopupCommand snap = command(300, "Snap", "old help");
        snap.isTicked = [](ZvPopupCommandMenu&, const ZvPopupCommand&, int) { return true; };
        snap.getHelp = [](ZvPopupCommandMenu&, const ZvPopupCommand&, int) { return juce::String(); };
        snap.onInvoke = [this](ZvPopupCommandMenu&, const ZvPopupCommand&, int) {
            handled.push_back("snap");
            return true;
        };
        menu.setCommands({save, separator, undo, snap});
        menu.setBounds(0, 0, 20, 20);
    }
    void click(int answer)
    {
        // The answer must be set first, because the press itself opens the menu and handles the
        // choice before it returns. 0 stands for a dismissed menu.
        presenter.answer = answer;
        menu.mouseDown(mouseAt(menu, {5, 5}));
    }
};
} // namespace

TEST(ZvPopupCommandMenu, MenuTreeFromTheCommandsAndTheirCallables)
{
    CommandMenu m;
    m.click(0);
    // Entry ids are positions counted from 1, not command ids. The separator uses up 2, so Undo is
    // 3 and Snap is 4, while the callables still receive the command id, as "Undo 200" shows.
    EXPECT_THAT(m.presenter.tree, ElementsAre("1 Save", "-", "3 Undo 200 [disabled]", "4 Snap [ticked]"));
    EXPECT_EQ(m.presenter.lastInitialId, 1);
    EXPECT_THAT(m.handled, IsEmpty());
    EXPECT_THAT(m.target.invoked, IsEmpty());

    m.undoable = true;
    m.click(0);
    EXPECT_THAT(m.presenter.tree[2], "3 Undo 200");

    ZvPopupCommandMenu empty;
    // A menu without commands must not reach the presenter at all, so the count is compared with
    // the one before the press.
    const int shown = m.presenter.shown;
    empty.mouseDown(mouseAt(empty, {1, 1}));
    EXPECT_EQ(m.presenter.shown, shown);
}

TEST(ZvPopupCommandMenu, ChosenCommandsRunTheirCallableOrTheManager)
{
    CommandMenu m;
    m.click(1); // onInvoke answers false: the manager runs it too
    // The scripted presenter gives its answer even for an entry shown greyed, as Undo is here;
    // this checks where a choice is sent, not whether it could be clicked.
    m.click(3); // no onInvoke: the manager
    m.click(4); // onInvoke answers true: handled
    EXPECT_THAT(m.handled, ElementsAre("save 100", "snap"));
    EXPECT_THAT(m.target.invoked, ElementsAre(100, 200));
}

TEST(ZvCurrentPresetReadout, ModifiedAndClickHandler)
{
    struct Light : juce::Component, ZvColorSource
    {
        juce::Colour GetBaseColor() override { return juce::Colours::white; }
    } light;
    ZvCurrentPresetReadout readout;
    light.addAndMakeVisible(readout);
    readout.setName("Deep Bass");
    int clicks = 0;
    readout.SetMouseDownHandler([&](const juce::MouseEvent&) { ++clicks; });
    readout.mouseDown(mouseAt(readout, {1, 1}));
    readout.setEnabled(false);
    readout.mouseDown(mouseAt(readout, {1, 1}));
    readout.setEnabled(true);
    readout.SetMouseDownHandler({});
    readout.mouseDown(mouseAt(readout, {1, 1}));
    // Just the first press counts: the second meets a disabled label, and the third finds an empty
    // handler, which must not be called.
    EXPECT_EQ(clicks, 1);

    readout.setBounds(0, 0, 120, 20);
    const auto plain = paintToImage(readout, 1.0f, juce::Colours::white);
    readout.SetModified(true);
    EXPECT_TRUE(readout.IsModified());
    const auto italic = paintToImage(readout, 1.0f, juce::Colours::white);
    // The name stays the same, so a differing pixel comes from the modified state. One is enough,
    // and both loops stop there.
    bool differs = false;
    for (int y = 0; y < 20 && !differs; ++y)
        for (int x = 0; x < 120 && !differs; ++x)
            differs = plain.getPixelAt(x, y) != italic.getPixelAt(x, y);
    EXPECT_TRUE(differs);
}
