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
    paintWidget(meter);
    EXPECT_EQ(meter.getRenderer()->getClipFlash(), 1.0f);

    // A left click anywhere clears the held peak and the over zone at once.
    meter.mouseDown(mouseAt(meter, 5, 100));
    EXPECT_EQ(meter.getLevels().overCount, 0);
    EXPECT_EQ(meter.getRenderer()->getMaxOverCount(), 0);
    EXPECT_EQ(meter.getRenderer()->getHeldPeak(), 0.0f);

    ZvMeterWidget reduction;
    reduction.SetReductionStyle(true);
    reduction.SetDataSource(0, &record);
    reduction.ParameterChanged();
    EXPECT_EQ(reduction.getLevels().overCount, 0);
    EXPECT_EQ(reduction.getRenderer()->getColour(0), juce::Colour(255, 155, 0));
    reduction.SetReductionStyle(false);
    EXPECT_EQ(reduction.getRenderer()->getColour(2), juce::Colour(255, 155, 0)); // the orange stays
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
        EXPECT_EQ(meter.getBounds(), juce::Rectangle<int>(100 - c.left, 50 - c.top, 300 + c.left, c.markerH));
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
    EXPECT_EQ(controller.values[0], std::make_pair(kRangeId, 2.0));

    menu.answer = 0; // dismissed: nothing changes
    meter.mouseDown(mouseAt(meter, 5, 5, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(meter.getRangeIndex(), 2);
}

TEST_F(ZvMeterWidgetTest, WheelMovesTheReferenceInsideOneGestureAndDestructionClosesIt)
{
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
        EXPECT_NEAR(meter.getReferenceDb(), -10.0 + 0.5 * scale, 1e-6);
        meter.mouseWheelMove(mouseAt(meter, 5, 5, juce::ModifierKeys::ctrlModifier), wheel);
        EXPECT_NEAR(meter.getReferenceDb(), -10.0 + 0.6 * scale, 1e-6);
        meter.SetParameterValue(0, -0.2, false);
        wheel.deltaY = 100.0f;
        meter.mouseWheelMove(mouseAt(meter, 5, 5), wheel);
        EXPECT_DOUBLE_EQ(meter.getReferenceDb(), 0.0);
        EXPECT_EQ(controller.events, (std::vector<std::string>{ "begin " + std::to_string(kRefId) }));
        // The gesture is still waiting on its timer when the meter goes.
    }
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
    EXPECT_EQ(scale.getScaleRenderer(), nullptr);
    paintWidget(scale);
    ASSERT_NE(scale.getScaleRenderer(), nullptr);
    EXPECT_FLOAT_EQ(scale.getScaleRenderer()->getRange().max, 1.1892071f);
    scale.SetParameterValue(0, 0, false);
    EXPECT_FLOAT_EQ(scale.getScaleRenderer()->getRange().max, 2.0f);
    EXPECT_EQ(scale.getScaleRenderer()->placements().size(), 10u);
    ZvMeterCalibrationWidget tiny;
    tiny.setBounds(0, 0, 2, 2);
    EXPECT_TRUE(tiny.labelArea().isEmpty());
    paintWidget(tiny); // nothing to draw, nothing breaks
}
