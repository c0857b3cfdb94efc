#include "core/product/GroltCoefficients.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

// 1 - 0.1^(1 / (timeUnit * ms * fs)): 90 % of a step is covered after the given time.
float followerCoefficient(float timeUnit, float milliseconds, float sampleRate) noexcept
{
    const float samples = timeUnit * milliseconds * sampleRate;
    return static_cast<float>(1.0 - std::pow(0.1, 1.0 / static_cast<double>(samples)));
}

float oscillatorCoefficient(float frequency, double sampleRate) noexcept
{
    const auto angle = static_cast<float>(static_cast<double>(frequency) * twoPi / sampleRate);
    return groltRotationCoefficientForAngle(angle);
}
}

float groltRotationCoefficientForAngle(double angle) noexcept
{
    // The root in [-1, 1] of c^3 - 3c + 2cos(a) = 0; near 1 for small angles, so that a linear move of c is a
    // nearly linear move of frequency.
    return static_cast<float>(2.0 * std::cos((pi + angle) / 3.0));
}

float groltRotationCoefficient(float x) noexcept
{
    double cosine = 1.0; // also for NaN: no rotation
    if (x <= -1.0f)
        cosine = -1.0;
    else if (x < 1.0f)
        cosine = x;
    return groltRotationCoefficientForAngle(std::acos(cosine));
}

void computeGroltCoefficients(GroltCoefficients& set, const GroltParameters& p) noexcept
{
    const float fs = p.sampleRate;
    set.sampleRate = fs;

    set.outputGain = std::pow(10.0f, p.gain / 20.0f);
    set.wet = p.wetd / 100.0f;
    set.osc1Gain = std::pow(10.0f, p.mgan / 20.0f);
    set.osc2Gain = std::pow(10.0f, p.dmgn / 20.0f);

    const auto rate = static_cast<double>(fs);
    set.averagePole = static_cast<float>(std::pow(0.01, 1.0 / (rate * 0.3)));
    set.peakDecay = static_cast<float>(std::pow(0.1, 1.0 / (rate * 1.7)));
    set.meanSquarePole = set.peakDecay * set.peakDecay;

    set.osc1AttackCoefficient = oscillatorCoefficient(p.afre, rate);
    set.osc1SustainCoefficient = oscillatorCoefficient(p.sfre, rate);
    set.osc2AttackCoefficient = oscillatorCoefficient(p.dafr, rate);
    set.osc2SustainCoefficient = oscillatorCoefficient(p.dsfr, rate);

    set.timeUnit = 0.001f;
    set.amplitudeAttack = followerCoefficient(set.timeUnit, p.attk, fs);
    set.amplitudeRelease = followerCoefficient(set.timeUnit, p.rlse, fs);
    set.pitchAttack = followerCoefficient(set.timeUnit, p.patt, fs);
    set.pitchRelease = followerCoefficient(set.timeUnit, p.prls, fs);

    if (!p.osc1Enabled)
        set.osc1Gain = 0.0f;
    if (!p.osc2Enabled)
        set.osc2Gain = 0.0f;

    // Bypass only opens the dry path; followers, oscillators and meters keep running.
    if (p.bypass)
    {
        set.outputGain = 1.0f;
        set.wet = 0.0f;
    }
}
