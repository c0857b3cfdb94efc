/*
 * Checks the pitch and stability of the generated tone, first through whole mono renders and then
 * on the bare oscillator. The render tests measure frequency from upward zero crossings, which
 * needs a settled signal and at least two crossings. The oscillator tests feed a pitch envelope
 * directly, where 0 selects the sustain frequency and 1 the attack frequency, and judge the result
 * by the sine and cosine the oscillator carries between calls.
 */
#include "GroltTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using grolttest::designed;
using grolttest::renderMono;
using grolttest::singleTone;
using grolttest::zeroCrossingFrequency;

namespace
{
// Renders a steady tone (constant input holds both envelopes) and measures its pitch after the attack.
double measuredPitch(float frequency, double rate)
{
    const GroltCoefficients set = designed(singleTone(frequency, static_cast<float>(rate)));
    const auto settle = static_cast<std::size_t>(0.02 * rate);
    // Two and a half periods after the settling time hold at least two upward crossings whatever
    // the phase. At 1 Hz and 44100 Hz this gives 882 + 110250 = 111132 samples.
    const auto length = settle + static_cast<std::size_t>(2.5 * rate / frequency);
    Grolt<1, float> state{};
    const std::vector<float> out = renderMono(state, std::vector<float>(length, 1.0f), set, 1024);
    return zeroCrossingFrequency(out, settle, rate);
}
}

TEST(GroltTone, PitchOfTheRenderedToneMatchesTheRequestAtEveryRate)
{
    const double rates[] = {44100, 48000, 88200, 96000, 176400, 192000, 384000, 768000};
    struct Case
    {
        float frequency;
        double tolerance;
    };
    const Case cases[] = {{1.0f, 0.02}, {5.0f, 0.005}, {10.0f, 0.005}, {20.0f, 0.005},
                          {50.0f, 0.005}, {100.0f, 0.005}, {440.0f, 0.005}};
    for (double rate : rates)
        for (const Case& c : cases)
        {
            const double heard = measuredPitch(c.frequency, rate);
            EXPECT_NEAR(heard / c.frequency, 1.0, c.tolerance)
                << c.frequency << " Hz asked at " << rate << " Hz, " << heard << " Hz heard";
        }
}

TEST(GroltTone, PitchMovesFromAttackToSustainFrequencyWithThePitchEnvelope)
{
    constexpr double rate = 48000.0;
    GroltParameters p; // oscillator 1: attack 100 Hz, sustain 60 Hz
    p.sampleRate = static_cast<float>(rate);
    p.osc2Enabled = false;
    p.patt = 1.0f;
    p.prls = 5.0f;    // the pitch falls back quickly ...
    p.rlse = 1000.0f; // ... while the tone rings on
    const GroltCoefficients set = designed(p);

    // Loud for 0.2 s, then silence: attack pitch while loud, sustain pitch as the tone decays.
    std::vector<float> input(static_cast<std::size_t>(0.7 * rate), 0.0f);
    std::fill(input.begin(), input.begin() + static_cast<long>(0.2 * rate), 1.0f);
    Grolt<1, float> state{};
    std::vector<float> out = renderMono(state, input, set);

    const std::vector<float> loud(out.begin() + static_cast<long>(0.03 * rate), out.begin() + static_cast<long>(0.2 * rate));
    // The input stops at sample 9600 and this part starts at 14400, so the 800-sample hold and the
    // quick pitch release are over before the measurement begins.
    const std::vector<float> ringing(out.begin() + static_cast<long>(0.3 * rate), out.end());
    EXPECT_NEAR(zeroCrossingFrequency(loud, 0, rate), 100.0, 0.5);
    EXPECT_NEAR(zeroCrossingFrequency(ringing, 0, rate), 60.0, 0.3);

    // Half level: the coefficient sits halfway, which is close to halfway in frequency.
    Grolt<1, float> half{};
    out = renderMono(half, std::vector<float>(static_cast<std::size_t>(0.3 * rate), 0.5f), set);
    EXPECT_NEAR(zeroCrossingFrequency(out, static_cast<std::size_t>(0.03 * rate), rate), 80.0, 0.5);
}

