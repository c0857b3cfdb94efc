/*
 * Feeds meter records with explicit times to three history models and checks the stored points and
 * their pixel positions. A tick with a record converts its words, appends a point and drops those
 * that are too old; positions are then computed from the stored values, the range scale and a
 * rectangle. Time comes in only through tick, so pauses and ageing are tested without waiting.
 */
#include "core/framework/IVekPlugIn.h"
#include "displays/histories/ZvDetectorGainHistoryModel.h"
#include "displays/histories/ZvMeterHistoryModel.h"
#include "displays/histories/ZvPitchHistoryModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// The record carries the cosine of the phase step per sample, not hertz. An omitted second
// oscillator has cosine 1, which is 0 Hz, and level 0.
VekMeterRecord pitchRecord(double f1, double level1, double f2 = 0.0, double level2 = 0.0, double rate = 44100.0)
{
    VekMeterRecord r;
    r.words[0] = float(std::cos(kTwoPi * f1 / rate));
    r.words[1] = float(level1);
    r.words[2] = float(std::cos(kTwoPi * f2 / rate));
    r.words[3] = float(level2);
    return r;
}

VekMeterRecord levels(float v1, float v2 = 0.0f)
{
    VekMeterRecord r;
    r.words[0] = v1;
    r.words[1] = v2;
    return r;
}

const juce::Rectangle<int> kProductWindow(0, 0, 502, 173);
}

TEST(ZvPitchHistoryModel, TurnsRotationCosinesIntoHertzAndFiltersSingleGlitches)
{
    ZvPitchHistoryModel m(3.0);
    double t = 100.0;
    // When the third tick arrives, the 1000 Hz point stands alone between two of 100 Hz and is
    // replaced, so three points of about 100 Hz remain.
    for (double f : { 100.0, 1000.0, 100.0 })
    {
        const VekMeterRecord r = pitchRecord(f, 0.5, 220.0, 0.25);
        ASSERT_TRUE(m.tick(&r, t));
        t += 1.0 / 30;
    }
    std::vector<double> stored;
    for (const auto& p : m.getPoints())
        stored.push_back(p.frequency1);
    ASSERT_EQ(stored.size(), 3u);
    // A float just below 1 is rounded by up to 3e-8. At 100 Hz the cosine is so flat that this
    // alone shifts the result by about 0.015 Hz, hence the tolerance.
    for (double f : stored)
        EXPECT_NEAR(f, 100.0, 0.02);
    EXPECT_NEAR(m.getPoints().front().frequency2, 220.0, 0.05);
    EXPECT_DOUBLE_EQ(m.getPoints().front().level2, 0.25);

    // A persisting high frequency stays (only the newest point is ever replaced).
    VekMeterRecord high = pitchRecord(600.0, 1.0);
    m.tick(&high, t);
    m.tick(&high, t + 0.03);
    EXPECT_GT(m.getPoints().front().frequency1, 0.0);
    int above = 0;
    for (const auto& p : m.getPoints())
        above += p.frequency1 > 440.0 ? 1 : 0;
    EXPECT_EQ(above, 2);

    VekMeterRecord wild;
    wild.words[0] = 1.5f; // outside acos's domain
    wild.words[2] = -7.0f;
    m.tick(&wild, t + 0.06);
    EXPECT_TRUE(std::isfinite(m.getPoints().front().frequency1));
}

TEST(ZvPitchHistoryModel, PlacesPointsByAgeAndFrequency)
{
    ZvPitchHistoryModel m(3.0);
    VekMeterRecord r = pitchRecord(100.0, 1.0);
    m.tick(&r, 50.0);
    EXPECT_DOUBLE_EQ(m.pointX(50.0, kProductWindow), 501.0);
    // Half of the 3 s history is half of the 501 pixels, measured back from the last tick.
    EXPECT_DOUBLE_EQ(m.pointX(48.5, kProductWindow), 250.5);
    struct Case
    {
        double f, y;
    };
    // Rows follow 153 - 133 * f / 440, so 220 Hz gives 86.5. At 506.3 Hz the result is about
    // -0.04, just enough to need the clamp to 0.
    for (const Case c : { Case{ 0.0, 153.0 }, Case{ 440.0, 20.0 }, Case{ 220.0, 86.5 }, Case{ 506.3, 0.0 },
                          Case{ 5000.0, 0.0 } })
        EXPECT_NEAR(ZvPitchHistoryModel::pointY(c.f, kProductWindow), c.y, 1e-9) << c.f;
    // The values fit a square root limited to 0..1, with NaN treated as silence.
    EXPECT_FLOAT_EQ(ZvPitchHistoryModel::levelAlpha(0.25), 0.5f);
    EXPECT_FLOAT_EQ(ZvPitchHistoryModel::levelAlpha(0.0), 0.0f);
    EXPECT_FLOAT_EQ(ZvPitchHistoryModel::levelAlpha(4.0), 1.0f);
    EXPECT_FLOAT_EQ(ZvPitchHistoryModel::levelAlpha(std::nan("")), 0.0f);
}

