/*
 * Checks the coefficient design by undoing its maths: coefficients are turned back into Hz,
 * remaining step fractions and decibels, then compared with the parameters that produced them. The
 * small helpers do this in double precision, so the tolerances mostly cover the rounding of the
 * single-precision coefficients. The design function fills a set the caller owns and leaves its
 * sequence number alone. The last tests check the rotation function on its own, including its
 * limits and its agreement with the angle form.
 */
#include "core/product/GroltCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Starts from a default set, so the sequence stays at -1 and two results can be compared whole.
GroltCoefficients design(const GroltParameters& p)
{
    GroltCoefficients set;
    computeGroltCoefficients(set, p);
    return set;
}

// Frequency in Hz that an oscillator coefficient turns at: its image k(3 - k^2)/2 is the step cosine.
double frequencyOf(float coefficient, double sampleRate)
{
    // With d = 1 - k, one minus the image equals d^2(3 - d)/2. Working from d avoids subtracting
    // two numbers close to 1, which would lose most digits at low frequencies.
    const double d = 1.0 - static_cast<double>(coefficient);
    const double oneMinusCos = d * d * (3.0 - d) / 2.0;
    // Uses 1 - cos(a) = 2 sin^2(a/2). For k = 0.991763 at 44100 Hz, d is 0.008237, the step angle
    // about 0.01425 and the result about 100 Hz.
    return 2.0 * std::asin(std::sqrt(oneMinusCos / 2.0)) * sampleRate / (2.0 * M_PI);
}

// Fraction of a step that remains after `milliseconds` with a follower coefficient.
double remainingAfter(float coefficient, double milliseconds, double sampleRate)
{
    // Each sample leaves 1 - coefficient of the distance, so the remainder is that factor raised
    // to the number of samples; 2 ms at 44100 Hz are 88.2 samples.
    return std::pow(1.0 - static_cast<double>(coefficient), milliseconds * sampleRate / 1000.0);
}
}

TEST(GroltCoefficients, DefaultSetFillsAFreshQueueSlot)
{
    const GroltCoefficients set{};
    EXPECT_EQ(set.outputGain, 1.0f);
    EXPECT_EQ(set.wet, 1.0f);
    EXPECT_EQ(set.osc1Gain, 1.0f);
    EXPECT_EQ(set.osc2Gain, 1.0f);
    EXPECT_EQ(set.sampleRate, 44100.0f);
    EXPECT_EQ(set.sequence, -1);
    EXPECT_EQ(set.timeUnit, 0.001f);
    // A follower coefficient of 1 covers a step at once, and an oscillator coefficient of 1 is a
    // rotation by zero.
    for (float v : {set.amplitudeAttack, set.amplitudeRelease, set.pitchAttack, set.pitchRelease,
                    set.osc1AttackCoefficient, set.osc1SustainCoefficient, set.osc2AttackCoefficient,
                    set.osc2SustainCoefficient})
        EXPECT_EQ(v, 1.0f);
}

TEST(GroltCoefficients, DefaultParametersAt44100)
{
    GroltCoefficients set;
    set.sequence = 41;
    computeGroltCoefficients(set, GroltParameters{});

    EXPECT_EQ(set.outputGain, 1.0f);
    EXPECT_EQ(set.wet, 1.0f);
    EXPECT_EQ(set.osc1Gain, 1.0f);
    EXPECT_FLOAT_EQ(set.osc2Gain, static_cast<float>(std::pow(10.0, -12.0 / 20.0)));
    // 88.2 samples are 2 ms and the 6174 below are 140 ms; the root makes a tenth of the step
    // remain after that many samples.
    EXPECT_FLOAT_EQ(set.amplitudeAttack, static_cast<float>(1.0 - std::pow(0.1, 1.0 / 88.2)));
    EXPECT_FLOAT_EQ(set.amplitudeRelease, static_cast<float>(1.0 - std::pow(0.1, 1.0 / 6174.0)));
    EXPECT_FLOAT_EQ(set.pitchAttack, set.amplitudeAttack);
    EXPECT_FLOAT_EQ(set.pitchRelease, set.amplitudeRelease);
    EXPECT_EQ(set.sampleRate, 44100.0f);
    EXPECT_EQ(set.timeUnit, 0.001f);
    // If a level shrinks by p per sample, its square shrinks by p^2, so both meters fall at the
    // same pace.
    EXPECT_EQ(set.meanSquarePole, set.peakDecay * set.peakDecay);
    EXPECT_EQ(set.sequence, 41) << "numbering the set is the caller's business";
}