TEST(GroltOscillator, AmplitudeStaysAtOneOverMillionsOfSamples)
{
    struct Case
    {
        const char* name;
        float frequency;
        double rate;
        float pitch;
    };
    const Case cases[] = {
        {"440 Hz at 44.1 kHz", 440.0f, 44100.0, 1.0f},
        {"1 Hz at 768 kHz", 1.0f, 768000.0, 1.0f},
        {"between 1 and 440 Hz", 1.0f, 44100.0, 0.37f},
        {"close to half the rate", 20000.0f, 44100.0, 1.0f},
    };
    constexpr int chunk = 4096;
    std::vector<float> pitch(chunk);
    std::vector<float> out(chunk);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GroltParameters p = singleTone(c.frequency, static_cast<float>(c.rate));
        // The pitch value blends from the sustain to the attack frequency, so with a pitch of 1
        // the case's own frequency is played and this 1 Hz has no part in it.
        p.sfre = 1.0f;
        const GroltCoefficients set = designed(p);
        std::fill(pitch.begin(), pitch.end(), c.pitch);
        GroltOscillator osc{};
        float peak = 0.0f;
        for (int block = 0; block < 1000; ++block) // about 4 million samples
        {
            osc.process(pitch.data(), out.data(), set.osc1AttackCoefficient, set.osc1SustainCoefficient, chunk);
            // Only the last two blocks are searched for the peak, so slow growth or decay of the
            // amplitude has had the whole run to build up.
            if (block >= 998)
                for (float v : out)
                    peak = std::max(peak, std::fabs(v));
        }
        // The sum of squares is the squared amplitude of the rotation and can be checked at any
        // phase, even where no crest was rendered.
        EXPECT_NEAR(osc.sine * osc.sine + osc.cosine * osc.cosine, 1.0f, 1e-5f);
        // A 1 Hz tone takes 44100 samples or more per period, so the 8192 samples searched may
        // contain no crest and their peak would say nothing.
        if (c.frequency > 10.0f)
        {
            EXPECT_NEAR(peak, 1.0f, 1e-3f);
        }
    }
}

TEST(GroltOscillator, PitchEnvelopeOutsideItsRangeCannotBreakTheRotation)
{
    const GroltCoefficients set = designed(GroltParameters{});
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float p : {-1e6f, -1.0f, 2.0f, 1e6f, inf, -inf, nan})
    {
        SCOPED_TRACE(p);
        GroltOscillator osc{};
        std::vector<float> pitch(10000, 0.5f);
        // One bad value among ordinary ones shows whether the damage outlives its own sample,
        // since the state is carried through the 9899 steps that follow.
        pitch[100] = p;
        std::vector<float> out(pitch.size());
        const float stepCosine = osc.process(pitch.data(), out.data(), set.osc1AttackCoefficient,
                                             set.osc1SustainCoefficient, static_cast<int>(out.size()));
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_NEAR(osc.sine * osc.sine + osc.cosine * osc.cosine, 1.0f, 1e-5f);
        // The returned value belongs to the last step, which had an ordinary pitch of 0.5, so it
        // has to be a valid cosine again.
        EXPECT_GE(stepCosine, -1.0f);
        EXPECT_LE(stepCosine, 1.0f);
    }
}

TEST(GroltOscillator, ReturnsTheCosineOfTheLastStepAndStartsFromSineZero)
{
    GroltParameters p;
    p.afre = 440.0f;
    p.sfre = 20.0f;
    const GroltCoefficients set = designed(p);
    GroltOscillator osc{};
    // Two steps at the 20 Hz sustain frequency and one at the 440 Hz attack frequency. The second
    // output is therefore sin(2 pi 20 / 44100), about 0.00285, and the returned cosine is that of
    // the 440 Hz step, about 0.998.
    std::vector<float> pitch = {0.0f, 0.0f, 1.0f};
    std::vector<float> out(3);
    const float last = osc.process(pitch.data(), out.data(), set.osc1AttackCoefficient, set.osc1SustainCoefficient, 3);
    EXPECT_EQ(out[0], 0.0f) << "the output is the sine before the step";
    EXPECT_NEAR(out[1], std::sin(2.0 * M_PI * 20.0 / 44100.0), 1e-6);
    EXPECT_NEAR(last, std::cos(2.0 * M_PI * 440.0 / 44100.0), 1e-6);
    // With no samples there is no last step, and the return value is 0 rather than the cosine of
    // an earlier call.
    EXPECT_EQ(osc.process(pitch.data(), out.data(), set.osc1AttackCoefficient, set.osc1SustainCoefficient, 0), 0.0f);
}
