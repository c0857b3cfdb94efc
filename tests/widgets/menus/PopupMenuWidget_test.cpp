/*
 * Exercises a popup menu widget that is also a stepping button: a short left click moves to the
 * next item, while a right click or a long hold opens the item list. Choices, steps and wheel
 * moves are followed to a recording controller as item indices, with the begin and end calls of
 * the gesture around them. A scripted presenter stands in for the visible menu, and times are
 * supplied by hand, so holds and wheel windows can be tested to the millisecond. The flat variant
 * at the end opens its menu on the press and adds a title and sizing.
 */
#include "tests/widgets/menus/MenuTree.h"

#include "widgets/menus/ZvFlatPopupMenuWidget.h"
#include "widgets/menus/ZvNativePopupMenu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zvwidgettest;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{
constexpr auto kMenu = fourCC("menu");
const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);

// A widget bound to a recording controller, with three items and a separator.
struct BoundMenu
{
    RecordingController controller;
    ManualClock clock;
    ZvPopupMenuWidget widget;
    TreeMenuPresenter presenter;
    std::vector<bool> stateChanges;

    BoundMenu()
    {
        widget.SetParameterController(&controller);
        widget.SetParameterID(0, kMenu);
        // The separator has an index of its own: Low is state 0, "-" is 1, Mid is 2 and High is 3.
        // Menu ids are one higher, which leaves 0 free for a dismissed menu.
        widget.SetMenuItems(std::vector<ZvPopupMenuItem>{{"Low", 10.0, "the low one"}, {"-", 0.0, "stray"},
                                                         {"Mid", 20.0, {}}, {"High", 30.0, "top"}});
        widget.setBounds(0, 0, 80, 24);
        widget.SetStateChangedHandler([this](ZvTrackedMultistateButtonWidget*, bool c) { stateChanges.push_back(c); });
        // Drops whatever the set-up recorded, so that the tests see just the calls they cause.
        controller.calls.clear();
    }
};

std::vector<std::string> nativeItems(const ZvPopupMenuWidget& widget, bool plain)
{
    ZvNativePopupMenu menu;
    // The plain form turns "-" into an ordinary entry and leaves the descriptions out.
    widget.fillMenu(menu, plain);
    return nativeMenuLines(menu);
}
} // namespace

TEST(ZvPopupMenuWidget, ItemListForms)
{
    ZvPopupMenuWidget widget;
    const char* terminated[] = {"a", "b", "c", nullptr};
    // A count of -1 reads up to the null pointer, so that form needs a terminated array. A count
    // of 2 stops earlier, and a null array gives an empty list whatever the count.
    widget.SetMenuItems(terminated, -1);
    EXPECT_EQ(widget.GetNumItems(), 3);
    EXPECT_EQ(widget.GetStateCount(), 3);
    widget.SetMenuItems(terminated, 2);
    EXPECT_EQ(widget.GetNumItems(), 2);
    widget.SetMenuItems(nullptr, 5);
    EXPECT_EQ(widget.GetNumItems(), 0);
    widget.SetMenuItems(juce::StringArray{"x", "y", "z"});
    widget.SetValue(2, 0, false);
    // Items made from bare strings take their index as value, so "z" has 2.0; AddItem supplies its
    // own value instead.
    EXPECT_EQ(widget.GetSelectedItemValue(), 2.0);
    widget.AddItem(7.5, "w", "help");
    EXPECT_EQ(widget.GetItems().back().description, "help");
    EXPECT_EQ(widget.GetStateCount(), 4);

    // A shorter list keeps the selection: it reads "UNKNOWN" and 0 until a new value is set.
    widget.SetValue(3, 0, false);
    widget.SetMenuItems(juce::StringArray{"only", "two"});
    EXPECT_EQ(widget.getItemText(widget.GetState()), "UNKNOWN");
    EXPECT_EQ(widget.GetSelectedItemValue(), 0.0);
}

