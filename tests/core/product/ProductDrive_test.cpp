// The product driven as a shell drives it: type group -> type -> plug-in attached to the in-process
// processing host -> parameters through IVekPlugIn -> coefficient sets -> reset sequence -> blocks.

#include "GroltPlugInRig.h"
#include "GroltTestSupport.h"

#include "core/product/GroltCoefficients.h"
#include "presets/record/ZvGenericPreset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using grolttest::Channels;
using grolttest::PlugInRig;

namespace
{
constexpr double kRate = 48000.0;

// The frequency oscillator 1 turns at for a steady pitch envelope p: the coefficient moves linearly
// between the sustain and the attack coefficient, and its warp k(3 - k^2)/2 is the step cosine.
double expectedFrequency(double attackHz, double sustainHz, double p, double rate)
{
    const double ka = groltRotationCoefficient(float(std::cos(2.0 * M_PI * attackHz / rate)));
    const double ks = groltRotationCoefficient(float(std::cos(2.0 * M_PI * sustainHz / rate)));
    const double k = ks + p * (ka - ks);
    return std::acos(k * (3.0 - k * k) / 2.0) * rate / (2.0 * M_PI);
}

double peakFrom(const std::vector<float>& y, std::size_t from)
{
    double peak = 0.0;
    for (std::size_t i = from; i < y.size(); ++i)
        peak = std::max(peak, double(std::fabs(y[i])));
    return peak;
}

// A deterministic signal with a changing level, so followers, pitch and meters all move.
Channels testSignal(int channels, std::size_t frames)
{
    Channels x(static_cast<std::size_t>(channels), std::vector<float>(frames));
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / kRate;
        const double envelope = 0.5 + 0.5 * std::sin(2.0 * M_PI * 1.5 * t);
        for (int c = 0; c < channels; ++c)
            x[std::size_t(c)][i] = float(envelope * std::sin(2.0 * M_PI * (220.0 + 110.0 * c) * t));
    }
    return x;
}

// Oscillator 1 alone between 50 Hz (sustain) and 200 Hz (attack), fully wet.
void singleOscillator(PlugInRig& rig, double attackHz, double sustainHz)
{
    rig.set("afre", attackHz);
    rig.set("sfre", sustainHz);
    rig.set("osc2", 0.0);
    rig.set("wetd", 100.0);
}
}

TEST(ProductDrive, OscillatorFrequencyFollowsThePitchEnvelope)
{
    struct Case
    {
        const char* name;
        int channels;
        float left, right; // steady input levels (the louder channel drives both followers)
    };
    const Case cases[] = {
        {"mono at the attack frequency", 1, 1.0f, 0.0f},
        {"mono near the sustain frequency", 1, 0.02f, 0.0f},
        {"mono half way", 1, 0.5f, 0.0f},
        {"stereo follows the louder channel", 2, 0.02f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlugInRig rig(c.channels);
        ASSERT_NE(rig.plugIn, nullptr);
        singleOscillator(rig, 200.0, 50.0);
        rig.prepare(kRate);

        Channels input = rig.constant(c.left, 2.0, kRate);
        if (c.channels == 2)
            input[1].assign(input[1].size(), c.right);
        const Channels output = rig.render(input);

        const double level = std::max(c.left, c.right);
        const double expected = expectedFrequency(200.0, 50.0, level, kRate);
        const std::size_t from = std::size_t(kRate); // the second second, followers settled
        EXPECT_NEAR(grolttest::zeroCrossingFrequency(output[0], from, kRate), expected, 0.2);
        // Fully wet: every channel carries the same tone, scaled by the amplitude envelope.
        EXPECT_NEAR(peakFrom(output[0], from), level, level * 0.01);
        if (c.channels == 2)
        {
            EXPECT_EQ(output[0], output[1]);
        }
    }
}

TEST(ProductDrive, LevelIsTheAmplitudeEnvelopeTimesTheGainsAndTheMetersSayTheSame)
{
    struct Case
    {
        int channels;
        float level;
        double mixGainDb, outputGainDb;
    };
    const Case cases[] = {{1, 0.5f, 0.0, 0.0}, {1, 0.25f, -6.0, 6.0}, {2, 0.8f, -12.0, 0.0}, {2, 0.1f, 6.0, -6.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.channels << " ch, level " << c.level << ", mix " << c.mixGainDb
                                          << " dB, out " << c.outputGainDb << " dB");
        PlugInRig rig(c.channels);
        singleOscillator(rig, 100.0, 100.0);
        rig.set("mgan", c.mixGainDb);
        rig.set("gain", c.outputGainDb);
        rig.prepare(kRate);

        const Channels output = rig.render(rig.constant(c.level, 2.0, kRate));
        const double expected =
            c.level * std::pow(10.0, c.mixGainDb / 20.0) * std::pow(10.0, c.outputGainDb / 20.0);
        for (const auto& channel : output)
            EXPECT_NEAR(peakFrom(channel, std::size_t(kRate)), expected, expected * 0.01);

        // Meters through the host: the read request reaches the plug-in and lands in its meter records.
        ASSERT_EQ(rig.plugIn->updateMeters(), 0);
        const int pitches = c.channels; // the "Pitches" record follows the channel records
        const VekMeterRecord* pitch = rig.plugIn->getMeterRecord(pitches);
        ASSERT_NE(pitch, nullptr);
        EXPECT_NEAR(pitch->words[0], std::cos(2.0 * M_PI * 100.0 / kRate), 1e-4); // osc 1 cosine
        EXPECT_NEAR(pitch->words[1], c.level, c.level * 0.01);                  // osc 1 level
        EXPECT_EQ(pitch->words[3], 0.0f);                                        // osc 2 disabled
        for (int ch = 0; ch < c.channels; ++ch)
        {
            const VekMeterRecord* meter = rig.plugIn->getMeterRecord(ch);
            ASSERT_NE(meter, nullptr);
            // Peak squared; the peak decays slowly between the tone's crests.
            EXPECT_NEAR(std::sqrt(meter->words[0]), expected, expected * 0.03);
            // Mean square of a sine: half its peak squared.
            EXPECT_NEAR(meter->words[2], expected * expected / 2.0, expected * expected * 0.05);
        }
    }
}

TEST(ProductDrive, BypassAndDryPassTheInput)
{
    struct Case
    {
        const char* name;
        std::uint32_t id;
        double value;
    };
    const Case cases[] = {{"bypass", fourCC("mbyp"), 1.0}, {"wet 0 %", fourCC("wetd"), 0.0}};
    for (int channels : {1, 2})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << channels << " ch");
            const Channels input = testSignal(channels, std::size_t(3 * kRate));

            // Set before the reset: the first block starts at the targets, so the input passes exactly.
            {
                PlugInRig rig(channels);
                rig.setById(c.id, c.value);
                rig.prepare(kRate);
                EXPECT_EQ(rig.render(input), input);
            }
            // Switched while the tone plays: the output glides to the input.
            {
                PlugInRig rig(channels);
                rig.prepare(kRate);
                rig.render(input);
                rig.setById(c.id, c.value);
                const Channels output = rig.render(input);
                for (int ch = 0; ch < channels; ++ch)
                    for (std::size_t i = std::size_t(2 * kRate); i < input[0].size(); ++i)
                        ASSERT_NEAR(output[std::size_t(ch)][i], input[std::size_t(ch)][i], 1e-4) << i;
            }
        }
}

