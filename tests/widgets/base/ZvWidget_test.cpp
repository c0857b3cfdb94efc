#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/base/ZvTabContainer.h"
#include "widgets/base/ZvWidget.h"
#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/text/ZvPopupTextWidget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zvwidgettest;
using testing::ElementsAre;

namespace
{
constexpr auto kAfre = fourCC("afre");

// Has one slot unless told otherwise; tests also make it with none or two. It notes requests for a
// text editor instead of opening one, so focus tests can see which widget was asked, and for which
// slot.
class OneSlotWidget : public ZvWidget
{
public:
    explicit OneSlotWidget(int slots = 1) { SetSlotCount(slots); }
    using ZvWidget::SetSlotCount;
    // A text field makes the widget a stop in the focus order; without one it would be passed
    // over.
    int GetNumTextFields() override { return 1; }
    void ShowTextEditor(unsigned int slot) override { opened.push_back(slot); }
    std::vector<unsigned int> opened;
};

class Observer : public ZvWidgetNotificationTarget
{
public:
    void widgetValueChanged(ZvWidget* w, std::uint32_t slot, double value) override
    {
        seen.push_back({w, slot, value});
    }
    struct Seen
    {
        ZvWidget* widget;
        std::uint32_t slot;
        double value;
    };
    std::vector<Seen> seen;
};
} // namespace

// The touch count runs 1, 2, 1, 0. Only the step up from zero and the step back to it are
// reported, so the host sees one unbroken gesture.
TEST(ZvWidget, NestedTouchesSendOneGestureAndTouchHandlerPair)
{
    RecordingController controller;
    OneSlotWidget w;
    w.SetParameterID(0, kAfre);
    w.SetParameterController(&controller);
    std::vector<std::string> handler;
    w.SetTouchHandler([&](ZvWidget* who, bool on, unsigned slot) {
        EXPECT_EQ(who, &w);
        handler.push_back((on ? "on " : "off ") + std::to_string(slot));
    });
    w.BeginTouch(0);
    w.BeginTouch(0);
    w.EndTouch(0);
    EXPECT_TRUE(w.IsTouched(0));
    w.EndTouch(0);
    EXPECT_FALSE(w.IsTouched(0));
    EXPECT_THAT(controller.hostCalls(), ElementsAre("begin afre", "end afre"));
    EXPECT_THAT(handler, ElementsAre("on 0", "off 0"));
    w.SetParameterController(nullptr);
}

TEST(ZvWidget, StrayEndTouchIsReportedAndLosesNoLaterGesture)
{
    RecordingController controller;
    OneSlotWidget w;
    w.SetParameterID(0, kAfre);
    w.SetParameterController(&controller);
    const auto printed = captureStdout([&] { w.EndTouch(0); });
    EXPECT_EQ(printed, "Error: param[0] touches = -1\nError: widget touches = -1\n");
    EXPECT_TRUE(controller.hostCalls().empty());
    // The count is back at 0 after the printed -1. Were it left at -1, the next BeginTouch would
    // only bring it to 0 and the host would miss that gesture's start.
    EXPECT_EQ(w.GetTouchCount(0), 0);
    EXPECT_EQ(w.GetWidgetTouchCount(), 0);
    // The next gesture reaches the host whole.
    w.BeginTouch(0);
    w.EndTouch(0);
    EXPECT_THAT(controller.hostCalls(), ElementsAre("begin afre", "end afre"));
    w.SetParameterController(nullptr);
}

TEST(ZvWidget, GesturesGoThroughTheEditorWhenOneIsAnAncestor)
{
    RecordingController controller;
    RecordingEditor editor;
    OneSlotWidget w;
    editor.addAndMakeVisible(w);
    w.SetParameterID(0, kAfre);
    w.SetParameterController(&controller);
    w.BeginTouch(0);
    w.EndTouch(0);
    // The editor's log holds a number equal to the low byte of the ID, so the expected text is
    // computed from kAfre.
    EXPECT_THAT(editor.calls, ElementsAre("begin edit " + std::to_string(kAfre & 0xff),
                                          "end edit " + std::to_string(kAfre & 0xff)));
    EXPECT_TRUE(controller.hostCalls().empty());

    // Switched off, the controller gets them directly.
    w.SetGesturesThroughEditor(false);
    w.BeginTouch(0);
    w.EndTouch(0);
    EXPECT_THAT(controller.hostCalls(), ElementsAre("begin afre", "end afre"));
    w.SetParameterController(nullptr);
}