TEST(ZvPopupMenuWidget, SelectNearestValuePrefersTheEarlierItemOnTies)
{
    ZvPopupMenuWidget widget;
    widget.SelectNearestValue(3.0, false); // empty list: nothing
    EXPECT_EQ(widget.GetState(), 0);
    widget.SetMenuItems(std::vector<ZvPopupMenuItem>{{"a", 0.0, {}}, {"b", 10.0, {}}, {"c", 20.0, {}}, {"d", 10.0, {}}});
    struct Case { double value; int state; };
    // 14 is 4 from b and 6 from c, so b wins; 15 is 5 from both and stays with the earlier b; 16
    // goes to c. -50 lies below the range and takes the lowest, and 10 matches both b and d but
    // selects b, at index 1.
    for (const auto c : {Case{14.0, 1}, Case{15.0, 1}, Case{16.0, 2}, Case{-50.0, 0}, Case{10.0, 1}})
    {
        widget.SelectNearestValue(c.value, false);
        EXPECT_EQ(widget.GetState(), c.state) << c.value;
    }
}

TEST(ZvPopupMenuWidget, ClickMenuTreeAndDescriptions)
{
    BoundMenu m;
    m.widget.SetValue(2, 0, false);
    // The separator's description goes nowhere; the others stay on their items.
    EXPECT_THAT(nativeItems(m.widget, false), ElementsAre("1 Low (the low one)", "-", "3 Mid", "4 High (top)"));
    EXPECT_THAT(nativeItems(m.widget, true), ElementsAre("1 Low", "2 -", "3 Mid", "4 High"));

    m.presenter.answer = 4;
    m.widget.mouseDown(mouseAt(m.widget, {5, 5}, kRight));
    EXPECT_THAT(m.presenter.tree, ElementsAre("1 Low", "-", "3 Mid [ticked]", "4 High"));
    EXPECT_EQ(m.presenter.lastInitialId, 3);
    m.widget.mouseUp(mouseAt(m.widget, {5, 5}, kRight));
    EXPECT_EQ(m.widget.GetState(), 3);
    EXPECT_EQ(m.widget.GetSelectedItemValue(), 30.0);
    // The controller gets the index 3, not the item's value 30. A choice from the right-click menu
    // is sent without begin and end calls.
    EXPECT_THAT(m.controller.hostCalls(), ElementsAre("set menu 3.000000"));
    EXPECT_THAT(m.stateChanges, ElementsAre(true));
}

TEST(ZvPopupMenuWidget, DismissedMenuAndRefusedClicksChangeNothing)
{
    BoundMenu m;
    m.presenter.answer = 0;
    m.widget.mouseDown(mouseAt(m.widget, {5, 5}, kRight));
    m.widget.mouseUp(mouseAt(m.widget, {5, 5}, kRight));
    EXPECT_EQ(m.presenter.shown, 1);
    EXPECT_THAT(m.controller.hostCalls(), IsEmpty());
    EXPECT_THAT(m.stateChanges, IsEmpty());

    // A single item: neither a menu nor a state step.
    m.widget.SetMenuItems(juce::StringArray{"alone"});
    for (const auto mods : {kLeft, kRight})
    {
        m.widget.mouseDown(mouseAt(m.widget, {5, 5}, mods));
        m.widget.mouseUp(mouseAt(m.widget, {5, 5}, mods));
    }
    m.widget.SetMenuItems(juce::StringArray{"a", "b"});
    m.widget.setEnabled(false);
    m.widget.mouseDown(mouseAt(m.widget, {5, 5}, kRight));
    EXPECT_EQ(m.presenter.shown, 1);
    EXPECT_THAT(m.controller.hostCalls(), IsEmpty());

    // The host may take the click for its own menu.
    m.widget.setEnabled(true);
    // With the widget enabled again and two items present, the controller's claim on the press is
    // the one thing left that keeps the menu closed.
    m.controller.takesMouseDown = true;
    m.widget.mouseDown(mouseAt(m.widget, {5, 5}, kRight));
    EXPECT_EQ(m.presenter.shown, 1);
}

