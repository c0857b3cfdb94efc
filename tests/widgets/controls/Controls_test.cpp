/*
 * Tests the parameter controls from their value curves up to the calls a host receives. A control
 * maps values to positions and back, and sends user edits to its controller as a begin, set, end
 * gesture. Most tests set up range and value first, bind a recording controller, act on the
 * widget, and then compare the recorded calls exactly, so missing, extra or misordered calls all
 * fail. Mouse, wheel and timer handlers are called directly, which keeps the tests independent of
 * real time. The knob, fader, readout, toggle and popup editor tests add their own geometry and
 * text rules.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/buttons/ZvToggleButton.h"
#include "widgets/controls/ZvParameterControlWidget.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/faders/ZvFaderWidget.h"
#include "widgets/knobs/ZvKnobStripWidget.h"
#include "widgets/text/ZvPopupTextWidget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace zvwidgettest;
using testing::ElementsAre;

namespace
{
constexpr auto kGain = fourCC("gain");

// Connects a widget to a recording controller under one parameter. The widget keeps a pointer to
// the controller, so each test that binds sets it back to null before it ends.
struct Bound
{
    RecordingController controller;
    template <typename W> void bind(W& w)
    {
        w.SetParameterID(0, kGain);
        w.SetParameterController(&controller);
        // Connecting may itself cause calls; clearing them means the record holds only what the
        // test does afterwards.
        controller.calls.clear();
    }
};

// A minimal concrete control that counts requests for the text editor instead of opening one.
class Control : public ZvParameterControlWidget
{
public:
    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (dragging)
            SetPosition(dragStartPosition + GetDragDistance(e) * 0.004f, true);
    }
    void ShowTextEditor(unsigned int) override { ++editorsOpened; }
    int editorsOpened = 0;
};
} // namespace

// On the log curve the position is ln(v / min) / ln(max / min): ln 20.98 / ln 440 = 3.04357 /
// 6.08677 = 0.50003. Going back, 0.5 gives 440 ^ 0.5, about 20.976.
TEST(ZvParameterControlWidget, LogCurveMatchesAndInverts)
{
    Control c;
    c.SetMinValue(1.0);
    c.SetMaxValue(440.0);
    c.SetValueCurve(1);
    EXPECT_NEAR(c.ValueToPosition(20.98), 0.500030, 1e-5);
    EXPECT_NEAR(c.PositionToValue(0.5), std::sqrt(440.0), 1e-4);
}

TEST(ZvParameterControlWidget, NoCurveGivesNaNOrInfinity)
{
    // A fresh control has minimum 0: the log curve, zero factors and empty ranges must stay finite.
    for (int mode : {0, 1, 2, 3, 4})
        for (float k : {0.0f, 1.0f, 3.0f})
            for (auto range : {std::pair{0.0, 1.0}, std::pair{0.0, 0.0}, std::pair{-5.0, 5.0}})
            {
                Control c;
                c.SetMinValue(range.first);
                c.SetMaxValue(range.second);
                c.SetValueCurve(mode);
                c.SetCurveFactor(k);
                // The values -1 and 7 lie outside 0..1, so input beyond the range has to give
                // finite results as well.
                for (double v : {-1.0, 0.0, 0.5, 1.0, 7.0})
                {
                    EXPECT_TRUE(std::isfinite(c.ValueToPosition(v))) << mode << " " << k << " " << v;
                    EXPECT_TRUE(std::isfinite(c.PositionToValue(v))) << mode << " " << k << " " << v;
                }
                EXPECT_TRUE(std::isfinite(c.GetPosition()));
                EXPECT_FALSE(c.GetValueText(0).containsIgnoreCase("nan"));
            }
}

// The tolerance scales with the value, from 5e-6 at 5 to 1e-3 at 1000, since a fixed one would be
// too strict at the top or too loose at the bottom.
TEST(ZvParameterControlWidget, SkewedModesInvertEachOther)
{
    for (int mode : {2, 3})
    {
        Control c;
        c.SetMinValue(5.0);
        c.SetMaxValue(1000.0);
        c.SetValueCurve(mode);
        c.SetCurveFactor(0.01f);
        for (double v : {5.0, 50.0, 500.0, 1000.0})
            EXPECT_NEAR(c.PositionToValue(c.ValueToPosition(v)), v, 1e-6 * v) << mode;
    }
}

TEST(ZvParameterControlWidget, IncrementStaysPositiveForRangesSetInAnyOrder)
{
    Control c;
    c.SetMinValue(5.0); // max 1 < min 5 for a moment
    c.SetMaxValue(10.0);
    EXPECT_GT(c.GetIncrement(), 0.0);
    // A tenth of the final span: (10 - 5) / 10. The reversed range of the moment before must leave
    // no trace.
    EXPECT_NEAR(c.GetIncrement(), 0.5, 1e-9);
}

// Typed numbers somewhat outside the range are accepted and limited to it, while those far outside
// are refused without opening a gesture. For 0..100 the lower cut-off lies between -50 and -50.5:
// -50 is sent as 0, -50.5 is dropped.
TEST(ZvParameterControlWidget, TypedEntryToleranceAndGesture)
{
    const struct
    {
        const char* text;
        bool accepted;
        double value;
    } cases[] = {{"1000", false, 0}, {"120", true, 100}, {"-50", true, 0}, {"-50.5", false, 0}, {"nan", false, 0}};
    for (const auto& t : cases)
    {
        Bound b;
        Control c;
        c.SetMinValue(0.0);
        c.SetMaxValue(100.0);
        // Starts at 30, which differs from both accepted results, so a set call is due in each
        // accepted case.
        c.SetValue(30.0, 0, false);
        b.bind(c);
        c.SetValueFromText(t.text);
        if (t.accepted)
            EXPECT_THAT(b.controller.hostCalls(),
                        ElementsAre("begin gain", "set gain " + juce::String(t.value, 6).toStdString(), "end gain"))
                << t.text;
        else
            EXPECT_TRUE(b.controller.hostCalls().empty()) << t.text;
        c.SetParameterController(nullptr);
    }
}

// The value is rounded to the display step before it is compared with the present one: 3.2 becomes
// 3, which is no change, and 3.6 becomes 4, which is sent. A plain SetValue sends only the set,
// with no begin or end around it.
TEST(ZvParameterControlWidget, QuantizedEqualValueSendsNothing)
{
    Bound b;
    Control c;
    c.SetMinValue(0.0);
    c.SetMaxValue(10.0);
    c.SetDisplayStep(1.0);
    c.SetValue(3.0, 0, false);
    b.bind(c);
    c.SetValue(3.2, 0, true);
    EXPECT_TRUE(b.controller.hostCalls().empty());
    c.SetValue(3.6, 0, true);
    EXPECT_THAT(b.controller.hostCalls(), ElementsAre("set gain 4.000000"));
    c.SetParameterController(nullptr);
}

TEST(ZvParameterControlWidget, ModifierClicks)
{
    Bound b;
    Control c;
    c.setBounds(0, 0, 50, 50);
    c.SetMinValue(-10.0);
    c.SetMaxValue(10.0);
    c.SetDefaultValue(2.0);
    c.SetValue(5.0, 0, false);
    b.bind(c);
    using M = juce::ModifierKeys;
    // Ctrl+Alt+click goes to the minimum and Alt+click alone to the default. Each is a complete
    // gesture, so a host sees two separate edits.
    c.mouseDown(mouseAt(c, {10, 10}, M(M::leftButtonModifier | M::altModifier | M::ctrlModifier)));
    c.mouseUp(mouseAt(c, {10, 10}));
    c.mouseDown(mouseAt(c, {10, 10}, M(M::leftButtonModifier | M::altModifier)));
    c.mouseUp(mouseAt(c, {10, 10}));
    EXPECT_THAT(b.controller.hostCalls(), ElementsAre("begin gain", "set gain -10.000000", "end gain", "begin gain",
                                                      "set gain 2.000000", "end gain"));
    b.controller.calls.clear();
    c.mouseDown(mouseAt(c, {10, 10}, M(M::rightButtonModifier)));
    EXPECT_EQ(c.editorsOpened, 1);
    EXPECT_TRUE(b.controller.hostCalls().empty());
    c.SetParameterController(nullptr);
}

// Wheel turns have no release event, so a timer closes their gesture. Turns that follow each other
// before it fires share one gesture, and a turn during a mouse drag joins the drag's gesture.
TEST(ZvParameterControlWidget, WheelGestureEndsOnceAndNeverInsideADrag)
{
    // This is a reference to a global setting, so the old value is kept and put back at the end.
    // The checks in between are EXPECTs, which do not leave the test early and skip that.
    auto& mode = ZvWidgetSettings::mouseWheelMode();
    const int saved = mode;
    mode = 1;
    Bound b;
    Control c;
    c.setBounds(0, 0, 50, 50);
    c.SetValue(0.5, 0, false);
    b.bind(c);
    const float notch = 50.0f / 256.0f; // one X11 notch moves what a Windows notch moves
    c.mouseWheelMove(mouseAt(c, {5, 5}), wheel(notch));
    // A single notch moves the position by 0.02 * 120 / 256 = 0.009375.
    EXPECT_NEAR(c.GetPosition(), 0.5 + 0.02 * 120.0 / 256.0, 1e-4);
    c.mouseWheelMove(mouseAt(c, {5, 5}), wheel(notch));
    // Calling the callback by hand stands for the pause after the last turn.
    c.timerCallback();
    EXPECT_EQ(b.controller.count("begin"), 1);
    EXPECT_EQ(b.controller.count("end"), 1);

    // A wheel turn during a drag: the timer ends only the wheel's touch; the drag's gesture stays open.
    b.controller.calls.clear();
    c.mouseDown(mouseAt(c, {5, 5}));
    c.mouseWheelMove(mouseAt(c, {5, 5}), wheel(notch));
    c.timerCallback();
    EXPECT_EQ(b.controller.count("end"), 0);
    EXPECT_TRUE(c.IsTouched(0));
    c.mouseUp(mouseAt(c, {5, 5}));
    EXPECT_EQ(b.controller.count("begin"), 1);
    EXPECT_EQ(b.controller.count("end"), 1);
    EXPECT_FALSE(c.IsTouched(0));
    c.SetParameterController(nullptr);
    mode = saved;
}

TEST(ZvKnobStripWidget, StyleClampAndFrameCells)
{
    ZvKnobStripWidget k;
    k.SetKnobStyle(42);
    EXPECT_EQ(k.GetKnobStyle(), 10);
    k.SetKnobStyle(-7);
    // Styles are limited to -1..10. Style -1 has no frames, so it reports frame -1 and not an
    // index into an empty strip.
    EXPECT_EQ(k.GetKnobStyle(), -1);
    EXPECT_EQ(k.GetFrameCount(), 0);
    EXPECT_EQ(k.FrameForPosition(0.5f), -1);
    k.SetKnobStyle(1); // 271 frames
    // Positions scale by the last index, not by the frame count: 1.0 * 270 = 270 and 0.5 * 270 =
    // 135.
    EXPECT_EQ(k.FrameForPosition(1.0f), 270);
    // Cells run in rows of 16: 270 = 16 * 16 + 14 gives column 14, row 16, and 135 = 8 * 16 + 7
    // gives column 7, row 8.
    EXPECT_EQ(k.CellOfFrame(270), juce::Point<int>(14, 16));
    EXPECT_EQ(k.FrameForPosition(0.5f), 135);
    EXPECT_EQ(k.CellOfFrame(135), juce::Point<int>(7, 8));
    // NaN must not reach the conversion to an integer, which would be undefined; it reads as the
    // first frame.
    EXPECT_EQ(k.FrameForPosition(std::nanf("")), 0);
}

TEST(ZvKnobStripWidget, LabelAndDrawingGeometry)
{
    ZvKnobStripWidget k;
    k.setBounds(0, 0, 66, 90);
    k.SetLabelPosition(2);
    EXPECT_FLOAT_EQ(k.LabelHeight(), 14.0f);
    k.SetLabelPosition(1);
    EXPECT_FLOAT_EQ(k.LabelHeight(), 12.8f);
    // The drawing is centred vertically with integer division: (90 - 25) / 2 = 32, one pixel less
    // above than below.
    EXPECT_EQ(k.GetDrawingBounds(0), juce::Rectangle<int>(0, (90 - 25) / 2, 66, 25));
    // A missing strip paints without reaching an integer cast of infinity.
    k.SetKnobStyle(3);
    paintToImage(k);
}

TEST(ZvKnobStripWidget, DragMovesRightPlusUp)
{
    Bound b;
    ZvKnobStripWidget k;
    k.setBounds(0, 0, 66, 90);
    k.SetValueCurve(0);
    k.SetPosition(0.5, false);
    b.bind(k);
    k.mouseDown(mouseAt(k, {30, 40}));
    // Both directions add up: 10 pixels right and 10 up make 20, so the position goes from 0.5 to
    // 0.58. The last argument is the point where the button went down.
    k.mouseDrag(mouseAt(k, {40, 30}, {}, 0, 0, {30, 40}));
    EXPECT_NEAR(k.GetPosition(), 0.5 + 20 * 0.004, 1e-5);
    k.mouseUp(mouseAt(k, {40, 30}, {}, 0, 0, {30, 40}));
    EXPECT_EQ(b.controller.count("begin"), 1);
    EXPECT_EQ(b.controller.count("end"), 1);
    k.SetParameterController(nullptr);
}

TEST(ZvFaderWidget, TicksCurveAndNegativeMaximum)
{
    ZvFaderWidget f;
    f.SetMinValue(-60.0);
    f.SetMaxValue(6.0);
    const auto ticks = f.TickValues();
    // Ticks run downwards from the maximum in steps of 3: (6 + 60) / 3 + 1 = 23.
    ASSERT_EQ(ticks.size(), 23u);
    EXPECT_EQ(ticks.front(), 6);
    EXPECT_EQ(ticks.back(), -60);
    // The scale is not linear: 0 would sit at 60 / 66 = 0.909 on a straight scale, but here it
    // sits at 0.751, leaving more travel for the top of the range.
    EXPECT_NEAR(f.ValueToPosition(0.0), 0.751315, 1e-5);
    EXPECT_NEAR(f.ValueToPosition(-12.0), 0.384673, 1e-5);

    // With both ends below zero the ticks must still exist and still descend by 3.
    ZvFaderWidget negative;
    negative.SetMinValue(-60.0);
    negative.SetMaxValue(-6.0);
    const auto steps = negative.TickValues();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[1] - steps[0], -3);
}

// Two faders of equal size share a key only when range, tick alpha and the argument agree. If one
// of these were left out of the key, differently drawn backgrounds would count as the same.
TEST(ZvFaderWidget, BackgroundKeyHoldsRangeAndStyle)
{
    ZvFaderWidget a, b;
    for (auto* f : {&a, &b})
        f->setBounds(0, 0, 60, 200);
    a.SetMinValue(-60.0);
    EXPECT_NE(a.BackgroundKey(1.0f), b.BackgroundKey(1.0f));
    b.SetMinValue(-60.0);
    EXPECT_EQ(a.BackgroundKey(1.0f), b.BackgroundKey(1.0f));
    b.SetTickAlpha(0.6f);
    EXPECT_NE(a.BackgroundKey(1.0f), b.BackgroundKey(1.0f));
    EXPECT_NE(a.BackgroundKey(1.0f), a.BackgroundKey(2.0f));
}

TEST(ZvFaderWidget, ShortFaderDragsWithoutDividingByZero)
{
    ZvFaderWidget f;
    f.setBounds(0, 0, 60, 10);
    f.SetPosition(0.5, false);
    // The drag comes without a mouseDown before it, on a fader only 10 pixels high.
    f.mouseDrag(mouseAt(f, {30, 2}));
    EXPECT_TRUE(std::isfinite(f.GetPosition()));
    paintToImage(f);
}

TEST(ZvParameterReadoutWidget, TextsBothWaysAndNaNRefused)
{
    Bound b;
    ZvParameterReadoutWidget r;
    r.SetMinValue(-60.0);
    r.SetMaxValue(6.0);
    r.SetDisplayStep(0.01);
    EXPECT_NEAR(r.GetIncrement(), 6.0, 1e-9); // set while the range was -60..0
    r.SetValue(-12.3456, 0, false);
    EXPECT_EQ(r.GetValueText(0), "-12.35");
    b.bind(r);
    r.SetValueFromText("nan");
    EXPECT_TRUE(b.controller.hostCalls().empty());
    // Unlike NaN, negative infinity has a meaning on this scale: it is taken as the minimum and
    // sent as a normal gesture.
    r.SetValueFromText("-inf");
    EXPECT_THAT(b.controller.hostCalls(), ElementsAre("begin gain", "set gain -60.000000", "end gain"));
    r.SetParameterController(nullptr);

    ZvParameterTextTransformer t;
    bool ok = false;
    // A comma works as the decimal point and unit prefixes scale the number, so "1,5k" is 1.5 *
    // 1000 and "100 ms" is 100 / 1000. In the other direction 1234.5 becomes 1.2345k, cut to two
    // decimals.
    EXPECT_DOUBLE_EQ(t.textToValue("1,5k", ok), 1500.0);
    EXPECT_DOUBLE_EQ(t.textToValue("100 ms", ok), 0.1);
    EXPECT_EQ(t.valueToText(1234.5, 2), "1.23k");
    EXPECT_EQ(t.valueToText(0.0005, 2), "0.50m");
    EXPECT_EQ(t.valueToText(0.0, 2), "0.00");
}

// A value that a host set back a hair below zero reads as zero, never "-0.00"; real negatives keep the minus.
TEST(ZvParameterReadoutWidget, NoReadoutShowsANegativeZero)
{
    ZvParameterTextTransformer t;
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {0.0, "0.00"},    {-0.0, "0.00"},    {-1e-9, "0.00"},    {-2e-5, "0.00"}, {-0.004, "0.00"},
        {-0.005, "-0.01"}, {-0.006, "-0.01"}, {-12.0, "-12.00"}, {0.004, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZvParameterReadoutWidget::displayText(c.value, 1.0, 0.01, t), c.text) << c.value;
    EXPECT_EQ(t.valueToText(-0.0, 2), "0.00");
    // At -0.001 no prefix is used, so two decimals leave zero; -0.0005 is shown in thousandths and
    // keeps its digits and its minus.
    EXPECT_EQ(t.valueToText(-0.001, 2), "0.00");
    EXPECT_EQ(t.valueToText(-0.0005, 2), "-0.50m");
}

TEST(ZvToggleButton, StatesWrapAndEveryPressEnds)
{
    Bound b;
    ZvTrackedMultistateButtonWidget button;
    button.setBounds(0, 0, 30, 30);
    b.bind(button);
    // Passing false changes the state without telling the controller, which is why no "set gain 2"
    // shows up below. The press then steps on from state 2 and wraps to 0.
    button.SetValue(2, 0, false);
    button.mouseDown(mouseAt(button, {5, 5}));
    button.mouseUp(mouseAt(button, {5, 5}));
    EXPECT_THAT(b.controller.hostCalls(), ElementsAre("begin gain", "set gain 0.000000", "end gain"));

    // Values wrap with a modulo that never goes negative: 5 gives 2, -1 gives 2 and -5 gives 1.
    // Several cases do not fit an int, such as -2147483650, so the wrap must come before the
    // conversion. NaN and infinity give state 0.
    for (auto [value, state] : {std::pair{5.0, 2}, std::pair{-1.0, 2}, std::pair{-5.0, 1}, std::pair{std::nan(""), 0},
                                std::pair{-1.0e12, 2}, std::pair{-2147483650.0, 2}, std::pair{1.0e300, 1},
                                std::pair{-HUGE_VAL, 0}})
        EXPECT_EQ(ZvTrackedMultistateButtonWidget::StateForValue(value, 3), state) << value;

    // Disabled while held: the gesture still ends.
    b.controller.calls.clear();
    button.mouseDown(mouseAt(button, {5, 5}));
    // No mouseUp follows, so disabling the button has to send the end itself, or the host would be
    // left with an open gesture.
    button.SetWidgetEnabled(false);
    EXPECT_EQ(b.controller.count("begin"), 1);
    EXPECT_EQ(b.controller.count("end"), 1);
    button.SetParameterController(nullptr);
}

TEST(ZvPopupTextWidget, SizesAndKeys)
{
    // The width is kept within 60..150 and the height within 22..44, so 200 x 18 becomes 150 x 22,
    // 40 x 60 becomes 60 x 44, and 100 x 30 passes unchanged.
    EXPECT_EQ(ZvPopupTextWidget::sizeFor({0, 0, 200, 18}), juce::Rectangle<int>(0, 0, 150, 22));
    EXPECT_EQ(ZvPopupTextWidget::sizeFor({0, 0, 40, 60}), juce::Rectangle<int>(0, 0, 60, 44));
    EXPECT_EQ(ZvPopupTextWidget::sizeFor({0, 0, 100, 30}), juce::Rectangle<int>(0, 0, 100, 30));

    Bound b;
    juce::Component top;
    top.setBounds(0, 0, 300, 300);
    Control c;
    top.addAndMakeVisible(c);
    c.setBounds(10, 10, 60, 20);
    c.SetDisplayStep(0.01);
    c.SetMinValue(0.0);
    c.SetMaxValue(100.0);
    b.bind(c);
    // Opened directly, because the test control only counts its own editor requests.
    auto* editor = ZvPopupTextWidget::open("12", &c, 0);
    editor->setText("40");
    // Ctrl+. abandons the edit: the typed 40 must not reach the controller. Return, on the editor
    // opened next, commits the same text as one gesture.
    editor->keyPressed(juce::KeyPress('.', juce::ModifierKeys::ctrlModifier, '.'));
    EXPECT_TRUE(b.controller.hostCalls().empty());
    editor = ZvPopupTextWidget::open("12", &c, 0);
    editor->setText("40");
    editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_THAT(b.controller.hostCalls(), ElementsAre("begin gain", "set gain 40.000000", "end gain"));
    // Clears out the closed editors while the control and its parent still exist.
    ZvPopupTextWidget::deleteClosedEditors();
    c.SetParameterController(nullptr);
}