TEST(ZvWidget, ValuesRouteThroughEditorHookThenController)
{
    struct Case
    {
        const char* name;
        bool withEditor;
        bool accept;
        std::vector<std::string> editorCalls;
        std::vector<std::string> controllerCalls;
    };
    // The widget is always given 0.3. Without an editor 0.3 is sent; an accepting editor replaces
    // it by 0.4, which both its second hook and the controller get; a refusal ends the route after
    // the first hook.
    const std::vector<Case> cases = {
        {"no editor", false, true, {}, {"mode 1", "set afre 0.300000", "mode 0"}},
        {"editor changes", true, true, {"will 0.400", "did 0.400"}, {"mode 1", "set afre 0.400000", "mode 0"}},
        {"editor refuses", true, false, {"will 0.400"}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingController controller;
        RecordingEditor editor;
        editor.accept = c.accept;
        editor.replaceWith = 0.4;
        OneSlotWidget w;
        if (c.withEditor)
            editor.addAndMakeVisible(w);
        w.SetParameterID(0, kAfre);
        w.SetParameterController(&controller);
        // Drops what attaching the controller recorded, so that the lists below hold only the
        // calls made for the value.
        controller.calls.clear();
        int handlerCalls = 0;
        w.AddValueChangedHandler([&](ZvWidget*) { ++handlerCalls; });
        // With the last argument false neither the controller nor the handler hears of the value.
        w.SetParameterValue(0, 0.3, false);
        EXPECT_TRUE(controller.calls.empty());
        EXPECT_EQ(handlerCalls, 0);
        w.SetParameterValue(0, 0.3, true);
        EXPECT_EQ(editor.calls, c.editorCalls);
        EXPECT_EQ(controller.calls, c.controllerCalls);
        EXPECT_EQ(handlerCalls, 1); // also after a refusal
        w.SetParameterController(nullptr);
    }
}

// With no slots, an ID is not kept, a minimum of 5 still reads 0, and a touch is not counted. The
// value alone gets through, to the observer, under the slot number it was given.
TEST(ZvWidget, WithoutSlotsBindingIsIgnoredAndValuesGoToObservers)
{
    RecordingController controller;
    OneSlotWidget w(0);
    Observer observer;
    w.AddNotificationTarget(&observer);
    w.SetParameterID(0, kAfre);
    w.SetParameterController(&controller);
    controller.calls.clear();
    EXPECT_EQ(w.GetParameterID(0), ZvWidget::kUnbound);
    w.SetMinValue(5.0, 0);
    EXPECT_EQ(w.GetMinValue(0), 0.0);
    EXPECT_EQ(w.GetMaxValue(0), 1.0);
    w.BeginTouch(0);
    EXPECT_FALSE(w.IsTouched(0));
    w.SetParameterValue(0, 1.0, true);
    EXPECT_TRUE(controller.calls.empty());
    // Stops the test here if nothing arrived, since the next lines read the first entry.
    ASSERT_EQ(observer.seen.size(), 1u);
    EXPECT_EQ(observer.seen[0].widget, &w);
    EXPECT_EQ(observer.seen[0].slot, 0u);
    EXPECT_EQ(observer.seen[0].value, 1.0);
    w.SetParameterController(nullptr);
}

TEST(ZvWidget, BindingKeepsSlotsUntilTheSlotCountChanges)
{
    OneSlotWidget w(2);
    w.SetParameterID(0, kAfre);
    w.SetParameterID(1, fourCC("sfre"));
    // Slot 7 is beyond the two that exist; the ID is dropped and the slots do not grow to take it.
    w.SetParameterID(7, fourCC("xxxx"));
    EXPECT_EQ(w.GetParameterID(0), kAfre);
    EXPECT_EQ(w.GetParameterID(1), fourCC("sfre"));
    EXPECT_EQ(w.GetParameterID(2), ZvWidget::kUnbound);
    // Changing the count clears the earlier bindings, so slots have to be bound again afterwards.
    w.SetSlotCount(3);
    w.SetParameterID(2, fourCC("gain"));
    EXPECT_EQ(w.GetParameterID(0), ZvWidget::kUnbound);
    EXPECT_EQ(w.GetParameterID(2), fourCC("gain"));
}

TEST(ZvWidget, JustificationFlags)
{
    const struct
    {
        // The flags are sums of JUCE's bits: left 1, right 2, centred 4, top 8, bottom 16, middle
        // 32. So h = 2 and v = 0 give 2 + 8 = 10, while 3 is outside both ranges and adds nothing.
        int h, v, flags;
    } cases[] = {{2, 0, 10}, {1, 1, 36}, {0, 2, 17}, {3, 3, 0}, {0, 0, 9}};
    for (const auto& c : cases)
    {
        OneSlotWidget w;
        w.SetTextAlignment(c.h, c.v);
        EXPECT_EQ(w.GetJustification().getFlags(), c.flags) << c.h << "," << c.v;
    }
}

TEST(ZvWidget, ColoursFollowTheColourSource)
{
    OneSlotWidget w;
    EXPECT_EQ(w.GetBaseColor().getARGB(), 0xffd0d0d0u);
    EXPECT_EQ(w.GetTextColor().getARGB(), 0xff000000u);

    // A parent that is a colour source replaces the default base. Its grey of 20 is dark, so the
    // text turns from black to white.
    struct Dark : juce::Component, ZvColorSource
    {
        juce::Colour GetBaseColor() override { return juce::Colour(20, 20, 20); }
    } panel;
    panel.addAndMakeVisible(w);
    EXPECT_EQ(w.GetBaseColor().getARGB(), 0xff141414u);
    EXPECT_EQ(w.GetTextColor().getARGB(), 0xffffffffu);
    // A text colour set by hand wins over the one derived from the base and switches its use on.
    w.SetTextColor(juce::Colours::red);
    EXPECT_EQ(w.GetTextColor(), juce::Colours::red);
    EXPECT_TRUE(w.GetUseTextColor());

    // Without any parent to ask, the base is fully transparent and the text white; half opacity
    // may round to 127, 128 or 129.
    ZvParentColorSource orphan;
    EXPECT_EQ(orphan.GetBaseColor().getARGB(), 0u);
    const auto half = orphan.GetTextColor50();
    EXPECT_EQ(half.getRed(), 255);
    EXPECT_NEAR(half.getAlpha(), 128, 1);
}

TEST(ZvWidget, WheelModeTwoPassesUnmodifiedTurnsToTheParent)
{
    struct Parent : juce::Component
    {
        int wheels = 0;
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    } parent;
    OneSlotWidget w;
    parent.addAndMakeVisible(w);
    w.setBounds(0, 0, 20, 20);
    auto& mode = ZvWidgetSettings::mouseWheelMode();
    // The mode is shared by all widgets, so it is put back at the end for the tests that follow.
    const int saved = mode;
    mode = 2;
    EXPECT_FALSE(w.ShouldUseWheel(mouseAt(w, {5, 5}), wheel(1)));
    EXPECT_EQ(parent.wheels, 1);
    EXPECT_TRUE(w.ShouldUseWheel(mouseAt(w, {5, 5}, juce::ModifierKeys::altModifier), wheel(1)));
    mode = 1;
    EXPECT_TRUE(w.ShouldUseWheel(mouseAt(w, {5, 5}), wheel(1)));
    // Still 1: neither the Alt turn in mode 2 nor the plain turn in mode 1 was passed on.
    EXPECT_EQ(parent.wheels, 1);
    mode = saved;
}

TEST(ZvWidget, PaintCacheRendersTheRootAtTheContextScale)
{
    struct Root : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::blue); }
    } root;
    OneSlotWidget w;
    root.setBounds(0, 0, 100, 100);
    root.addAndMakeVisible(w);
    w.setBounds(10, 20, 30, 15);
    for (float scale : {1.0f, 2.0f})
    {
        // Starts each scale without a cache, so the sizes checked belong to this pass: 30 x 15 at
        // 1x, 60 x 30 at 2x.
        w.ClearPaintCache();
        w.UpdatePaintCache(scale);
        ASSERT_TRUE(w.IsPaintCacheValid());
        EXPECT_EQ(w.GetPaintCache().getWidth(), static_cast<int>(30 * scale));
        EXPECT_EQ(w.GetPaintCache().getHeight(), static_cast<int>(15 * scale));
        EXPECT_TRUE(static_cast<bool>(w.GetPaintCache().getProperties()->getWithDefault("opaque", false)));
        EXPECT_EQ(w.GetPaintCache().getPixelAt(5, 5), juce::Colours::blue);
    }
    // A context at scale 2 rebuilds the cache at that scale.
    w.ClearPaintCache();
    w.UpdatePaintCache(1.0f);
    juce::Image image(juce::Image::ARGB, 60, 30, true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(2.0f));
    EXPECT_TRUE(w.DrawPaintCache(g));
    EXPECT_EQ(w.GetPaintCacheScale(), 2.0f);
    // A new look may change what the root paints, so the cached picture must not survive it.
    w.lookAndFeelChanged();
    EXPECT_FALSE(w.IsPaintCacheValid());
}

