#include "displays/xover/ZvXoverTransferFunctionWidget.h"

#include "../SolidResourceImages.h"
#include "../WidgetTestSupport.h"
#include "XoverReference.h"

#include "core/framework/IVekPlugIn.h"

#include <cmath>

namespace
{
using namespace displaytest;

// Eight rows: enough for every band count used here.
const std::int32_t kColours[] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255,
                                  255, 0, 255, 255, 0, 255, 255, 255, 128, 128, 128, 255, 255, 255, 255, 255 };

class Xover : public GuiTest
{
protected:
    std::unique_ptr<ZvXoverTransferFunctionWidget> make(std::uint32_t n)
    {
        auto w = std::make_unique<ZvXoverTransferFunctionWidget>(n, kColours);
        w->setBounds(0, 0, 420, 200);
        return w;
    }
    static juce::Point<float> grip(ZvXoverTransferFunctionWidget& w, int i)
    {
        return { float(w.getHandleX(i)), float(w.getPlotBounds().getBottom() - 8) };
    }
};

TEST_F(Xover, StartsWithDefinedBandsAndSlots)
{
    auto three = make(3);
    ASSERT_EQ(three->getBandCount(), 3);
    const double edges[][2] = { { 0, 500 }, { 500, 4000 }, { 4000, 22050 } };
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ(three->getBand(b).kind, b);
        EXPECT_EQ(three->getBand(b).lower, edges[b][0]);
        EXPECT_EQ(three->getBand(b).upper, edges[b][1]);
    }
    // value, minimum, maximum, default per slot
    const double slots[][4] = { { 500, 20, 19845, 500 }, { 4000, 20, 19845, 4000 }, { 7, 0, 15, 7 }, { 3, 0, 4, 3 } };
    for (unsigned s = 0; s < 4; ++s)
    {
        EXPECT_EQ(three->GetParameterValue(s), slots[s][0]) << s;
        EXPECT_EQ(three->GetMinValue(s), slots[s][1]) << s;
        EXPECT_EQ(three->GetMaxValue(s), slots[s][2]) << s;
        EXPECT_EQ(three->GetDefaultValue(s), slots[s][3]) << s;
    }
    EXPECT_EQ(three->getTraceFlags(), 7);
    EXPECT_EQ(three->getRangeIndex(), 4);
    EXPECT_NEAR(three->getPlotter().yMax, std::pow(10.0, 1.25), 1e-12);

    // Other counts: low, band-passes, high, between 20 Hz and 20 kHz; no band count gives one band.
    auto five = make(0x105);
    ASSERT_EQ(five->getBandCount(), 5);
    const int kinds[] = { 0, 1, 1, 1, 2 };
    for (int b = 0; b < 5; ++b)
    {
        EXPECT_EQ(five->getBand(b).kind, kinds[b]);
        EXPECT_EQ(five->getBand(b).lower, 20.0);
        EXPECT_EQ(five->getBand(b).upper, 20000.0);
    }
    EXPECT_EQ(make(0)->getBandCount(), 1);
}

TEST_F(Xover, CrossoverSlotMovesBothNeighbours)
{
    auto w = make(3);
    w->SetMaxValue(22050.0, 1);
    w->SetParameterValue(0, 1000.0, false);
    EXPECT_EQ(w->getSelectedCrossover(), 0);
    EXPECT_EQ(w->getBand(0).upper, 1000.0);
    EXPECT_EQ(w->getBand(1).lower, 1000.0);
    EXPECT_NEAR(w->getHandleX(0), w->getPlotter().xToPixel(1000.0 / 44100.0), 1e-9);
    w->SetParameterValue(1, 21000.0, false);
    EXPECT_EQ(w->getSelectedCrossover(), 1);
    // The middle band is designed with its low-pass edge at 0.475 fs.
    const auto& ref = xoverref::kBands[3];
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(cascadeMagnitude(w->getSections(1), xoverref::kProbes[i] / 44100.0), ref.magnitude[i],
                    2e-4 * ref.magnitude[i] + 2e-6);
    // Values are clamped to the slot's range; a host rate changes only the analyser's ratio.
    w->SetParameterValue(0, 5.0, false);
    EXPECT_EQ(w->GetParameterValue(0), 20.0);
    w->SetSampleRate(32000.0);
    EXPECT_FLOAT_EQ(w->getRateRatio(), float(32000.0 / 44100.0));
    EXPECT_EQ(w->getBand(0).sampleRate, 44100.0);
}

