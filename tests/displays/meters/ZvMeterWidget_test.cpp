/*
 * Drives the meter and calibration widgets through the calls a host makes: bind an id or a record,
 * set bounds, tick, click, scroll and paint. A tick copies levels from the bound record into the
 * widget, and the next paint lets its renderer update flash and holds. The last test runs two
 * identical panels in step, one with paint caches and partial repaints, the other painted whole,
 * and demands equal pixels. Wheel mode is a shared setting, set back at the end of the test that
 * changes it.
 */
#include "../WidgetTestSupport.h"

#include "displays/meters/ZvMeterCalibrationWidget.h"
#include "displays/meters/ZvMeterTables.h"
#include "displays/meters/ZvMeterWidget.h"

#include "core/framework/IVekPlugIn.h"
#include "widgets/base/ZvWidgetSettings.h"

#include <cmath>

using namespace displaytest;

namespace
{
// Bound to slot 0, this gives a meter its reference marker; the range id below goes to slot 1.
constexpr std::uint32_t kRefId = 0x72656620;   // 'ref '
constexpr std::uint32_t kRangeId = 0x726e6765; // 'rnge'
}

using ZvMeterWidgetTest = GuiTest;

TEST_F(ZvMeterWidgetTest, TickCopiesTheRecordAndCountsOversAtFullScale)
{
    ZvMeterWidget meter;
    meter.SetWidgetBounds(0, 0, 14, 220);
    VekMeterRecord record;
    meter.ParameterChanged(); // nothing bound: nothing copied
    EXPECT_EQ(meter.getLevels().peak, 0.0f);
    meter.SetDataSource(0, &record);
    // Word 0 is the peak, word 2 the RMS and word 4 the average. The flash starts a little below
    // full scale, while an over needs 1.0, so this value separates the two thresholds.
    record.words[0] = 0.99995f; // flashes, but is no over
    record.words[2] = 0.25f;
    record.words[4] = 0.125f;
    meter.ParameterChanged();
    EXPECT_FLOAT_EQ(meter.getLevels().rms, 0.25f);
    EXPECT_FLOAT_EQ(meter.getLevels().average, 0.125f);
    EXPECT_EQ(meter.getLevels().overCount, 0);
    record.words[0] = 1.0f;
    meter.ParameterChanged();
    EXPECT_EQ(meter.getLevels().overCount, 1);
    // The flash is set by painting, not by the tick, so it can be read after this call.
    paintWidget(meter);
    EXPECT_EQ(meter.getRenderer()->getClipFlash(), 1.0f);

    // A left click anywhere clears the held peak and the over zone at once.
    meter.mouseDown(mouseAt(meter, 5, 100));
    EXPECT_EQ(meter.getLevels().overCount, 0);
    EXPECT_EQ(meter.getRenderer()->getMaxOverCount(), 0);
    EXPECT_EQ(meter.getRenderer()->getHeldPeak(), 0.0f);

    // The record still holds a peak of 1.0, yet the reduction style counts no over.
    ZvMeterWidget reduction;
    reduction.SetReductionStyle(true);
    reduction.SetDataSource(0, &record);
    reduction.ParameterChanged();
    EXPECT_EQ(reduction.getLevels().overCount, 0);
    EXPECT_EQ(reduction.getRenderer()->getColour(0), juce::Colour(255, 155, 0));
    reduction.SetReductionStyle(false);
    EXPECT_EQ(reduction.getRenderer()->getColour(2), juce::Colour(255, 155, 0)); // the orange stays
    // Passing false enables the marker, since the argument says whether it is hidden.
    EXPECT_TRUE(meter.SetAverageMarkerHidden(false));
    EXPECT_TRUE(meter.getRenderer()->isAverageMarkerEnabled());
    EXPECT_FLOAT_EQ(float(meter.getRenderer()->getRange().max), 2.0f);
}