TEST(ZvPopupMenuWidget, LeftClickStepsLikeAButton)
{
    BoundMenu m;
    // The last two numbers are the time of the event and the time of the press. The drag comes 500
    // ms after the press, too early for a hold, so the release ends a normal click from state 0 to
    // 1.
    m.widget.mouseDown(mouseAt(m.widget, {5, 5}, kLeft, 100, 100));
    m.widget.mouseDrag(mouseAt(m.widget, {6, 5}, kLeft, 600, 100, {5, 5}));
    m.widget.mouseUp(mouseAt(m.widget, {6, 5}, kLeft, 700, 100, {5, 5}));
    EXPECT_EQ(m.presenter.shown, 0);
    EXPECT_THAT(m.controller.hostCalls(), ElementsAre("begin menu", "set menu 1.000000", "end menu"));
}

TEST(ZvPopupMenuWidget, HoldOpensThePlainMenuAndClosesTheGesture)
{
    BoundMenu m;
    m.presenter.answer = 2; // the "-" entry, a plain item in this menu
    m.widget.mouseDown(mouseAt(m.widget, {5, 5}, kLeft, 100, 100));
    m.widget.mouseDrag(mouseAt(m.widget, {5, 5}, kLeft, 1100, 100));
    EXPECT_EQ(m.presenter.shown, 0); // exactly 1000 ms is not yet a hold
    m.widget.mouseDrag(mouseAt(m.widget, {5, 5}, kLeft, 1101, 100));
    // Still the same hold: the menu must not open a second time while the button stays down.
    m.widget.mouseDrag(mouseAt(m.widget, {5, 5}, kLeft, 1131, 100));
    EXPECT_EQ(m.presenter.shown, 1);
    // The state from before the press is the ticked one.
    EXPECT_THAT(m.presenter.tree, ElementsAre("1 Low [ticked]", "2 -", "3 Mid", "4 High"));
    m.widget.mouseUp(mouseAt(m.widget, {5, 5}, kLeft, 1200, 100));
    // Id 2 is index 1, the separator's place, which can be chosen in the plain menu.
    EXPECT_EQ(m.widget.GetState(), 1);
    EXPECT_THAT(m.controller.hostCalls(), ElementsAre("begin menu", "set menu 1.000000", "end menu"));
    // Opening a menu in the middle of a press must leave neither a touch nor the pressed look
    // behind once the button is up.
    EXPECT_EQ(m.widget.GetWidgetTouchCount(), 0);
    EXPECT_FALSE(m.widget.IsPressed());

    // Choosing the state the press had stepped to still sends it; a dismissed hold menu sends nothing.
    m.controller.calls.clear();
    // The state is 1 at first. The press steps to 2 and answer 3 picks that same index, which is
    // still sent once. In the second round the press steps on from 2, but the dismissed menu puts
    // the state back to 2 and leaves an empty begin and end pair.
    for (const int answer : {3, 0})
    {
        m.presenter.answer = answer;
        m.widget.mouseDown(mouseAt(m.widget, {5, 5}, kLeft, 2000, 2000));
        m.widget.mouseDrag(mouseAt(m.widget, {5, 5}, kLeft, 3500, 2000));
        m.widget.mouseUp(mouseAt(m.widget, {5, 5}, kLeft, 3600, 2000));
    }
    EXPECT_THAT(m.controller.hostCalls(),
                ElementsAre("begin menu", "set menu 2.000000", "end menu", "begin menu", "end menu"));
    EXPECT_EQ(m.widget.GetState(), 2);
}

