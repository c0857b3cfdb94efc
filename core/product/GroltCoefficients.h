#pragma once

#include <cstddef>
#include <cstdint>

// One coefficient set of the processor: targets, time constants and oscillator coefficients.
// The 72 bytes are a wire format (the AAX coefficient packet and the queue's slots); do not reorder.
// Value-initialised (`GroltCoefficients{}`) it is the default set that fills a fresh queue. The three meter
// poles of the default set are never read: its sequence -1 matches a fresh state's, so they are not taken.
struct GroltCoefficients
{
    float outputGain = 1.0f;
    float wet = 1.0f;
    float osc1Gain = 1.0f;
    float osc2Gain = 1.0f;
    float sampleRate = 44100.0f;
    std::int32_t sequence = -1;
    float peakDecay = 0.0f;
    float averagePole = 0.0f;
    float meanSquarePole = 0.0f;
    float timeUnit = 0.001f;
    float amplitudeAttack = 1.0f;
    float amplitudeRelease = 1.0f;
    float pitchAttack = 1.0f;
    float pitchRelease = 1.0f;
    float osc1AttackCoefficient = 1.0f;
    float osc1SustainCoefficient = 1.0f;
    float osc2AttackCoefficient = 1.0f;
    float osc2SustainCoefficient = 1.0f;
};

static_assert(sizeof(GroltCoefficients) == 72);
static_assert(offsetof(GroltCoefficients, outputGain) == 0);
static_assert(offsetof(GroltCoefficients, wet) == 4);
static_assert(offsetof(GroltCoefficients, osc1Gain) == 8);
static_assert(offsetof(GroltCoefficients, osc2Gain) == 12);
static_assert(offsetof(GroltCoefficients, sampleRate) == 16);
static_assert(offsetof(GroltCoefficients, sequence) == 20);
static_assert(offsetof(GroltCoefficients, peakDecay) == 24);
static_assert(offsetof(GroltCoefficients, averagePole) == 28);
static_assert(offsetof(GroltCoefficients, meanSquarePole) == 32);
static_assert(offsetof(GroltCoefficients, timeUnit) == 36);
static_assert(offsetof(GroltCoefficients, amplitudeAttack) == 40);
static_assert(offsetof(GroltCoefficients, amplitudeRelease) == 44);
static_assert(offsetof(GroltCoefficients, pitchAttack) == 48);
static_assert(offsetof(GroltCoefficients, pitchRelease) == 52);
static_assert(offsetof(GroltCoefficients, osc1AttackCoefficient) == 56);
static_assert(offsetof(GroltCoefficients, osc1SustainCoefficient) == 60);
static_assert(offsetof(GroltCoefficients, osc2AttackCoefficient) == 64);
static_assert(offsetof(GroltCoefficients, osc2SustainCoefficient) == 68);

// The plain record of parameter values the design reads, in the units of the parameter table
// (dB, %, ms, Hz; sample rate in Hz).
struct GroltParameters
{
    bool bypass = false;
    bool osc1Enabled = true;
    float afre = 100.0f;
    float sfre = 60.0f;
    float mgan = 0.0f;
    bool osc2Enabled = true;
    float dafr = 200.0f;
    float dsfr = 120.0f;
    float dmgn = -12.0f;
    float attk = 2.0f;
    float rlse = 140.0f;
    float patt = 2.0f;
    float prls = 140.0f;
    float wetd = 100.0f;
    float gain = 0.0f;
    float sampleRate = 44100.0f;
};

// Designs a whole set from the record; `sequence` is left as it was (the caller numbers the set).
// Thread: the one that flushes parameter values. Pure computation, touches no DSP state.
void computeGroltCoefficients(GroltCoefficients& set, const GroltParameters& parameters) noexcept;

// The oscillator coefficient for a step cosine x: the c in [-1, 1] with c(3 - c^2)/2 = x.
// x is taken to [-1, 1] first (NaN counts as 1, no rotation). Thread: any.
float groltRotationCoefficient(float x) noexcept;

// The same coefficient from the step angle in radians, without the precision lost by going through a
// single-precision cosine (a cosine near 1 keeps few digits of a small angle). Thread: any.
float groltRotationCoefficientForAngle(double angle) noexcept;