TEST_F(ZvMeterWidgetTest, MarkerGeometryFollowsTheHeight)
{
    struct Case
    {
        int h, markerW, markerH, top, bottom, left;
    };
    // For height 93 the marker is 86 x 160: the left inset is half its width, 43, and the bottom
    // inset is the whole extra height, 160 - 93 = 67, with the top inset of 24 included.
    for (const Case c : { Case{ 93, 86, 160, 24, 67, 43 }, Case{ 20, 18, 34, 5, 14, 9 } })
    {
        ZvMeterWidget meter;
        meter.SetParameterID(0, kRefId);
        meter.SetWidgetBounds(100, 50, 300, c.h);
        EXPECT_TRUE(meter.hasReferenceMarker());
        EXPECT_EQ(meter.getMarkerBounds().getWidth(), c.markerW);
        EXPECT_EQ(meter.getMarkerBounds().getHeight(), c.markerH);
        EXPECT_EQ(meter.getTopInset(), c.top);
        EXPECT_EQ(meter.getBottomInset(), c.bottom);
        EXPECT_EQ(meter.getLeftInset(), c.left);
        // The widget grows left, up and down to hold the marker while its right edge stays put:
        // 100, 50, 300 x 93 becomes 57, 26, 343 x 160.
        EXPECT_EQ(meter.getBounds(), juce::Rectangle<int>(100 - c.left, 50 - c.top, 300 + c.left, c.markerH));
        // The renderer works in the widget's own coordinates, one pixel inside the frame on all
        // sides.
        EXPECT_EQ(meter.getRenderer()->getBounds(), juce::Rectangle<int>(c.left + 1, c.top + 1, 298, c.h - 2));
    }
    ZvMeterWidget plain;
    plain.SetWidgetBounds(3, 4, 14, 220);
    EXPECT_FALSE(plain.hasReferenceMarker());
    EXPECT_EQ(plain.getBounds(), juce::Rectangle<int>(3, 4, 14, 220));
}