TEST_F(Xover, GainRangeSlot)
{
    auto w = make(3);
    w->SetParameterValue(3, 4.0, false);
    EXPECT_EQ(w->getRangeIndex(), 5);
    EXPECT_NEAR(w->getPlotter().yMin, std::pow(10.0, -1.85), 1e-12);
    EXPECT_NEAR(w->getPlotter().yGridStart, std::pow(10.0, -1.8), 1e-12);
    w->SetParameterValue(3, 0.0, false);
    EXPECT_NEAR(w->getPlotter().yMax, std::pow(10.0, 0.175), 1e-12);
    EXPECT_NEAR(w->getPlotter().yGridStep, std::pow(10.0, 0.05), 1e-12);
    // An index past the table (after an owner widened the range) keeps the last row rather than a 0 dB axis.
    w->SetMaxValue(9.0, 3);
    w->SetParameterValue(3, 7.0, false);
    EXPECT_EQ(w->getRangeIndex(), 1);
    EXPECT_GT(w->getPlotter().yMax, w->getPlotter().yMin);
}

TEST_F(Xover, DragMovesTheGrabbedHandleWithinLimits)
{
    RecordingController controller;
    auto w = make(3);
    w->SetParameterController(&controller);
    w->SetParameterID(0, 100);
    w->SetParameterID(1, 101);
    const auto p = grip(*w, 1);
    w->mouseDown(mouseAt(*w, p.x + 6.0f, p.y + 7.0f)); // 9.2 px away
    EXPECT_EQ(w->getSelectedCrossover(), 1);
    w->mouseDrag(mouseAt(*w, float(w->getPlotBounds().getRight() + 30), p.y, {}, p));
    w->mouseUp(mouseAt(*w, float(w->getPlotBounds().getRight() + 30), p.y, {}, p));
    EXPECT_NEAR(w->GetParameterValue(1), 0.45 * 44100.0, 1e-9);
    ASSERT_FALSE(controller.values.empty());
    EXPECT_EQ(controller.values.back().first, 101u);
    EXPECT_NEAR(controller.values.back().second, 19845.0, 1e-9);
    EXPECT_EQ(controller.events, (std::vector<std::string>{ "begin 101", "end 101" }));
    EXPECT_EQ(w->getSelectedCrossover(), 1); // the selection stays until the next press

    // A press 11 px away selects nothing and a drag changes nothing.
    w->mouseDown(mouseAt(*w, float(w->getHandleX(0)) + 11.0f, p.y));
    EXPECT_EQ(w->getSelectedCrossover(), -1);
    w->mouseDrag(mouseAt(*w, 50.0f, p.y));
    EXPECT_EQ(w->GetParameterValue(0), 500.0);

    // One band: nothing to grab.
    auto one = make(1);
    one->mouseDown(mouseAt(*one, float(one->getPlotBounds().getCentreX()), p.y));
    EXPECT_EQ(one->getSelectedCrossover(), -1);
}

TEST_F(Xover, OptionsMenu)
{
    auto w = make(3);
    const auto rightClick = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    {
        ScriptedMenu menu(5);
        w->mouseDown(mouseAt(*w, 100.0f, 100.0f, rightClick));
        EXPECT_EQ(menu.initialId, 4);
        EXPECT_EQ(menu.item(8), nullptr); // one channel or none: no channel items
        ASSERT_NE(menu.item(4), nullptr);
        EXPECT_TRUE(menu.item(4)->isTicked);
        EXPECT_EQ(menu.item(4)->text, juce::String::fromUTF8("\xc2\xb1" "24 dB"));
    }
    EXPECT_EQ(w->getRangeIndex(), 5);
    EXPECT_EQ(w->GetParameterValue(3), 4.0);

    // Alt makes a pick exclusive within its pair.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    {
        ScriptedMenu menu(7);
        w->showOptionsMenu();
    }
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ(w->getTraceFlags(), 2 + 4);
    EXPECT_EQ(w->GetParameterValue(2), 6.0);
    {
        ScriptedMenu menu(6); // plain toggle
        w->showOptionsMenu();
    }
    EXPECT_EQ(w->getTraceFlags(), 1 + 2 + 4);

    ZvAnalyserRing ring(2);
    w->SetAnalyserSource(ring.blocks(), 2);
    {
        ScriptedMenu menu(9);
        w->showOptionsMenu();
        EXPECT_NE(menu.item(8), nullptr);
    }
    EXPECT_EQ(w->getTraceFlags(), 1 + 2 + 4 + 8);
}

