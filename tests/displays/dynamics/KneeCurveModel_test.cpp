/*
 * Checks the input-to-output curve of the dynamics model against values worked out by hand, in
 * each of its modes. Levels are linear, with 1.0 as full scale, and recompute has to follow a
 * change of the fields before transfer is read.
 */
#include "displays/dynamics/KneeCurveModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
KneeCurveModel compressor(double thresholdDb, double ratio, double knee, bool autoMakeUp, double outDb = 0.0)
{
    KneeCurveModel m;
    // The threshold is held both as a factor and in dB, and the two must agree.
    m.threshold = std::pow(10.0, thresholdDb / 20);
    m.thresholdDb = thresholdDb;
    m.R = ratio;
    m.K = knee;
    m.autoMakeUp = autoMakeUp ? 1 : 0;
    m.outputGain = std::pow(10.0, outDb / 20);
    m.recompute();
    return m;
}
}

TEST(KneeCurveModel, CompressorBelowAndAboveThreshold)
{
    const KneeCurveModel m = compressor(-20.0, 2.0, 0.0, false);
    struct Case
    {
        double x, y;
    };
    // The threshold is 0.1. Above it the ratio of 2 gives 0.1 * sqrt(0.4 / 0.1) = 0.2; below it
    // the output equals the input.
    for (const Case c : { Case{ 0.05, 0.05 }, Case{ 0.0001, 0.0001 }, Case{ 0.4, 0.2 }, Case{ 1.0, 0.316228 } })
        EXPECT_NEAR(m.transfer(c.x), c.y, 1e-6) << c.x;
}

TEST(KneeCurveModel, AutomaticMakeUpMapsFullScaleToTheOutputGain)
{
    for (double ratio : { 1.5, 2.0, 4.0, 20.0 })
        for (double knee : { 0.0, 0.3, 1.0 })
            for (double threshold : { -40.0, -12.0, -1.0 })
            {
                const KneeCurveModel m = compressor(threshold, ratio, knee, true, -6.0);
                EXPECT_NEAR(m.transfer(1.0), std::pow(10.0, -6.0 / 20), 1e-9) << ratio << " " << knee;
            }
}

TEST(KneeCurveModel, GateAndOtherModes)
{
    KneeCurveModel gate = KneeCurveModel::gate();
    gate.recompute(); // changes nothing in mode 1
    EXPECT_DOUBLE_EQ(gate.T, 1e-5);
    EXPECT_NEAR(gate.transfer(0.5e-5), 3.75e-6, 1e-18);
    EXPECT_DOUBLE_EQ(gate.transfer(2e-5), 2e-5);

    KneeCurveModel soft = compressor(-20.0, 2.0, 0.0, false);
    soft.mode = 0;
    soft.recompute();
    EXPECT_DOUBLE_EQ(soft.T0, 0.1);
    EXPECT_NEAR(soft.transfer(0.05), 0.1 * 0.9999 / 0.15 * 0.05, 1e-12);
    EXPECT_NEAR(soft.transfer(0.4), std::pow(4.0, -0.5) / 2 * 0.4, 1e-12);
    // An unknown mode yields 0.
    soft.mode = 7;
    EXPECT_EQ(soft.transfer(0.5), 0.0);
}