TEST(GroltCoefficients, Osc1AttackAt100HzMatchesItsStepCosine)
{
    const GroltCoefficients set = design(GroltParameters{});
    const double k = set.osc1AttackCoefficient;
    EXPECT_NEAR(k, 0.991763, 1e-6);
    EXPECT_NEAR(k * (3.0 - k * k) / 2.0, std::cos(2.0 * M_PI * 100.0 / 44100.0), 1e-7);
}

// The same parameters keep their meaning in Hz and ms whatever the rate.
TEST(GroltCoefficients, FrequenciesAndTimesKeepTheirMeaningAcrossRates)
{
    GroltParameters p;
    p.attk = 2.0f;
    p.rlse = 140.0f;
    p.patt = 7.5f;
    p.prls = 900.0f;
    for (double rate : {44100.0, 96000.0, 768000.0})
    {
        SCOPED_TRACE(rate);
        p.sampleRate = static_cast<float>(rate);
        const GroltCoefficients set = design(p);

        EXPECT_NEAR(frequencyOf(set.osc1AttackCoefficient, rate), 100.0, 100.0 * 2e-4);
        EXPECT_NEAR(frequencyOf(set.osc1SustainCoefficient, rate), 60.0, 60.0 * 2e-4);
        EXPECT_NEAR(frequencyOf(set.osc2AttackCoefficient, rate), 200.0, 200.0 * 2e-4);
        EXPECT_NEAR(frequencyOf(set.osc2SustainCoefficient, rate), 120.0, 120.0 * 2e-4);

        // After its time a follower has covered 90 % of a step.
        EXPECT_NEAR(remainingAfter(set.amplitudeAttack, 2.0, rate), 0.1, 1e-3);
        EXPECT_NEAR(remainingAfter(set.amplitudeRelease, 140.0, rate), 0.1, 1e-3);
        EXPECT_NEAR(remainingAfter(set.pitchAttack, 7.5, rate), 0.1, 1e-3);
        // 900 ms at 768 kHz are 691200 samples, the highest power taken here, so coefficient
        // rounding weighs more and the tolerance is doubled.
        EXPECT_NEAR(remainingAfter(set.pitchRelease, 900.0, rate), 0.1, 2e-3);

        // Meters: a peak falls 20 dB in 1.7 s, the average 40 dB in 0.3 s.
        EXPECT_NEAR(std::log10(std::pow(static_cast<double>(set.peakDecay), 1.7 * rate)), -1.0, 0.02);
        // One unit of log10 is 20 dB, so -2 means 40 dB and the tolerance of 0.04 is 0.8 dB.
        EXPECT_NEAR(std::log10(std::pow(static_cast<double>(set.averagePole), 0.3 * rate)), -2.0, 0.04);
        EXPECT_EQ(set.meanSquarePole, set.peakDecay * set.peakDecay);
        EXPECT_EQ(set.sampleRate, static_cast<float>(rate));
    }
}

