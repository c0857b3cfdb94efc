/*
 * Checks how a knob picks a frame from its position, paints it and turns mouse drags into
 * parameter changes. Expected pictures come from the knob's own frames: the tests look up a frame
 * by position, paint the knob offscreen and compare pixels, or sample the lit arc at a known
 * angle. Gestures are fed in as synthetic mouse events, and a recording controller counts the
 * resulting calls. The embedded resource table is shared by the whole process, so the test that
 * swaps it must put it back before another test loads frames.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/knobs/ZvKnobWidget.h"
#include "widgets/resources/ZvEmbeddedResources.h"
#include "widgets/resources/ZvResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace zvwidgettest;

namespace
{
constexpr auto kGain = fourCC("gain");

// Frames are drawn with a lit arc from -135 degrees; a point of the arc at `deg` is lit when the frame's
// value has passed it.
bool arcLitAt(const juce::Image& frame, float deg)
{
    // Angles run clockwise from the top, so -90 is 9 o'clock and 90 is 3 o'clock. In a frame 200
    // wide, r is 89 and 90 degrees samples pixel (189, 100).
    const float w = static_cast<float>(frame.getWidth());
    const float r = w * 0.445f, a = juce::degreesToRadians(deg);
    const auto c = frame.getPixelAt(juce::roundToInt(w * 0.5f + r * std::sin(a)), juce::roundToInt(w * 0.5f - r * std::cos(a)));
    // Both limits are needed: a nearly black pixel can still be saturated, and a pale grey one can
    // be bright.
    return c.getSaturation() > 0.4f && c.getBrightness() > 0.5f;
}
} // namespace

TEST(ZvKnobWidget, CompiledInFramesForBothStyles)
{
    std::set<std::uint32_t> hashes;
    for (int style = 0; style < 2; ++style)
    {
        ZvKnobWidget knob(style);
        // Names count from 1 while GetFrame counts from 0, hence n - 1 below.
        for (int n = 1; n <= ZvKnobWidget::kFrameCount; ++n)
        {
            const auto name = ZvKnobWidget::FrameName(style, n);
            hashes.insert(embeddedResourceHash(name.toRawUTF8()));
            const auto frame = knob.GetFrame(n - 1);
            ASSERT_TRUE(frame.isValid()) << name;
            EXPECT_EQ(frame.getWidth(), frame.getHeight());
        }
        // The value arc grows with the frame: dark at the first, lit past the top at the last.
        EXPECT_FALSE(arcLitAt(knob.GetFrame(0), -90.0f));
        EXPECT_TRUE(arcLitAt(knob.GetFrame(52), -90.0f));
        EXPECT_TRUE(arcLitAt(knob.GetFrame(52), 90.0f));
        // The middle frame has lit the left side of the arc but has not reached the right.
        EXPECT_TRUE(arcLitAt(knob.GetFrame(26), -90.0f));
        EXPECT_FALSE(arcLitAt(knob.GetFrame(26), 90.0f));
    }
    EXPECT_EQ(hashes.size(), 106u); // no two frame names share a hash
    EXPECT_EQ(ZvKnobWidget::FrameName(0, 1), "_01_png");
    EXPECT_EQ(ZvKnobWidget::FrameName(1, 53), "_53_png2");
    // Starts non-zero so that the check below proves a failed lookup writes 0.
    std::size_t size = 1;
    EXPECT_EQ(getEmbeddedResource("_54_png", size), nullptr);
    EXPECT_EQ(size, 0u);
    // Styles outside 0 and 1 are clamped to the nearer one.
    EXPECT_EQ(ZvKnobWidget(7).GetStyle(), 1);
    EXPECT_EQ(ZvKnobWidget(-3).GetStyle(), 0);
}

TEST(ZvKnobWidget, FrameForPosition)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float position;
        // Positions round to the nearest of 52 steps: 0.0096 * 52 = 0.499 gives frame 0, and 0.01
        // * 52 = 0.52 gives frame 1. Finite values out of range clamp, even 1e30, but NaN and both
        // infinities fall back to frame 0.
        int frame;
    } cases[] = {{0.0f, 0},  {1.0f, 52}, {0.5f, 26},       {0.0096f, 0}, {0.01f, 1}, {0.99f, 51},
                 {-0.5f, 0}, {1.5f, 52}, {std::nanf(""), 0}, {inf, 0},     {-inf, 0}, {1e30f, 52}};
    for (const auto& c : cases)
        EXPECT_EQ(ZvKnobWidget::FrameForPosition(c.position), c.frame) << c.position;
}

TEST(ZvKnobWidget, PaintsTheFrameOfItsValueStretched)
{
    ZvKnobWidget knob(0);
    const auto first = knob.GetFrame(0);
    ASSERT_TRUE(first.isValid());
    const int size = first.getWidth();
    // Bounds equal to the frame's size mean no scaling, so pixels can be compared exactly.
    knob.setBounds(0, 0, size, size);
    knob.SetValueCurve(0);
    for (const float p : {0.0f, 0.3f, 0.77f, 1.0f})
    {
        knob.SetPosition(p, false);
        const auto painted = paintToImage(knob);
        const auto expected = knob.GetFrame(ZvKnobWidget::FrameForPosition(p));
        int differing = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                differing += painted.getPixelAt(x, y) != expected.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << p;
    }
    // Stretched over a widget twice as wide: the lit arc's 3 o'clock point moves to twice its x.
    knob.setBounds(0, 0, 2 * size, size);
    knob.SetPosition(1.0, false);
    const auto wide = paintToImage(knob);
    // With a frame size of 100 the widget is 200 wide, and the sample falls at x = 189, y = 50.
    EXPECT_TRUE(wide.getPixelAt(juce::roundToInt(2.0f * size * (0.5f + 0.445f)), size / 2).getSaturation() > 0.4f);
}

TEST(ZvKnobWidget, StateOverlayInsideAOnePixelBorder)
{
    ZvKnobWidget knob(1);
    knob.setBounds(0, 0, 40, 40);
    knob.SetParameterState(0, true, 3); // blue
    const auto image = paintToImage(knob, 1.0f, juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colours::white);
    const auto inside = image.getPixelAt(1, 1);
    // White has equal blue and red, so more blue than red shows the tint starts one pixel in.
    EXPECT_GT(inside.getBlue(), inside.getRed());
}

TEST(ZvKnobWidget, DragsInOneGestureWithFineReanchor)
{
    RecordingController controller;
    ZvKnobWidget knob(0);
    knob.setBounds(0, 0, 48, 48);
    knob.SetValueCurve(0);
    knob.SetPosition(0.5, false);
    knob.SetParameterID(0, kGain);
    knob.SetParameterController(&controller);
    // Drops whatever attaching the controller recorded, so the counts below cover the gesture
    // alone.
    controller.calls.clear();

    knob.mouseDown(mouseAt(knob, {20, 20}));
    knob.mouseDrag(mouseAt(knob, {30, 15}, {}, 0, 0, {20, 20})); // 10 right + 5 up
    EXPECT_NEAR(knob.GetPosition(), 0.5 + 15 * 0.004, 1e-5);
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    // Pressing ctrl without moving only re-anchors the drag, leaving the value at 0.56. Otherwise
    // the fine rate would apply to the distance already covered, and the value would jump.
    knob.mouseDrag(mouseAt(knob, {30, 15}, ctrl, 0, 0, {20, 20})); // fine from here
    knob.mouseDrag(mouseAt(knob, {40, 15}, ctrl, 0, 0, {20, 20}));
    EXPECT_NEAR(knob.GetPosition(), 0.56 + 10 * 0.001, 1e-5);
    // 1015 pixels up at 0.001 each would add 1.015 to 0.57, so the value stops at 1.
    knob.mouseDrag(mouseAt(knob, {40, -1000}, ctrl, 0, 0, {20, 20}));
    EXPECT_FLOAT_EQ(knob.GetPosition(), 1.0f);
    knob.mouseUp(mouseAt(knob, {40, -1000}, ctrl, 0, 0, {20, 20}));
    EXPECT_EQ(controller.count("begin"), 1);
    EXPECT_EQ(controller.count("end"), 1);
    // Three of the moves change the value: to 0.56, to 0.57 and to 1.
    EXPECT_GE(controller.count("set"), 3);

    // Disabled: no gesture, no value.
    controller.calls.clear();
    knob.setEnabled(false);
    knob.mouseDown(mouseAt(knob, {20, 20}));
    knob.mouseDrag(mouseAt(knob, {20, 0}, {}, 0, 0, {20, 20}));
    knob.mouseUp(mouseAt(knob, {20, 0}, {}, 0, 0, {20, 20}));
    EXPECT_TRUE(controller.hostCalls().empty());
    knob.SetParameterController(nullptr);
}

TEST(ZvKnobWidget, MissingFramesPaintNothing)
{
    static const ZvEmbeddedResource none[] = {{"_01_png", "x", 1}};
    // The checks up to the restoring call are EXPECTs, which carry on after a failure; an ASSERT
    // would return early and leave this table in place for later tests.
    setEmbeddedResourceTable(none, 1); // a frame that does not decode, and 52 that are not there
    {
        ZvKnobWidget knob(0);
        EXPECT_FALSE(knob.GetFrame(0).isValid());
        EXPECT_FALSE(knob.GetFrame(52).isValid());
        knob.setBounds(0, 0, 30, 30);
        const auto image = paintToImage(knob);
        EXPECT_EQ(image.getPixelAt(15, 15).getAlpha(), 0);
    }
    setEmbeddedResourceTable(nullptr, 0); // back to the compiled-in frames
    std::size_t size = 0;
    EXPECT_NE(getEmbeddedResource("_01_png", size), nullptr);
    EXPECT_GT(size, 1u);
}
