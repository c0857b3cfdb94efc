/*
 * Drives the knee diagram widgets through their parameter slots and a meter record, then checks
 * the model, the dot and the painted pixels. Slot values go into the curve model, and
 * ParameterChanged places the dot from the record.
 */
#include "../WidgetTestSupport.h"

#include "displays/dynamics/ZvKneeDiagramWidget.h"

#include "core/framework/IVekPlugIn.h"

#include <cmath>

using namespace displaytest;

using KneeDiagramTest = GuiTest;

TEST_F(KneeDiagramTest, SlotsDriveTheModel)
{
    ZvKneeDiagramWidget knee;
    knee.setBounds(0, 0, 200, 200);
    // The model's mode is the slot value minus one: 3 selects mode 2, and the 1 further down
    // selects mode 0.
    knee.SetParameterValue(5, 3, false);
    knee.SetParameterValue(2, -20, false);
    knee.SetParameterValue(3, 2, false);
    knee.SetParameterValue(4, 0, false);
    double y = 0.0;
    ASSERT_TRUE(knee.curve(1.0, y));
    EXPECT_NEAR(y, 0.316228, 1e-6);
    // Turns on automatic make-up, which lifts full scale from 0.316 back to 1.0.
    knee.SetParameterValue(0, 1, false);
    knee.curve(1.0, y);
    EXPECT_NEAR(y, 1.0, 1e-9);
    knee.SetParameterValue(2, 50, false); // above the slot's maximum of 0 dB
    EXPECT_DOUBLE_EQ(knee.GetDisplayedValue(2), 0.0);
    knee.SetParameterValue(5, 1, false);
    EXPECT_EQ(knee.getModel().mode, 0);

    ZvGateKneeDiagramWidget gate;
    EXPECT_EQ(gate.getModel().mode, 1);
    gate.SetParameterValue(5, 3, false);
    EXPECT_EQ(gate.getModel().mode, 2);
}

TEST_F(KneeDiagramTest, DotNeedsALevelAndAPlot)
{
    ZvKneeDiagramWidget knee;
    knee.setBounds(0, 0, 200, 200);
    knee.ParameterChanged();
    // The dot is parked outside the widget when there is nothing to show.
    EXPECT_EQ(knee.getDot(), juce::Point<float>(-10.0f, -10.0f));
    VekMeterRecord record;
    knee.SetDataSource(0, &record);
    knee.ParameterChanged(); // silence: no dot, nothing infinite reaches a pixel
    EXPECT_EQ(knee.getDot(), juce::Point<float>(-10.0f, -10.0f));
    // The widget keeps the pointer to the record, so new values count at the next
    // ParameterChanged. The word is a power: 10 * log10(0.01) = -20 dB.
    record.words[5] = 0.01f; // input -20 dB
    record.words[3] = 1.0f;
    knee.ParameterChanged();
    const juce::Rectangle<int> plot = knee.getPlotBounds();
    EXPECT_TRUE(plot.toFloat().contains(knee.getDot()));
    const juce::Image image = paintWidget(knee);
    const juce::Colour c = image.getPixelAt(int(knee.getDot().x), int(knee.getDot().y));
    EXPECT_GT(c.getRed(), 200);
    EXPECT_LT(c.getGreen(), 60);
}

TEST_F(KneeDiagramTest, GridLabelsAndAFunctionCurve)
{
    AMKneeDiagramWidget am;
    am.setBounds(0, 0, 240, 200);
    double y = 0.0;
    EXPECT_FALSE(am.curve(0.5, y)); // no function: grid, diagonal and title only
    paintWidget(am);
    // Halving the dB value is a square root on the linear scale, so 0.01 becomes 0.1.
    am.SetFunction([](double db) { return db / 2; });
    ASSERT_TRUE(am.curve(0.01, y));
    EXPECT_NEAR(y, 0.1, 1e-12);
    const juce::Image image = paintWidget(am);
    // The curve crosses the plot at the level of -20 dB input, above the diagonal.
    ZvGraphPlotter& p = am.getPlotter();
    const int x = int(p.xToPixel(0.01)), row = int(p.yToPixel(0.1));
    bool green = false;
    // A few rows around the computed one are searched, since rounding and line width can shift the
    // stroke.
    for (int dy = -3; dy <= 3; ++dy)
        green = green || image.getPixelAt(x, row + dy).getGreen() > 150;
    EXPECT_TRUE(green);
}