TEST_F(ZvMeterWidgetTest, RangeMenuSetsTheRangeSlot)
{
    RecordingController controller;
    ZvMeterWidget meter;
    meter.SetParameterID(1, kRangeId);
    meter.SetParameterController(&controller);
    meter.SetWidgetBounds(0, 0, 14, 220);
    // Item ids are the range index plus one, because a menu returns 0 when dismissed. Answer 3
    // therefore selects index 2, and the initial id 1 stands for index 0.
    ScriptedMenu menu(3);
    meter.mouseDown(mouseAt(meter, 5, 5, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ(menu.shown, 1);
    EXPECT_EQ(menu.items.size(), 5u);
    EXPECT_EQ(menu.items[0].text, "54 dB");
    EXPECT_TRUE(menu.items[0].isTicked);
    EXPECT_EQ(menu.initialId, 1);
    EXPECT_EQ(meter.getRangeIndex(), 2);
    const ZvMeterScaleLaw& law = meter.getRenderer()->getRange();
    EXPECT_FLOAT_EQ(law.max, 1.1892071f);
    EXPECT_FLOAT_EQ(law.min, float(std::pow(10.0, -1.2)));
    EXPECT_EQ(law.ratioLaw, 1);
    ASSERT_EQ(controller.values.size(), 1u);
    // The controller receives the range index as a plain number, not scaled to 0..1.
    EXPECT_EQ(controller.values[0], std::make_pair(kRangeId, 2.0));

    menu.answer = 0; // dismissed: nothing changes
    meter.mouseDown(mouseAt(meter, 5, 5, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(meter.getRangeIndex(), 2);
}

TEST_F(ZvMeterWidgetTest, WheelMovesTheReferenceInsideOneGestureAndDestructionClosesIt)
{
    // Declared outside the inner scope because the meter still reports to it from its destructor.
    RecordingController controller;
    ZvWidgetSettings::mouseWheelMode() = 1;
    const double scale = ZvWidgetSettings::wheelDeltaScale();
    {
        ZvMeterWidget meter;
        meter.SetParameterID(0, kRefId);
        meter.SetParameterController(&controller);
        meter.SetWidgetBounds(0, 0, 300, 20);
        meter.SetParameterValue(0, -10.0, false);
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = 1.0f;
        meter.mouseWheelMove(mouseAt(meter, 5, 5), wheel);
        // A wheel step of 1 moves the reference by 0.5 times the scale, and with ctrl held by 0.1
        // times, which makes 0.6 in total after the second move.
        EXPECT_NEAR(meter.getReferenceDb(), -10.0 + 0.5 * scale, 1e-6);
        meter.mouseWheelMove(mouseAt(meter, 5, 5, juce::ModifierKeys::ctrlModifier), wheel);
        EXPECT_NEAR(meter.getReferenceDb(), -10.0 + 0.6 * scale, 1e-6);
        meter.SetParameterValue(0, -0.2, false);
        wheel.deltaY = 100.0f;
        meter.mouseWheelMove(mouseAt(meter, 5, 5), wheel);
        // The reference stops at 0 dB however far the wheel turns.
        EXPECT_DOUBLE_EQ(meter.getReferenceDb(), 0.0);
        // Three wheel moves share one begin; a begin per move would split the edit into separate
        // gestures.
        EXPECT_EQ(controller.events, (std::vector<std::string>{ "begin " + std::to_string(kRefId) }));
        // The gesture is still waiting on its timer when the meter goes.
    }
    // Destruction adds exactly one end, so the controller is not left with an open gesture.
    EXPECT_EQ(controller.events.size(), 2u);
    EXPECT_EQ(controller.events.back(), "end " + std::to_string(kRefId));
    ZvWidgetSettings::mouseWheelMode() = 2;
}

TEST_F(ZvMeterWidgetTest, CalibrationTakesTheStoredRangeAtItsFirstPaint)
{
    ZvMeterCalibrationWidget scale;
    scale.setBounds(0, 0, 20, 220);
    EXPECT_EQ(scale.labelArea(), juce::Rectangle<int>(1, 1, 18, 218));
    scale.SetParameterValue(0, 2, false);
    // The scale renderer is created by the first paint. A range set earlier has to be stored and
    // handed over then, while a later one reaches the renderer at once.
    EXPECT_EQ(scale.getScaleRenderer(), nullptr);
    paintWidget(scale);
    ASSERT_NE(scale.getScaleRenderer(), nullptr);
    EXPECT_FLOAT_EQ(scale.getScaleRenderer()->getRange().max, 1.1892071f);
    scale.SetParameterValue(0, 0, false);
    EXPECT_FLOAT_EQ(scale.getScaleRenderer()->getRange().max, 2.0f);
    EXPECT_EQ(scale.getScaleRenderer()->placements().size(), 10u);
    ZvMeterCalibrationWidget tiny;
    tiny.setBounds(0, 0, 2, 2);
    // The one pixel border on each side uses up a 2 x 2 widget completely.
    EXPECT_TRUE(tiny.labelArea().isEmpty());
    paintWidget(tiny); // nothing to draw, nothing breaks
}

namespace
{
// An opaque picture under two meters and the calibration strip between them, which each meter overlaps.
struct MeterPanel : juce::Component
{
    MeterPanel()
    {
        setSize(60, 240);
        strip.setBounds(17, 10, 20, 220);
        // Added first, so the meters paint over it. The strip covers columns 17 to 36 and the
        // meters 6 to 19 and 34 to 47, an overlap of three columns on each side.
        addAndMakeVisible(strip);
        for (int i = 0; i < 2; ++i)
        {
            meters[i].SetClock(clock.clock());
            meters[i].SetWidgetBounds(i == 0 ? 6 : 34, 10, 14, 220);
            meters[i].SetDataSource(0, &record);
            addAndMakeVisible(meters[i]);
        }
    }
    void paint(juce::Graphics& g) override
    {
        // The colour changes with position, so a cached background drawn in the wrong place shows
        // up as differing pixels.
        g.setGradientFill(juce::ColourGradient(juce::Colour(40, 60, 90), 0, 0, juce::Colour(200, 170, 120), 60, 240, false));
        g.fillAll();
    }
    juce::Image render(float scale)
    {
        juce::Image image(juce::Image::ARGB, int(60 * scale), int(240 * scale), true);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        paintEntireComponent(g, false);
        return image;
    }
    // The sine keeps the peak between 0.05 and 0.95, below the clip level, so tick 3 is the one
    // clip. The 70 silent ticks last about 2.3 seconds, longer than the two second hold.
    void tick(int i)
    {
        // Rising and falling, a clip (flash and over zone) at tick 3, silence from tick 40 while the holds
        // run out.
        record.words[0] = i >= 40 ? 0.0f : i == 3 ? 1.0f : float(0.5 + 0.45 * std::sin(i * 0.4));
        record.words[2] = record.words[0] * 0.7f;
        record.words[4] = record.words[0] * 0.5f;
        record.words[1] = i == 3 ? 1.0f : 0.0f;
        for (auto& m : meters)
            m.ParameterChanged();
        clock.advance(1.0 / 30);
    }

    // Declared before the meters, which use the clock and the record: members are destroyed in
    // reverse order, so both outlive their users.
    ManualClock clock;
    VekMeterRecord record;
    ZvMeterCalibrationWidget strip;
    ZvMeterWidget meters[2];
};

int differingPixels(const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt(x, y) != b.getPixelAt(x, y);
    return n;
}
} // namespace

// On screen a meter paints its frame and what lies beneath from its cache and is opaque, and a tick repaints
// only the rows of the bar its ends and markers leave or reach: every tick must leave the pixels a whole plain
// paint gives, at 1x and 2x.
TEST_F(ZvMeterWidgetTest, ACachedMeterRepaintingItsBarGivesThePixelsOfAWholePlainPaint)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        MeterPanel cached, plain;
        for (auto& m : cached.meters)
        {
            // Rendering into an image does not build the cache, so the test does it by hand, at
            // the scale it will paint with.
            m.UpdatePaintCache(scale);
            m.SetAverageMarkerHidden(false);
        }
        for (auto& m : plain.meters)
            m.SetAverageMarkerHidden(false);
        int partial = 0;
        ASSERT_TRUE(cached.meters[0].isOpaque());
        // This image is kept and patched through all the ticks, so a row missed once stays wrong
        // and is caught. The plain panel is rendered exactly once per tick, since painting also
        // fades the flash.
        juce::Image shown = cached.render(scale);
        EXPECT_EQ(differingPixels(shown, plain.render(scale)), 0) << scale;
        for (int i = 0; i < 110; ++i)
        {
            cached.tick(i);
            plain.tick(i);
            // What a tick repaints.
            juce::RectangleList<int> region;
            for (auto& m : cached.meters)
            {
                ZvMeterRenderer& r = *m.getRenderer();
                if (!r.hasChanged(m.getLevels()))
                    continue;
                // Asked before the paint below, which would make the new levels the drawn ones and
                // leave no change to report.
                const auto area = r.changedArea(m.getLevels());
                partial += area.getHeight() < r.getBarArea().getHeight();
                // The area is in meter coordinates; the position moves it into the panel, where
                // the clip region is set.
                region.add((area + m.getPosition()).getIntersection(m.getBounds()));
            }
            if (i == 6) // a new range: strip and meters repaint whole
                for (MeterPanel* panel : { &cached, &plain })
                {
                    panel->strip.SetParameterValue(0, 3, false);
                    for (auto& m : panel->meters)
                    {
                        m.SetParameterValue(1, 3, false);
                        region.add(m.getBounds());
                    }
                    // The list is filled once per panel with the same rectangles, which is
                    // harmless because both have the same layout.
                    region.add(panel->strip.getBounds());
                }
            {
                juce::Graphics g(shown);
                g.addTransform(juce::AffineTransform::scale(scale));
                // Set after the scale transform, so the region stays in unscaled panel coordinates
                // at 2x as well.
                g.reduceClipRegion(region);
                {
                    juce::Graphics::ScopedSaveState state(g);
                    g.setColour(juce::Colours::transparentBlack); // the region is cleared first, as on screen
                    // The true replaces the pixels. Blending transparent black would leave the old
                    // ones in place and hide a meter that fails to repaint its background. The
                    // clip limits the bounding box to the region itself.
                    g.getInternalContext().fillRect(region.getBounds(), true);
                }
                cached.paintEntireComponent(g, false);
            }
            EXPECT_EQ(differingPixels(shown, plain.render(scale)), 0) << scale << " tick " << i;
            if (i == 6)
            {
                // The new range dropped the cache and the painting beneath came back; on screen that paint
                // builds the cache again.
                EXPECT_FALSE(cached.meters[0].isOpaque());
                for (auto& m : cached.meters)
                    m.UpdatePaintCache(scale);
            }
        }
        // Out of at most 220, two meters over 110 ticks. Without this check the test would also
        // pass if whole bars were repainted.
        EXPECT_GT(partial, 60); // most ticks repaint a few rows of each bar
        EXPECT_TRUE(cached.meters[0].IsPaintCacheValid());
        EXPECT_FALSE(plain.meters[0].IsPaintCacheValid()); // off screen a meter paints plainly
    }
}