TEST(ZvWidget, TabContainerFocusOrderWrapsAndUsesExplicitOrder)
{
    struct Container : juce::Component, ZvTabContainer
    {
    } container;
    OneSlotWidget a, b, c, hidden;
    for (auto* w : {&a, &b, &c, &hidden})
        container.addAndMakeVisible(w);
    a.setBounds(0, 50, 10, 10);
    b.setBounds(0, 10, 10, 10);
    c.setBounds(40, 10, 10, 10);
    hidden.setVisible(false);
    c.setExplicitFocusOrder(1); // first, whatever its place
    // Expected is c by its explicit order, then b at y = 10 before a at y = 50. The hidden widget
    // is left out although it has a text field.
    const auto list = ZvWidget::collectFocusList(container);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], &c);
    EXPECT_EQ(list[1], &b);
    EXPECT_EQ(list[2], &a);

    // a is last in the order, so moving forward wraps to c; moving back from c, the first, wraps
    // to a.
    a.MoveFocus(true);
    EXPECT_THAT(c.opened, ElementsAre(0u));
    c.MoveFocus(false);
    EXPECT_THAT(a.opened, ElementsAre(0u));
}

// The parent is no tab container here, and the only other child has no text field, so the search
// comes round to the widget it began with.
TEST(ZvWidget, OnlyEditableWidgetTabsBackToItself)
{
    juce::Component parent;
    OneSlotWidget only;
    ZvWidget plain; // no text fields
    parent.addAndMakeVisible(only);
    parent.addAndMakeVisible(plain);
    only.MoveFocus(true);
    EXPECT_THAT(only.opened, ElementsAre(0u));
}

