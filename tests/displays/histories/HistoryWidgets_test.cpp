#include "../WidgetTestSupport.h"

#include "displays/histories/ZvDetectorGainHistory.h"
#include "displays/histories/ZvMeterHistory.h"
#include "displays/histories/ZvPitchHistory.h"

#include "core/framework/IVekPlugIn.h"

#include <cmath>

using namespace displaytest;

using HistoryWidgetTest = GuiTest;

namespace
{
// A pitch history on the clock at 44.1 kHz.
void preparePitchHistory(ZvPitchHistory& history, ManualClock& clock, int width, int height)
{
    history.SetClock(clock.clock());
    history.setBounds(0, 0, width, height);
    history.SetSampleRate(44100.0);
}

// The 'ptch' record of two oscillators: frequency (Hz) and level each.
void setPitches(VekMeterRecord& record, double f1, float level1, double f2, float level2)
{
    record.words[0] = float(std::cos(2 * 3.141592653589793 * f1 / 44100));
    record.words[1] = level1;
    record.words[2] = float(std::cos(2 * 3.141592653589793 * f2 / 44100));
    record.words[3] = level2;
}
} // namespace

TEST_F(HistoryWidgetTest, PitchHistoryDrawsALoudTraceAndHidesASilentOne)
{
    ManualClock clock;
    ZvPitchHistory history(3.0);
    preparePitchHistory(history, clock, 502, 173);
    history.ParameterChanged(); // no record: no point
    EXPECT_TRUE(history.getModel().getPoints().empty());

    VekMeterRecord record; // oscillator 1 at 220 Hz, loud; oscillator 2 at 110 Hz, silent
    setPitches(record, 220, 1.0f, 110, 0.0f);
    history.SetDataSource(0, &record);
    for (int i = 0; i < 60; ++i)
    {
        history.ParameterChanged();
        clock.advance(1.0 / 30);
    }
    const juce::Image image = paintWidget(history);
    const auto isGreen = [](juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 80 && c.getBlue() < 80; };
    // 220 Hz lies at y = 86.5 on this height; the trace runs into the right edge.
    EXPECT_TRUE(isGreen(image.getPixelAt(480, 86)));
    EXPECT_TRUE(isGreen(image.getPixelAt(300, 86)));
    EXPECT_FALSE(isGreen(image.getPixelAt(480, 120)));
    // 110 Hz (y = 119.75) is silent: no yellow anywhere on its row.
    for (int x = 0; x < 502; x += 7)
    {
        const juce::Colour c = image.getPixelAt(x, 120);
        EXPECT_FALSE(c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 80) << x;
    }
}

// The trace is filled segment by segment under small clips; it must give the pixels of plain strokes over the
// whole widget, at 1x and 2x, under the widget's full clip and under a clip with a hole.
TEST_F(HistoryWidgetTest, PitchHistoryTraceHasThePixelsOfPlainStrokes)
{
    ManualClock clock;
    ZvPitchHistory history(3.0), empty(3.0);
    preparePitchHistory(history, clock, 301, 120);
    preparePitchHistory(empty, clock, 301, 120);
    VekMeterRecord record;
    history.SetDataSource(0, &record);
    for (int i = 0; i < 100; ++i) // past the history's length, so old points lie left of the plot
    {
        // Silent stretches and varied levels on oscillator 1.
        setPitches(record, 200 + 150 * std::sin(i * 0.3), i % 9 < 3 ? 0.0f : float((i % 5) / 4.0), 60 + 7 * i, 0.7f);
        history.ParameterChanged();
        clock.advance(1.0 / 30);
    }
    const auto& model = history.getModel();
    const juce::Rectangle<int> b = history.getLocalBounds();
    juce::RectangleList<int> holed(b);
    holed.subtract(juce::Rectangle<int>(40, 30, 120, 50));
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto canvas = [&](juce::Component& c, const juce::RectangleList<int>& clip, bool strokes) {
            juce::Image image(juce::Image::ARGB, int(301 * scale), int(120 * scale), true);
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            g.reduceClipRegion(clip);
            c.paintEntireComponent(g, false);
            for (int trace = 1; strokes && trace <= 2; ++trace)
            {
                const auto at = [&](const ZvPitchPoint& p) {
                    return juce::Point<float>(float(model.pointX(p.time, b)),
                                              float(model.pointY(trace == 1 ? p.frequency1 : p.frequency2, b)));
                };
                const juce::Colour colour = trace == 1 ? juce::Colour(0, 255, 0) : juce::Colour(255, 255, 0);
                juce::Point<float> previous = at(model.getPoints().front());
                for (const ZvPitchPoint& p : model.getPoints())
                {
                    g.setColour(colour.withAlpha(ZvPitchHistoryModel::levelAlpha(trace == 1 ? p.level1 : p.level2)));
                    g.drawLine({ previous, at(p) }, 4.0f);
                    previous = at(p);
                }
            }
            return image;
        };
        for (const auto& clip : { juce::RectangleList<int>(b), holed })
        {
            const juce::Image drawn = canvas(history, clip, false), expected = canvas(empty, clip, true);
            int differing = 0;
            for (int y = 0; y < drawn.getHeight(); ++y)
                for (int x = 0; x < drawn.getWidth(); ++x)
                    differing += drawn.getPixelAt(x, y) != expected.getPixelAt(x, y);
            EXPECT_EQ(differing, 0) << scale << " " << clip.getNumRectangles();
        }
    }
}