TEST_F(Xover, LogoReleaseTogglesTheAnalyser)
{
    SolidResourceImages images({ { "LumiscopeLogoNoGlow.png", 0xff404040 }, { "LumiscopeLogoGlow.png", 0xff00ff00 } },
                               84, 20);
    auto w = make(3);
    const auto logo = w->getLogoBounds();
    ASSERT_FALSE(logo.isEmpty());
    const auto c = logo.getCentre();
    w->mouseDown(mouseAt(*w, c.x, c.y));
    w->mouseUp(mouseAt(*w, c.x, c.y));
    EXPECT_TRUE(w->isAnalyserOn());
    auto image = paintWidget(*w);
    EXPECT_EQ(image.getPixelAt(int(c.x), int(c.y)), juce::Colour(0xff00ff00));
    w->mouseDown(mouseAt(*w, c.x, c.y));
    w->mouseUp(mouseAt(*w, c.x, c.y));
    EXPECT_FALSE(w->isAnalyserOn());
}

TEST_F(Xover, SumWeighsBandsByTheirRecords)
{
    auto w = make(3);
    const double x = 1000.0 / 44100.0;
    double plain = 0.0;
    for (int b = 0; b < 3; ++b)
        plain += cascadeMagnitude(w->getSections(b), x);
    EXPECT_NEAR(w->sumMagnitude(x), plain, 1e-12); // no records: weight 1
    VekMeterRecord record;
    record.words[3] = 0.25f;
    w->SetDataSource(1, &record);
    w->SetDataSource(7, &record); // past the bands: ignored
    EXPECT_NEAR(w->sumMagnitude(x), plain - 0.75 * cascadeMagnitude(w->getSections(1), x), 1e-12);
}

TEST_F(Xover, PaintsCurvesHandlesAndAnalyser)
{
    auto w = make(3);
    auto plainImage = paintWidget(*w);
    // The sum of an LR4 crossover is flat: white at the 0 dB row somewhere mid-plot.
    const auto plot = w->getPlotBounds();
    const int row = int(w->getPlotter().yToPixel(1.0));
    const int mid = int(w->getPlotter().xToPixel(1000.0 / 44100.0));
    bool white = false;
    for (int y = row - 3; y <= row + 1; ++y)
        white = white || plainImage.getPixelAt(mid, y).getBrightness() > 0.9f;
    EXPECT_TRUE(white);
    // The diamond of crossover 0 is filled in the mix of red and green.
    const auto diamond = plainImage.getPixelAt(int(w->getHandleX(0)), plot.getBottom() - 8);
    EXPECT_GT(diamond.getRed(), 40);
    EXPECT_GT(diamond.getGreen(), 40);

    // A 1 kHz sine at a host rate of 32 kHz: a trace above the floor near 1 kHz, nothing read past the bins.
    ZvAnalyserRing ring(1);
    std::vector<float> sine(2176);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = float(0.5 * std::sin(2.0 * 3.141592653589793 * 1000.0 * double(i) / 32000.0));
    ring.push(0, sine.data(), std::uint32_t(sine.size()));
    w->SetSampleRate(32000.0);
    w->SetAnalyserSource(ring.blocks(), 1);
    w->setAnalyserOn(true);
    w->ParameterChanged();
    paintWidget(*w);
    const auto& traces = w->getTraces();
    ASSERT_EQ(traces.channelCount(), 1);
    const int peakColumn = int(w->getPlotter().xToPixel(1000.0 / 44100.0));
    const int highColumn = int(w->getPlotter().xToPixel(20000.0 / 44100.0));
    const float floor = float(-plot.getHeight() - 10);
    EXPECT_GT(traces.instantaneousTrace(0)[peakColumn], -plot.getHeight() / 2.0f);
    EXPECT_EQ(traces.instantaneousTrace(0)[highColumn], floor); // above 16 kHz there is no bin
}
}