TEST(ZvWidget, TextEditorScrollsTheViewportByTheHiddenAmount)
{
    juce::Viewport viewport;
    juce::Component content;
    // A plain ZvWidget, because OneSlotWidget only notes the request and would neither scroll nor
    // open an editor.
    ZvWidget w;
    viewport.setBounds(0, 0, 100, 100);
    content.setBounds(0, 0, 100, 400);
    // With false the viewport does not take ownership, as the content lives on the stack.
    viewport.setViewedComponent(&content, false);
    content.addAndMakeVisible(w);
    w.setBounds(10, 30, 50, 20);
    viewport.setViewPosition(0, 200);
    w.ShowTextEditor(0);
    // The widget's top at 30 lay 170 above the view at 200, so the view moves up by 170 and the
    // widget ends at its top edge.
    EXPECT_EQ(viewport.getViewPosition().y, 30);
    ASSERT_NE(w.GetOpenTextEditor(), nullptr);
    w.GetOpenTextEditor()->escapePressed();
    EXPECT_EQ(w.GetOpenTextEditor(), nullptr);
}

TEST(ZvWidget, ReadoutBoundsRoundTrip)
{
    ZvWidget w;
    w.SetReadoutBounds({3, 4, 50, 22});
    EXPECT_EQ(w.GetReadoutBounds(), juce::Rectangle<int>(3, 4, 50, 22));
}