TEST(GroltCoefficients, CoefficientsStayDistinctAtLowFrequencyAndHighRate)
{
    // In single precision the cosine of these steps rounds to 1; the coefficient must still tell them apart.
    GroltParameters p;
    p.sampleRate = 768000.0f;
    p.afre = 20.0f;
    p.sfre = 10.0f;
    const GroltCoefficients set = design(p);
    EXPECT_LT(set.osc1AttackCoefficient, 1.0f);
    // The higher frequency turns further per sample and so has the smaller coefficient. At 20 Hz
    // it lies about 9.4e-5 below 1, while the cosine lies only 1.3e-8 below.
    EXPECT_LT(set.osc1AttackCoefficient, set.osc1SustainCoefficient);
    EXPECT_NEAR(frequencyOf(set.osc1AttackCoefficient, 768000.0), 20.0, 20.0 * 3e-3);
    EXPECT_NEAR(frequencyOf(set.osc1SustainCoefficient, 768000.0), 10.0, 10.0 * 3e-3);
}

TEST(GroltCoefficients, SwitchesOverrideGainsExactly)
{
    GroltParameters p;
    p.mgan = 6.0f;
    p.dmgn = 3.0f;
    p.gain = -9.0f;
    p.wetd = 37.0f;
    const GroltCoefficients normal = design(p);
    EXPECT_NEAR(normal.outputGain, std::pow(10.0, -9.0 / 20.0), 1e-6);
    EXPECT_NEAR(normal.wet, 0.37, 1e-7);

    GroltParameters disabled = p;
    disabled.osc1Enabled = false;
    // Exact zero, although the gain parameter is at 6 dB; the other oscillator must not change.
    EXPECT_EQ(design(disabled).osc1Gain, 0.0f);
    EXPECT_EQ(design(disabled).osc2Gain, normal.osc2Gain);
    disabled.osc2Enabled = false;
    EXPECT_EQ(design(disabled).osc2Gain, 0.0f);

    GroltParameters bypassed = p;
    bypassed.bypass = true;
    GroltCoefficients expected = normal;
    expected.outputGain = 1.0f;
    expected.wet = 0.0f;
    const GroltCoefficients set = design(bypassed);
    EXPECT_EQ(std::memcmp(&set, &expected, sizeof set), 0)
        << "bypass changes only output gain and wet; followers, oscillators and meters keep running";
}

TEST(GroltRotationCoefficient, InvertsTheOscillatorWarp)
{
    for (float x : {-1.0f, -0.75f, -0.25f, 0.0f, 0.3f, 0.5f, 0.9f, 0.999f, 1.0f})
    {
        SCOPED_TRACE(x);
        const double c = groltRotationCoefficient(x);
        EXPECT_GE(c, -1.0);
        EXPECT_LE(c, 1.0);
        // The cubic rises steadily from -1 to 1 over this range, so exactly one c belongs to each
        // x; c = 0.5, for example, belongs to x = 0.6875.
        EXPECT_NEAR(c * (3.0 - c * c) / 2.0, x, 2e-7);
    }
    EXPECT_EQ(groltRotationCoefficient(1.0f), 1.0f);
    EXPECT_EQ(groltRotationCoefficient(-1.0f), -1.0f);
}

TEST(GroltRotationCoefficient, OutOfRangeAndNaNAreTakenToTheNearestRotation)
{
    EXPECT_EQ(groltRotationCoefficient(1.5f), 1.0f);
    EXPECT_EQ(groltRotationCoefficient(-7.0f), -1.0f);
    // NaN gives the coefficient of no rotation, so the result stays finite.
    EXPECT_EQ(groltRotationCoefficient(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(GroltRotationCoefficient, AngleFormAgreesWithCosineForm)
{
    for (double angle : {0.01, 0.1, 0.5, 1.0, 2.0, 3.0})
    {
        SCOPED_TRACE(angle);
        // Near 1 the inverse magnifies the rounding of the float cosine: at 0.01 rad an error of
        // 3e-8 grows to about 2e-6 in the coefficient.
        EXPECT_NEAR(groltRotationCoefficientForAngle(angle),
                    groltRotationCoefficient(static_cast<float>(std::cos(angle))), 5e-6);
    }
}
