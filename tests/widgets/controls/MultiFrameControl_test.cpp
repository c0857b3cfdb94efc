/*
 * Checks a control that shows one image out of a numbered series: its scaling, choice of frame,
 * painting, dragging, wheel steps and double click. A test builds a frame set in memory, hands its
 * address to the control, sets the widget bounds, then calls the mouse handlers directly and reads
 * back the frame, the painted pixels or the recorded host calls. Where the images matter,
 * one-coloured PNG files are written and the resource lookup is pointed at them before the control
 * paints. Time comes from a manual clock where steps depend on it.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/controls/ZvMultiFrameControl.h"
#include "widgets/resources/ZvResources.h"

#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zvwidgettest;
using testing::ElementsAre;

namespace
{
constexpr auto kPos = fourCC("posn");
constexpr auto kOn = fourCC("onof");

// Frame images of one colour each ("f0.png", "f1.png", ...) in a resource folder.
class FrameFolder
{
public:
    // Colour number i goes into the file that frameSet() names for frame i, so a painted colour
    // tells which frame was drawn. There are only as many files as colours.
    explicit FrameFolder(std::vector<juce::uint32> colours)
    {
        const juce::File dir(juce::String(folder.path().string()));
        for (size_t i = 0; i < colours.size(); ++i)
        {
            juce::Image image(juce::Image::ARGB, 8, 8, true);
            image.clear(image.getBounds(), juce::Colour(colours[i]));
            // The stream closes at the end of each pass, so the files are complete on disk before
            // the folder is put in use.
            juce::FileOutputStream out(dir.getChildFile("f" + juce::String(static_cast<int>(i)) + ".png"));
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        setResourceFolderOverride(dir);
    }
    // The body runs before the folder member is destroyed, so the lookup is reset while the
    // temporary folder's guard still exists.
    ~FrameFolder() { setResourceFolderOverride({}); }

private:
    zvtest::TempFolder folder;
};

// Leaving names at -1 gives one name per frame. A number of its own puts the list out of step with
// frameCount: frameSet(4, 2) claims four frames but names only f0.png and f1.png.
ZvMultiFrameSet frameSet(int count, int names = -1)
{
    ZvMultiFrameSet set;
    set.designWidth = 200;
    set.designHeight = 100;
    set.anchorX = 50;
    set.anchorY = 40;
    set.scaleReference = 7;
    set.hitWidth = 20;
    set.hitHeight = 10;
    set.frameCount = count;
    for (int i = 0; i < (names < 0 ? count : names); ++i)
        set.imageNames.push_back("f" + juce::String(i) + ".png");
    return set;
}

bool anyPixel(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return true;
    return false;
}
} // namespace

TEST(ZvMultiFrameControl, WithoutAFrameSetDrawsNothingAndTakesNoClicks)
{
    ZvMultiFrameControl control;
    control.SetWidgetBounds(5, 6, 40, 30);
    EXPECT_EQ(control.getBounds(), juce::Rectangle<int>(5, 6, 40, 30));
    EXPECT_FALSE(control.hitTest(20, 15));
    EXPECT_FALSE(anyPixel(paintToImage(control)));
    // -1 means no frame at all, as opposed to 0, the first frame of a set.
    EXPECT_EQ(control.CurrentFrame(), -1);
}

TEST(ZvMultiFrameControl, ScalesTheDesignToTheWidthAroundTheAnchor)
{
    const auto set = frameSet(3);
    ZvMultiFrameControl control(&set);
    control.SetWidgetBounds(10, 20, 100, 50); // l = 0.5
    EXPECT_EQ(control.getBounds(), juce::Rectangle<int>(10, 20, 100, 50));
    // The anchor (50, 40) lands on (25, 20) at half size, and the hit area is centred on it: x =
    // 25 - 5 = 20, y = 20 - 2.5, cut to 17. The area is relative to the control, so the bounds'
    // origin (10, 20) does not enter.
    EXPECT_EQ(control.GetHitArea(), juce::Rectangle<int>(20, 17, 10, 5));
    EXPECT_TRUE(control.hitTest(25, 19));
    EXPECT_FALSE(control.hitTest(5, 5));

    // A height out of the design's proportion moves y by the anchor's share of the difference.
    control.SetWidgetBounds(0, 0, 400, 100); // l = 2, ay x (h / dh - l) = 40 x (1 - 2)
    EXPECT_EQ(control.getBounds(), juce::Rectangle<int>(0, -40, 400, 200));
    EXPECT_EQ(control.GetHitArea(), juce::Rectangle<int>(80, 70, 40, 20));
}

TEST(ZvMultiFrameControl, DegenerateFrameSetsNeitherDivideByZeroNorReadPastTheNames)
{
    FrameFolder images({0xffff0000, 0xff00ff00});
    ManualClock clock;
    // Besides empty and negative counts, there are sets with fewer names than frames, where the
    // upper positions lead to frames without a name, and design sizes that cannot serve as a
    // divisor.
    const struct
    {
        int count, names, designWidth, designHeight;
    } cases[] = {{0, 0, 200, 100}, {1, 1, 200, 100}, {-3, 0, 200, 100}, {4, 2, 200, 100},
                 {2, 2, 0, 100},   {2, 2, 200, 0},   {2, 2, -5, -5}};
    for (const auto& c : cases)
    {
        auto set = frameSet(c.count, c.names);
        set.designWidth = c.designWidth;
        set.designHeight = c.designHeight;
        ZvMultiFrameControl control(&set);
        control.SetWidgetBounds(0, 0, 40, 20);
        EXPECT_GT(control.getWidth(), 0) << c.count << " " << c.designWidth;
        control.SetDisplayStep(1.0);
        for (double p : {0.0, 0.5, 1.0})
        {
            control.SetPosition(p, false);
            paintToImage(control);
        }
        control.NudgePosition(1.0f, false, false);
        clock.now += 200.0;
        control.mouseDown(mouseAt(control, {5, 5}));
        control.mouseDrag(mouseAt(control, {5, 0}, {}, 0, 0, {5, 5}));
        control.mouseUp(mouseAt(control, {5, 0}));
        // This is an upper bound only, so -1 passes too. For a count of -3 the limit is 0, not -4.
        EXPECT_LE(control.CurrentFrame(), std::max(0, c.count - 1));
    }
}

TEST(ZvMultiFrameControl, ShowsTheFrameOfItsPositionStretched)
{
    FrameFolder images({0xffff0000, 0xff00ff00, 0xff0000ff});
    const auto set = frameSet(3);
    ZvMultiFrameControl control(&set);
    control.SetWidgetBounds(0, 0, 40, 20);
    // Three frames share the range as position x 2, rounded: 0.24 gives 0.48 and frame 0, 0.26
    // gives 0.52 and frame 1, 0.74 gives 1.48 and still frame 1.
    const struct
    {
        double position;
        juce::uint32 colour;
    } cases[] = {{0.0, 0xffff0000}, {0.24, 0xffff0000}, {0.26, 0xff00ff00}, {0.74, 0xff00ff00}, {1.0, 0xff0000ff}};
    for (const auto& c : cases)
    {
        control.SetPosition(c.position, false);
        const auto image = paintToImage(control);
        // Two opposite corners of the 40 x 20 control are read, so an 8 x 8 image drawn at its own
        // size would fail.
        EXPECT_EQ(image.getPixelAt(1, 1), juce::Colour(c.colour)) << c.position;
        EXPECT_EQ(image.getPixelAt(38, 18), juce::Colour(c.colour)) << c.position;
    }
}

TEST(ZvMultiFrameControl, ATwoFrameSwitchFlipsOncePerPress)
{
    const auto set = frameSet(2);
    RecordingController controller;
    ZvMultiFrameControl control(&set);
    control.SetParameterController(&controller);
    control.SetParameterID(0, kPos);
    control.SetWidgetBounds(0, 0, 100, 50);
    control.SetPosition(0.0, false);

    // The press is at the centre of the hit area. The drag then runs above and below that point,
    // and none of its moves may add a second set call or flip the switch back.
    control.mouseDown(mouseAt(control, {25, 20}));
    for (float y : {10.0f, 0.0f, 30.0f, 45.0f})
        control.mouseDrag(mouseAt(control, {25, y}, {}, 0, 0, {25, 20}));
    control.mouseUp(mouseAt(control, {25, 45}));
    EXPECT_THAT(controller.hostCalls(), ElementsAre("begin posn", "set posn 1.000000", "end posn"));
    EXPECT_EQ(control.GetPosition(), 1.0f);

    controller.calls.clear();
    control.mouseDown(mouseAt(control, {25, 20}));
    control.mouseUp(mouseAt(control, {25, 20}));
    EXPECT_THAT(controller.hostCalls(), ElementsAre("begin posn", "set posn 0.000000", "end posn"));
}

TEST(ZvMultiFrameControl, DiscreteWheelStepsAtMostOneFramePer100Ms)
{
    const auto set = frameSet(4);
    ManualClock clock;
    ZvMultiFrameControl control(&set);
    control.SetMaxValue(3.0);
    control.SetDisplayStep(1.0);
    control.SetWidgetBounds(0, 0, 100, 50);
    control.SetValue(0.0, 0, false);
    const auto alt = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    // The clock is set before the event is sent, because the control decides by the time of the
    // turn whether it may step.
    auto turn = [&](double at, float dy, bool inertial = false) {
        clock.now = at;
        auto w = wheel(dy);
        w.isInertial = inertial;
        control.mouseWheelMove(mouseAt(control, {25, 20}, alt), w);
    };
    turn(1000.0, 0.5f);
    turn(1050.0, 0.5f);
    EXPECT_EQ(control.CurrentFrame(), 1);
    // 120 ms after the accepted turn at 1000, but only 70 ms after the ignored one at 1050: a
    // refused turn does not restart the wait.
    turn(1120.0, 0.5f);
    EXPECT_EQ(control.CurrentFrame(), 2);
    turn(1300.0, 0.5f, true); // inertial
    turn(1400.0, 0.0f);       // no movement
    EXPECT_EQ(control.CurrentFrame(), 2);
    turn(1500.0, -0.5f);
    EXPECT_EQ(control.CurrentFrame(), 1);
    EXPECT_NEAR(control.GetDisplayedValue(0), 1.0, 1e-6);
    control.timerCallback(); // ends the wheel gesture
}

TEST(ZvMultiFrameControl, DoubleClickTogglesTheBoundStateWhichDimsTheFrame)
{
    FrameFolder images({0xffff0000, 0xff00ff00});
    const auto set = frameSet(2);
    RecordingController controller;
    ZvMultiFrameControl control(&set);
    control.SetParameterController(&controller);
    control.SetWidgetBounds(0, 0, 40, 20);

    // The handler is called directly, so JUCE's own hit testing plays no part, although (5, 5)
    // lies outside the small hit area.
    control.mouseDoubleClick(mouseAt(control, {5, 5})); // slot 1 not bound
    EXPECT_TRUE(controller.hostCalls().empty());
    EXPECT_EQ(paintToImage(control).getPixelAt(5, 5).getAlpha(), 255);

    control.SetParameterID(0, kPos);
    control.SetParameterID(1, kOn);
    // 0.25 x 255 is 63.75, hence 64 with one step of tolerance for rounding.
    EXPECT_NEAR(paintToImage(control).getPixelAt(5, 5).getAlpha(), 64, 1); // state on: drawn at 0.25
    control.mouseDoubleClick(mouseAt(control, {5, 5}));
    EXPECT_THAT(controller.hostCalls(), ElementsAre("begin onof", "set onof 0.000000", "end onof"));
    EXPECT_FALSE(control.IsStateOn());
    EXPECT_EQ(paintToImage(control).getPixelAt(5, 5).getAlpha(), 255);
}