// A tick repaints whole rows: outside them a fresh paint has the pixels of the one before, and repainting only
// them over the picture before gives the pixels of a whole paint (at 1x and 2x, under few rows and many).
TEST_F(HistoryWidgetTest, PitchHistoryTickRepaintsOnlyTheRowsItsTraceLeavesOrReaches)
{
    ManualClock clock;
    ZvPitchHistory history(3.0);
    preparePitchHistory(history, clock, 301, 120);
    VekMeterRecord record;
    history.SetDataSource(0, &record);
    int narrow = 0, fewRows = 0;
    juce::Image before = paintWidget(history);
    const auto render = [&history](float scale) {
        juce::Image image(juce::Image::ARGB, int(301 * scale), int(120 * scale), true);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        history.paintEntireComponent(g, false);
        return image;
    };
    juce::Image shown[2] = { render(1.0f), render(2.0f) };
    for (int i = 0; i < 140; ++i)
    {
        // Steady, then oscillator 2 jumps, oscillator 1 falls silent, both silent, then a sweep.
        if (i < 100)
            setPitches(record, 220, 0.8f, i < 40 ? 110.0 : 330.0, 0.5f);
        else
            setPitches(record, i < 110 ? 220.0 : 50.0 + 10 * (i - 110), i < 60 || i >= 110 ? 0.8f : 0.0f, 330, i < 100 ? 0.5f : 0.0f);
        if (i >= 60 && i < 100)
            record.words[1] = 0.0f;
        history.ParameterChanged();
        clock.advance(1.0 / 30);
        const juce::Image after = paintWidget(history);
        const juce::Range<int> rows1 = history.getRepaintedRows(1), rows2 = history.getRepaintedRows(2);
        narrow += rows1.getLength() + rows2.getLength() < 40;
        for (int y = 0; y < 120; ++y)
        {
            if (rows1.contains(y) || rows2.contains(y))
                continue;
            for (int x = 0; x < 301; ++x)
                ASSERT_EQ(after.getPixelAt(x, y), before.getPixelAt(x, y)) << "tick " << i << " at " << x << ", " << y;
        }
        before = after;
        juce::RectangleList<int> region;
        for (const auto rows : { rows1, rows2 })
            region.add(juce::Rectangle<int>(0, rows.getStart(), 301, rows.getLength()));
        fewRows += region.getBounds().getHeight() <= ZvPitchHistory::kOwnClipAboveRows;
        for (int s = 0; s < 2; ++s)
        {
            const float scale = s == 0 ? 1.0f : 2.0f;
            {
                juce::Graphics g(shown[s]);
                g.addTransform(juce::AffineTransform::scale(scale));
                g.reduceClipRegion(region);
                {
                    juce::Graphics::ScopedSaveState state(g);
                    g.setColour(juce::Colours::transparentBlack); // cleared first, as on screen
                    g.getInternalContext().fillRect(region.getBounds(), true);
                }
                history.paintEntireComponent(g, false);
            }
            const juce::Image whole = render(scale);
            int differing = 0;
            for (int y = 0; y < whole.getHeight(); ++y)
                for (int x = 0; x < whole.getWidth(); ++x)
                    differing += whole.getPixelAt(x, y) != shown[s].getPixelAt(x, y);
            ASSERT_EQ(differing, 0) << "tick " << i << " at " << scale << "x";
        }
    }
    EXPECT_GE(narrow, 39); // while steady, each trace repaints a band of its own, not the plot
    EXPECT_GE(fewRows, 39);
}

