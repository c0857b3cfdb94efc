// What needs a real window on a display: keyboard focus moving through the popup text editor, and tooltips
// placed against the desktop's components.

#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/base/ZvTabContainer.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/style/ZvLookAndFeel.h"
#include "widgets/text/ZvPopupTextWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace juce
{
// The toolkit's own single step of the message loop, declared by hand so that pumpPending can call
// it. The namespace and the parameter type have to match the toolkit's definition, or the link
// fails.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

using namespace zvwidgettest;

namespace
{
// Handles what is queued now and returns, for checks that something did not happen, where
// pumpUntil would have no condition to wait for.
void pumpPending()
{
    // Passing true makes the call return false on an empty queue instead of waiting. The limit of
    // 100 ends the loop even if handling a message keeps posting another.
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// A top-level window that is also the tab container of the readouts in it. Widgets are added as
// raw pointers and belong to the window, which deletes those still in it at the end; one deleted
// earlier by a test has already left the child list.
class Window : public juce::Component, public ZvTabContainer
{
public:
    Window()
    {
        setBounds(100, 100, 400, 300);
        addToDesktop(0);
        setVisible(true);
    }
    ~Window() override
    {
        ZvPopupTextWidget::deleteClosedEditors();
        deleteAllChildren();
    }
    bool shown()
    {
        // The window system grants the focus later, through messages, so asking for it is not
        // enough. The tests assert the result before they go on, since an editor cannot get the
        // keyboard focus in a window without it.
        toFront(true);
        return pumpUntil([this] { return isShowing() && getPeer() != nullptr && getPeer()->isFocused(); });
    }
};

// The range -60 to 6 contains the values the tests type, such as -12 and 3. A focusOrder of 0
// means no explicit order, which the toolkit sorts after the positive ones.
ZvParameterReadoutWidget* addReadout(Window& w, RecordingController& controller, std::uint32_t id,
                                     juce::Rectangle<int> bounds, int focusOrder = 0)
{
    auto* r = new ZvParameterReadoutWidget();
    r->SetMinValue(-60.0);
    r->SetMaxValue(6.0);
    r->SetDisplayStep(0.01);
    r->SetParameterID(0, id);
    r->SetParameterController(&controller);
    r->setExplicitFocusOrder(focusOrder);
    r->setBounds(bounds);
    w.addAndMakeVisible(r);
    return r;
}

ZvPopupTextWidget* editorOf(ZvWidget* w) { return w->GetOpenTextEditor(); }

// The editor is looked up again on each try, because after a Tab the widget's editor may not exist
// yet when the waiting starts.
bool focusedEditorOn(ZvWidget* w)
{
    return pumpUntil([w] { return editorOf(w) != nullptr && editorOf(w)->hasKeyboardFocus(true); });
}

// Hands the keys straight to the editor, one character at a time, so the typing depends neither on
// the display's keyboard layout nor on where the X focus is.
void type(ZvPopupTextWidget* editor, const juce::String& text)
{
    for (auto c : text)
        editor->keyPressed(juce::KeyPress(static_cast<int>(c), {}, c));
}
} // namespace

TEST(PopupTextEditorInAWindow, TabMovesThroughTheFocusOrderAndCommitsEachValue)
{
    // Declared before the window, so it is destroyed after it: when a failed ASSERT leaves the
    // test early, the readouts still point to a live controller while the window deletes them.
    RecordingController controller;
    Window window;
    // Explicit focus order first (1, 2), then the unordered one; not the order of the children.
    auto* third = addReadout(window, controller, fourCC("gn03"), {20, 20, 80, 20});
    auto* second = addReadout(window, controller, fourCC("gn02"), {20, 200, 80, 20}, 2);
    auto* first = addReadout(window, controller, fourCC("gn01"), {250, 100, 80, 20}, 1);
    ASSERT_TRUE(window.shown());
    // Drops what the setup recorded, so that the counts below cover only the edits.
    controller.calls.clear();

    first->ShowTextEditor(0);
    ASSERT_TRUE(focusedEditorOn(first));
    auto* editor = editorOf(first);
    // Placed in the window, centred over the widget.
    EXPECT_EQ(editor->getParentComponent(), &window);
    EXPECT_EQ(editor->getBounds().getCentre(), first->getBounds().getCentre());
    type(editor, "-12");
    // Tab applies -12 to gn01, closes its editor and opens one on gn02. From here each editor is
    // fetched with editorOf, as every step makes another one.
    editor->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
    ASSERT_TRUE(focusedEditorOn(second));
    EXPECT_EQ(editorOf(first), nullptr);
    EXPECT_EQ(controller.count("set gn01"), 1);
    ASSERT_EQ(controller.values.size(), 1u);
    EXPECT_DOUBLE_EQ(controller.values[0], -12.0);

    type(editorOf(second), "3");
    editorOf(second)->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
    ASSERT_TRUE(focusedEditorOn(third));
    // Shift+Tab goes back, committing on the way.
    type(editorOf(third), "-40");
    editorOf(third)->keyPressed(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_TRUE(focusedEditorOn(second));
    // Escape: closed, nothing sent.
    type(editorOf(second), "5");
    editorOf(second)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    // Nothing more should happen after Escape, so the queue is emptied first: a late commit or a
    // reopened editor would then show in the checks.
    pumpPending();
    EXPECT_EQ(editorOf(second), nullptr);
    // The three commits in order are -12 to gn01, 3 to gn02 and -40 to gn03. The 5 typed before
    // Escape is missing, so gn02 was edited twice but set once, and the cancelled edit adds no
    // begin or end.
    ASSERT_EQ(controller.values.size(), 3u);
    EXPECT_DOUBLE_EQ(controller.values[1], 3.0);
    EXPECT_DOUBLE_EQ(controller.values[2], -40.0);
    EXPECT_EQ(controller.count("set gn02"), 1);
    EXPECT_EQ(controller.count("set gn03"), 1);
    EXPECT_EQ(controller.count("begin"), 3);
    EXPECT_EQ(controller.count("end"), 3);
    for (ZvWidget* r : {first, second, third})
        r->SetParameterController(nullptr);
}

TEST(PopupTextEditorInAWindow, FocusTakenElsewhereCancelsAndTabOnTheOnlyFieldReopensIt)
{
    RecordingController controller;
    Window window;
    auto* only = addReadout(window, controller, fourCC("gain"), {20, 20, 80, 20});
    auto* other = new juce::TextButton("elsewhere");
    // grabKeyboardFocus below moves the focus only to a component that wants it.
    other->setWantsKeyboardFocus(true);
    other->setBounds(200, 200, 80, 24);
    window.addAndMakeVisible(other);
    ASSERT_TRUE(window.shown());
    controller.calls.clear();

    only->ShowTextEditor(0);
    ASSERT_TRUE(focusedEditorOn(only));
    type(editorOf(only), "-6");
    // The only readout is also the next one in the tab order: its value is applied and a new
    // editor opens on it. The button takes the focus too, but Tab does not stop there.
    editorOf(only)->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
    ASSERT_TRUE(focusedEditorOn(only));
    ASSERT_EQ(controller.values.size(), 1u);
    EXPECT_DOUBLE_EQ(controller.values[0], -6.0);

    // A click elsewhere takes the focus: the edit ends as Escape would.
    auto* editor = editorOf(only);
    type(editor, "-30");
    other->grabKeyboardFocus();
    ASSERT_TRUE(pumpUntil([only] { return editorOf(only) == nullptr; }));
    EXPECT_TRUE(other->hasKeyboardFocus(false));
    // Still the one value from the Tab: the -30 was dropped. Equal begin and end counts show that
    // no edit gesture was left open.
    EXPECT_EQ(controller.values.size(), 1u);
    EXPECT_EQ(controller.count("begin"), controller.count("end"));
    only->SetParameterController(nullptr);
}

TEST(PopupTextEditorInAWindow, WidgetDestroyedWhileEditingClosesTheEditor)
{
    RecordingController controller;
    Window window;
    auto* r = addReadout(window, controller, fourCC("gain"), {20, 20, 80, 20});
    ASSERT_TRUE(window.shown());
    controller.calls.clear();
    r->ShowTextEditor(0);
    ASSERT_TRUE(focusedEditorOn(r));
    // Kept as a raw pointer because the widget can no longer be asked for it after the delete. A
    // closed editor stays allocated until deleteClosedEditors, which the window's destructor
    // calls, so its result can still be read.
    auto* editor = editorOf(r);
    type(editor, "1");
    r->SetParameterController(nullptr);
    delete r;
    EXPECT_EQ(editor->getResult(), 0);
    EXPECT_EQ(editor->getParentComponent(), nullptr);
    pumpPending();
    EXPECT_TRUE(controller.values.empty());
}

TEST(TooltipsInAWindow, PlacedAgainstTheComponentUnderTheMouse)
{
    // The inner block ends before releaseDefault, so the window, its widgets and the tooltip
    // window are gone before the default look and feel is.
    ZvLookAndFeel::makeDefault();
    {
        Window window;
        auto* wide = new ZvParameterReadoutWidget();
        wide->setBounds(0, 20, 400, 30);
        wide->setTooltip("Output");
        window.addAndMakeVisible(wide);
        auto* narrow = new ZvParameterReadoutWidget();
        narrow->setBounds(180, 120, 10, 10);
        narrow->setTooltip("A long tooltip for a very small widget");
        window.addAndMakeVisible(narrow);
        ASSERT_TRUE(window.shown());
        auto& lnf = ZvLookAndFeel::getInstance();
        const juce::Rectangle<int> area(0, 0, 2000, 2000);

        // Wider than the tip: centred on the mouse, below the component.
        const juce::Point<int> overWide(150, 130);
        // With the window at (100, 100) the wide widget covers x 100 to 500 and y 120 to 150. The
        // tip must be centred on the mouse at x 150, not on the widget at 300, and start at 150 +
        // 4 = 154. The assert stops the test if the window ended up somewhere else.
        ASSERT_EQ(juce::Desktop::getInstance().findComponentAt(overWide), wide);
        auto tip = lnf.getTooltipBounds("Output", overWide, area);
        EXPECT_EQ(tip.getCentreX(), overWide.x);
        EXPECT_EQ(tip.getY(), wide->getScreenBounds().getBottom() + 4);
        // Narrower: centred on the component; at the bottom of the area: above it.
        const auto narrowScreen = narrow->getScreenBounds();
        // The narrow widget ends at y 230 and the area at 240. After the gap of 4 only 6 pixels
        // are left below, too few for a line of text, so the tip ends 4 above the widget's top, at
        // 216.
        tip = lnf.getTooltipBounds("A long tooltip for a very small widget", narrowScreen.getCentre(),
                                   area.withBottom(narrowScreen.getBottom() + 10));
        // One pixel of tolerance, since the centre of an odd width is rounded.
        EXPECT_NEAR(tip.getCentreX(), narrowScreen.getCentreX(), 1);
        EXPECT_EQ(tip.getBottom(), narrowScreen.getY() - 4);
        // Over no component of ours: beside the mouse.
        const juce::Point<int> outside(1500, 1500);
        if (juce::Desktop::getInstance().findComponentAt(outside) == nullptr)
        {
            // The point is in the lower right of the area, so the tip goes to its left and above:
            // right edge at 1488, bottom at 1494.
            tip = lnf.getTooltipBounds("Output", outside, area);
            EXPECT_EQ(tip.getRight(), outside.x - 12);
            EXPECT_EQ(tip.getBottom(), outside.y - 6);
        }

        // A real tooltip window shows the widget's text where the look and feel places it.
        juce::TooltipWindow tooltips(nullptr, 0);
        EXPECT_EQ(tooltips.getTipFor(*wide), "Output");
        tooltips.displayTip(overWide, tooltips.getTipFor(*wide));
        ASSERT_TRUE(pumpUntil([&] { return tooltips.isShowing(); }));
        // A tooltip window without a parent fits its tip into the user area of the display under
        // the point, so the expected bounds are worked out with that instead of the larger area
        // above.
        const auto display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(overWide)->userArea;
        EXPECT_EQ(tooltips.getScreenBounds(), lnf.getTooltipBounds("Output", overWide, display));
        EXPECT_EQ(tooltips.findColour(juce::TooltipWindow::backgroundColourId), juce::Colour(0xffeeeeee));
        tooltips.hideTip();
    }
    ZvLookAndFeel::releaseDefault();
}

// A host that hands the X focus back to the editor's window before the toolkit handled the window's focus-out
// (a window manager focusing the host's frame for a click, on a busy machine): the edit goes on.
TEST(PopupTextEditorInAWindow, AFocusOutHandledAfterTheFocusCameBackKeepsTheEdit)
{
    RecordingController controller;
    Window window;
    auto* only = addReadout(window, controller, fourCC("gain"), {20, 20, 80, 20});
    ASSERT_TRUE(window.shown());
    juce::Desktop::setMousePosition(window.getScreenBounds().getCentre());
    ASSERT_TRUE(pumpUntil([&] { return window.getScreenBounds().contains(juce::Desktop::getMousePosition()); }))
        << "the pointer never reached the window";

    only->ShowTextEditor(0);
    ASSERT_TRUE(focusedEditorOn(only));
    // The X focus is in the window again: the late focus-out finds it there.
    window.getPeer()->handleFocusLoss();
    // A close that was only posted would run here; checking without this could pass before it
    // happened.
    pumpPending();
    ASSERT_NE(editorOf(only), nullptr) << "the edit closed although the focus was back";
    EXPECT_TRUE(editorOf(only)->hasKeyboardFocus(false));
    type(editorOf(only), "-12");
    editorOf(only)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_EQ(controller.values.size(), 1u);
    EXPECT_DOUBLE_EQ(controller.values[0], -12.0);
    only->SetParameterController(nullptr);
}