TEST(ZvPitchHistoryModel, TrimsToTheHistoryAndTicksWithoutARecordOnlyMoveTime)
{
    ZvPitchHistoryModel m(3.0);
    VekMeterRecord r = pitchRecord(100.0, 1.0);
    for (int i = 0; i < 120; ++i)
        m.tick(&r, 10.0 + i / 30.0);
    // The 120 ticks span almost 4 s, so about 93 points fit and the earliest must already be gone.
    EXPECT_LE(m.getPoints().size(), 95u); // 3.1 s at 30 ticks a second
    m.tick(&r, 20.0); // after a pause
    ASSERT_EQ(m.getPoints().size(), 1u);
    EXPECT_FALSE(m.tick(nullptr, 21.0));
    EXPECT_EQ(m.getPoints().size(), 1u);
    EXPECT_DOUBLE_EQ(m.getLastTick(), 21.0);
    // The point is now 1 s old and lies at 501 * (1 - 1/3) = 334.
    EXPECT_LT(m.pointX(20.0, kProductWindow), 501.0); // the trace has moved left
}

TEST(ZvMeterHistoryModel, PlotsDbAroundTheCentreWithTheRangeScale)
{
    ZvMeterHistoryModel m(3.0);
    const juce::Rectangle<int> b(0, 0, 200, 100);
    struct Case
    {
        float value;
        double y;
    };
    // The default scale is 1/24 of half the height per dB: 12 dB gives 50 - 25 = 25, and 30 dB
    // would give -12.5 and is clamped. Zero and negative values have no logarithm and fall on the
    // centre line.
    for (const Case c : { Case{ float(std::pow(10.0, 12.0 / 20)), 25.0 }, Case{ float(std::pow(10.0, 30.0 / 20)), 0.0 },
                          Case{ 0.0f, 50.0 }, Case{ -1.0f, 50.0 } })
    {
        ZvMeterHistoryModel one(3.0);
        VekMeterRecord r = levels(c.value);
        one.tick(&r, 5.0);
        EXPECT_NEAR(one.pointY(one.points.front().value, b), c.y, 1e-4) << c.value;
    }
    const double scales[] = { 1.0 / 3, 1.0 / 6, 1.0 / 12, 1.0 / 24, 1.0 / 36 };
    for (int i = 1; i <= 5; ++i)
    {
        m.setRangeIndex(i);
        EXPECT_DOUBLE_EQ(m.getDbScale(), scales[i - 1]);
    }
    // An index past the table is kept as given, but the scale stays that of the widest range.
    m.setRangeIndex(7);
    EXPECT_EQ(m.getRangeIndex(), 7);
    EXPECT_DOUBLE_EQ(m.getDbScale(), 1.0 / 36);

    ZvMeterHistoryModel offset(3.0);
    offset.outputGainDb = 6.0;
    offset.includeOutputGain = true;
    VekMeterRecord unity = levels(1.0f);
    offset.tick(&unity, 1.0);
    offset.suppressGainOffset = true;
    offset.tick(&unity, 1.1);
    // The offset is added when a point is stored, so suppressing it later leaves the first point
    // at 6 dB.
    EXPECT_DOUBLE_EQ(offset.points.front().value, 6.0);
    EXPECT_DOUBLE_EQ(offset.points.tail()->value, 0.0);

    offset.tick(&unity, 10.0); // points older than 3.1 s go
    EXPECT_EQ(offset.points.size(), 1u);
}

TEST(ZvDetectorGainHistoryModel, LevelsLinesAndPauses)
{
    ZvDetectorGainHistoryModel m(20.0);
    const juce::Rectangle<int> b(0, 0, 200, 102); // H = 100
    VekMeterRecord silent = levels(0.0f, 1.0f);
    m.tick(&silent, 10.0);
    // Word 0 is the detector level and word 1 the gain, both linear. Silence becomes a finite -220
    // dB, which can still be placed and clamped.
    EXPECT_NEAR(m.points.front().detectorDb, -220.0f, 1e-3);
    EXPECT_NEAR(m.points.front().gainDb, 0.0f, 1e-6);
    EXPECT_DOUBLE_EQ(m.rowOf(m.points.front().detectorDb, b), 103.0); // the bottom clamp
    EXPECT_DOUBLE_EQ(m.rowOf(0.0, b), 2.0);                           // the top line
    EXPECT_EQ(m.getRangeIndex(), 3);
    EXPECT_DOUBLE_EQ(m.getDbScale(), 1.0 / 24);
    // Rows follow 2 - dB * 100 / 24, so -12 dB lies 50 rows below the top line. Here index 3 means
    // 24 dB, where the meter history uses 4.
    EXPECT_NEAR(m.rowOf(-12.0, b), 52.0, 1e-9);
    EXPECT_NEAR(m.rowOf(-22.0, b), 93.6667, 1e-4);

    m.tick(&silent, 10.5);
    EXPECT_EQ(m.points.size(), 2u);
    // Both older points are well within the 20 s history; it is the gap between ticks that clears
    // them.
    m.tick(&silent, 11.7); // 1.2 s pause
    EXPECT_EQ(m.points.size(), 1u);

    EXPECT_DOUBLE_EQ(m.dragged(-3.0, -40.0, b), 0.0); // never above 0 dB
    // Dragging down lowers the value by 24 rows * 24 / 100 = 5.76 dB. Dragging up 40 rows would
    // reach 6.6 dB and stops at 0.
    EXPECT_NEAR(m.dragged(-3.0, 24.0, b), -8.76, 1e-9);
    EXPECT_DOUBLE_EQ(m.dragged(-3.0, 10.0, { 0, 0, 50, 2 }), -3.0); // no plot height: nothing moves
    m.setRangeIndex(2);
    EXPECT_DOUBLE_EQ(m.getDbScale(), 1.0 / 12);
}