TEST_F(HistoryWidgetTest, MeterHistoryMenuAndSlots)
{
    ManualClock clock;
    RecordingController controller; // outlives the widget, which detaches from it
    ZvMeterHistory history(3.0);
    history.SetClock(clock.clock());
    history.setBounds(0, 0, 200, 100);
    history.SetShowBackground(true);
    history.SetParameterID(0, 1);
    history.SetParameterController(&controller);
    {
        ScriptedMenu menu(7);
        history.mouseDown(mouseAt(history, 10, 10));
        EXPECT_EQ(menu.initialId, 4);
        ASSERT_NE(menu.item(4), nullptr);
        EXPECT_TRUE(menu.item(4)->isTicked);
        EXPECT_TRUE(menu.item(9)->isTicked);
        EXPECT_FALSE(menu.item(11)->isEnabled);
        EXPECT_EQ(menu.item(1)->text, juce::String::fromUTF8("\xc2\xb1" "3 dB"));
    }
    EXPECT_TRUE(history.getModel().includeOutputGain);
    EXPECT_EQ(controller.events, (std::vector<std::string>{ "begin 1", "end 1" }));
    history.applyMenuResult(2);
    EXPECT_DOUBLE_EQ(history.getModel().getDbScale(), 1.0 / 6);
    history.applyMenuResult(9);
    EXPECT_FALSE(history.getModel().autoSensitivity);
    history.applyMenuResult(0);
    history.applyMenuResult(11);
    EXPECT_EQ(history.getModel().getRangeIndex(), 2);

    VekMeterRecord record;
    record.words[0] = 1.0f;
    history.SetDataSource(0, &record);
    history.ParameterChanged();
    const juce::Image image = paintWidget(history);
    // +1 dB (the offset) on the +-6 dB range lies at y = 50 - 50 / 6: stroked there, filled down to the centre.
    EXPECT_GT(image.getPixelAt(190, 42).getGreen(), 150);
    EXPECT_NEAR(image.getPixelAt(190, 47).getGreen(), 76, 10);
    EXPECT_LT(image.getPixelAt(190, 60).getGreen(), 20);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);      // outside the rounded corner
}

TEST_F(HistoryWidgetTest, DetectorThresholdDragStaysAtOrBelowZeroAndBoxesFollowHover)
{
    ManualClock clock;
    RecordingController controller;
    ZvDetectorGainHistory history(20.0);
    history.SetClock(clock.clock());
    history.setBounds(0, 0, 300, 102);
    history.SetParameterID(0, 5);
    history.SetParameterController(&controller);
    history.SetParameterValue(4, 3, false);
    history.SetParameterValue(0, -3.0, false);
    history.SetParameterValue(0, -500.0, false);
    EXPECT_DOUBLE_EQ(history.getThreshold(), -144.0); // clamped to the slot
    history.SetParameterValue(0, -3.0, false);

    VekMeterRecord record;
    record.words[0] = 0.1f;
    record.words[1] = 0.5f;
    history.SetDataSource(0, &record);
    history.ParameterChanged();
    history.mouseEnter(mouseAt(history, 20, 20));
    paintWidget(history); // lays out the hit areas
    const float lineY = float(-100.0 / 24 * -3.0 + 2);
    history.mouseMove(mouseAt(history, 250, lineY));
    EXPECT_TRUE(history.isOverThreshold());
    history.mouseDown(mouseAt(history, 250, lineY));
    history.mouseDrag(mouseAt(history, 250, lineY - 40, {}, { 250, lineY }));
    EXPECT_DOUBLE_EQ(history.getThreshold(), 0.0);
    history.mouseUp(mouseAt(history, 250, lineY - 40));
    EXPECT_EQ(controller.events.front(), "begin 5");
    EXPECT_EQ(controller.events.back(), "end 5");

    ScriptedMenu menu(13);
    history.mouseMove(mouseAt(history, 250, 80));
    history.mouseDown(mouseAt(history, 250, 80));
    EXPECT_DOUBLE_EQ(history.getModel().historyLength, 10.0);
    EXPECT_FALSE(menu.item(1000)->isEnabled);
    history.mouseDown(mouseAt(history, 250, 80));
    EXPECT_TRUE(menu.item(13)->isTicked);
    EXPECT_TRUE(menu.item(3)->isTicked); // the range shown is the one ticked
}