TEST(ProductDrive, ParameterSetsTravelThroughTheQueueInOrder)
{
    PlugInRig rig(1);
    rig.prepare(kRate);
    const Channels silence = rig.constant(0.0f, 128.0 / kRate, kRate); // one block
    rig.render(silence);
    const std::int32_t flushed = rig.plugIn->getMonoState()->coefficientSequence;
    ASSERT_EQ(rig.plugIn->getWaitingCoefficientSets(), 0);

    // Each set through IVekPlugIn flushes once: one more designed set waits, numbered one higher.
    rig.set("gain", -6.0);
    EXPECT_EQ(rig.plugIn->getWaitingCoefficientSets(), 1);
    rig.set("wetd", 50.0);
    EXPECT_EQ(rig.plugIn->getWaitingCoefficientSets(), 2);

    // One set per block, oldest first.
    rig.render(silence);
    EXPECT_EQ(std::uint32_t(rig.plugIn->getMonoState()->coefficientSequence) - std::uint32_t(flushed), 1u);
    EXPECT_EQ(rig.plugIn->getWaitingCoefficientSets(), 1);
    rig.render(silence);
    EXPECT_EQ(std::uint32_t(rig.plugIn->getMonoState()->coefficientSequence) - std::uint32_t(flushed), 2u);
    EXPECT_EQ(rig.plugIn->getWaitingCoefficientSets(), 0);

    // The reset sequence drops what waits: the next block uses the fresh flush.
    rig.set("gain", 0.0);
    rig.set("gain", 3.0);
    rig.resetSequence(kRate);
    rig.render(silence);
    EXPECT_EQ(rig.plugIn->getWaitingCoefficientSets(), 0);
    EXPECT_EQ(std::uint32_t(rig.plugIn->getMonoState()->coefficientSequence) - std::uint32_t(flushed), 5u);
    EXPECT_NEAR(rig.plugIn->getMonoState()->outputGain, std::pow(10.0, 3.0 / 20.0), 1e-5);
}

TEST(ProductDrive, PresetRecordRestoresParametersAndBitIdenticalAudio)
{
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        const Channels input = testSignal(channels, std::size_t(kRate));

        PlugInRig original(channels);
        original.set("afre", 310.0);
        original.set("sfre", 42.0);
        original.set("dmgn", -3.5);
        original.set("attk", 7.0);
        original.set("prls", 600.0);
        original.set("wetd", 65.0);
        original.set("gain", 2.5);
        original.set("osc1", 0.0);
        original.prepare(kRate);
        original.render(input); // state captured mid-stream: the record carries parameters only
        const ZvGenericPreset record = original.plugIn->getCurrentPreset(1);

        PlugInRig restored(channels);
        ASSERT_TRUE(restored.plugIn->acceptsPresetData(record));
        restored.plugIn->applyPreset(record);
        ASSERT_EQ(restored.plugIn->getNumParameters(), original.plugIn->getNumParameters());
        for (int i = 0; i < original.plugIn->getNumParameters(); ++i)
            EXPECT_EQ(restored.plugIn->getParameterValue(i), original.plugIn->getParameterValue(i)) << i;

        original.resetSequence(kRate);
        restored.prepare(kRate);
        const Channels a = original.render(input);
        const Channels b = restored.render(input);
        for (int ch = 0; ch < channels; ++ch)
        {
            ASSERT_EQ(a[std::size_t(ch)].size(), b[std::size_t(ch)].size());
            EXPECT_EQ(std::memcmp(a[std::size_t(ch)].data(), b[std::size_t(ch)].data(),
                                  a[std::size_t(ch)].size() * sizeof(float)),
                      0);
        }
    }
}