TEST(ZvPopupMenuWidget, WheelStepsOncePerWindowWithoutWrapping)
{
    BoundMenu m; // made at 1000 ms
    const auto at = mouseAt(m.widget, {5, 5}, juce::ModifierKeys(juce::ModifierKeys::altModifier));
    struct Step { double advanceMs; float dy, dx; int state; };
    // The window runs from the last change, not from the last event. The step at 1260 ms counts
    // although it comes 10 ms after the upward one, which changed nothing; the one at 1410 is 150
    // ms after that change and is dropped; the one at 1670 is 410 ms after it and counts.
    const Step steps[] = {
        {250, 1.0f, 0.0f, 0},  // upward at the first item: no wrap
        {10, -1.0f, 0.0f, 1},
        {150, -1.0f, 0.0f, 1}, // 150 ms after the last change
        {250, 0.0f, 1.0f, 1},  // horizontal only
        {10, -1.0f, 0.0f, 2},
        {250, -1.0f, 0.0f, 3},
        {250, -1.0f, 0.0f, 3}, // downward at the last item
    };
    for (const auto& s : steps)
    {
        m.clock.now += s.advanceMs;
        m.widget.mouseWheelMove(at, wheel(s.dy, s.dx));
        EXPECT_EQ(m.widget.GetState(), s.state) << m.clock.now;
    }
    EXPECT_THAT(m.controller.values, ElementsAre(1.0, 2.0, 3.0));
    // Seven events less the horizontal one. Those that change nothing open and close a gesture
    // too.
    EXPECT_EQ(m.controller.count("begin"), 6); // one gesture per vertical event
    EXPECT_EQ(m.controller.count("end"), 6);

    // Wheel off: nothing moves.
    m.widget.SetUsesWheel(false);
    // Moves well past the window, and upward from 3 would have room to step, so the switched-off
    // wheel is what holds the state.
    m.clock.now += 500;
    m.widget.mouseWheelMove(at, wheel(1.0f));
    EXPECT_EQ(m.widget.GetState(), 3);
}

TEST(ZvFlatPopupMenuWidget, ClickOpensAtOnceAndTitleLeadsTheLabel)
{
    RecordingController controller;
    TreeMenuPresenter presenter;
    ZvFlatPopupMenuWidget flat("Q:");
    flat.SetParameterController(&controller);
    flat.SetParameterID(0, kMenu);
    flat.SetMenuItems(juce::StringArray{"Low", "High"});
    flat.setBounds(0, 0, 100, 20);
    EXPECT_EQ(flat.getItemText(0), "Q:Low");
    // An index outside the list still gets the title in front of the fallback text.
    EXPECT_EQ(flat.getItemText(5), "Q:UNKNOWN");
    EXPECT_FALSE(flat.GetPressAndHold());
    EXPECT_NE(flat.getCachedComponentImage(), nullptr);
    presenter.answer = 2;
    flat.mouseDown(mouseAt(flat, {5, 5}, kLeft));
    flat.mouseUp(mouseAt(flat, {5, 5}, kLeft));
    // The title belongs to the label and does not appear in the menu. Low is ticked because the
    // press opens the menu without stepping first, and the choice is sent without a gesture.
    EXPECT_THAT(presenter.tree, ElementsAre("1 Low [ticked]", "2 High"));
    EXPECT_THAT(controller.hostCalls(), ElementsAre("set menu 1.000000"));
}

TEST(ZvFlatPopupMenuWidget, SizesFollowTheFont)
{
    ZvFlatPopupMenuWidget flat("T ");
    flat.SetMenuItems(juce::StringArray{"Mid", "Longest", "Wide"});
    flat.setBounds(0, 0, 100, 20);
    const juce::Font font(20.0f);
    // The longest text sits in the middle of the list, so taking the first or last item would
    // fail. The title counts towards the width.
    const float widest = font.getStringWidthFloat("T Longest");
    // The margin grows with the font: 1.1 * 20 is 22. A height of 0 falls back to a font of 14,
    // with a margin of 15.4.
    EXPECT_FLOAT_EQ(flat.computeIdealWidth(20.0f), widest + 22.0f);
    EXPECT_FLOAT_EQ(flat.computeIdealWidth(0.0f), juce::Font(14.0f).getStringWidthFloat("T Longest") + 1.1f * 14.0f);
    flat.SetPillBackground(true);
    flat.setEnabled(false);
    EXPECT_FLOAT_EQ(flat.computeIdealWidth(20.0f), widest + 16.0f);
    flat.SizeToContent(20);
    EXPECT_EQ(flat.getHeight(), 20);
    // Rounded up to whole pixels, so the width never falls below the computed one.
    EXPECT_EQ(flat.getWidth(), static_cast<int>(std::ceil(widest + 15.0f)));

    ZvFlatPopupMenuWidget none;
    none.setSize(7, 7);
    // Without items there is no text to measure, and the width stays as it was.
    none.SizeToContent(20);
    EXPECT_EQ(none.getWidth(), 7);
}
