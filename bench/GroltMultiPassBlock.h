#pragma once

// The product's block as it was before it became one fused loop: separate passes of the followers, the
// oscillators, the mix (per channel) and the meters over fixed 256-sample scratch buffers. Kept here only as
// the benchmark's baseline; the product never uses it.

#include "core/framework/ZvFloatingPointGuard.h"
#include "core/product/Grolt.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace multipass
{
constexpr int kMultiPassScratch = 256;

// Fields that the message thread reads (or clears) while the audio thread runs go through these, so that
// the two threads never race on a plain access. Relaxed order: each value stands alone.
inline float loadShared(const float& field) noexcept
{
    return std::atomic_ref<float>(const_cast<float&>(field)).load(std::memory_order_relaxed);
}

inline void storeShared(float& field, float value) noexcept
{
    std::atomic_ref<float>(field).store(value, std::memory_order_relaxed);
}

inline float levelOf(const float* const* inputs, int channels, int i) noexcept
{
    float level = std::fabs(inputs[0][i]);
    if (channels == 2)
        level = std::fmax(level, std::fabs(inputs[1][i])); // a NaN channel does not hide the other
    return level;
}

// The oscillator pass as it was: one rotation and renormalisation per sample, the sine before each step
// written out; a sample whose amplitude envelope is at rest leaves the oscillator at rest (sine 0, cosine 1).
// Returns the cosine of the last step (0 when n < 1).
inline float oscillatorPass(GroltOscillator& o, const float* pitchEnvelope, const float* amplitudeEnvelope,
                            float* out, float attack, float sustain, int n) noexcept
{
    float s = o.sine, c = o.cosine, stepCosine = 0.0f;
    const float span = attack - sustain;
    for (int i = 0; i < n; ++i)
    {
        float k = span * pitchEnvelope[i] + sustain;
        k = k < o.limit ? k : o.limit;
        k = k > -o.limit ? k : -o.limit;
        const float d = 1.0f - k;
        const float m = d * d * (o.warpThree - d) * o.warpHalf;
        stepCosine = 1.0f - m;
        const float stepSine = std::sqrt(m * (2.0f - m));
        out[i] = s;
        const float rotatedSine = s * stepCosine + c * stepSine;
        const float rotatedCosine = c * stepCosine - s * stepSine;
        const float r = (o.renormalisationThree - (rotatedSine * rotatedSine + rotatedCosine * rotatedCosine))
                        * o.renormalisationHalf;
        s = rotatedSine * r;
        c = rotatedCosine * r;
        if (amplitudeEnvelope[i] < GroltOscillator::restingEnvelope)
            s = 0.0f, c = 1.0f;
    }
    o.sine = s;
    o.cosine = c;
    return stepCosine;
}

// A follower's state over one call: the counter stays within +-holdSamples at every sample.
struct FollowerRun
{
    float envelope;
    std::int64_t direction;

    explicit FollowerRun(const GroltEnvelopeFollower& follower) noexcept
        : envelope(follower.envelope), direction(follower.direction)
    {
    }

    template <int N>
    void run(const float* const* inputs, float* out, float attack, float release, int count) noexcept
    {
        float e = envelope;
        std::int64_t d = direction;
        for (int i = 0; i < count; ++i)
        {
            const float diff = levelOf(inputs, N, i) - e;
            const bool rising = diff > 0.0f;
            d = std::clamp<std::int64_t>(d + (rising ? 1 : -1), -GroltEnvelopeFollower::holdSamples,
                                         GroltEnvelopeFollower::holdSamples);
            if (rising == (d > 0))
            {
                const float next = e + (rising ? attack : release) * diff;
                e = next > 0.0f ? next : 0.0f; // also takes a NaN back to 0
            }
            out[i] = e;
        }
        envelope = e;
        direction = d;
    }

    void finish(GroltEnvelopeFollower& follower) const noexcept
    {
        constexpr std::int64_t hold = GroltEnvelopeFollower::holdSamples;
        follower.direction = static_cast<std::int32_t>(std::clamp(direction, -hold, hold));
        storeShared(follower.envelope, envelope);
    }
};

// A meter's state over one call, with its factors (1 - pole) computed once per call.
struct MeterRun
{
    float average, meanSquare, peak;
    float averageFactor, meanSquareFactor, meanSquarePole, peakDecay;

    MeterRun() = default;
    explicit MeterRun(const GroltLevelMeter& meter) noexcept
        : average(loadShared(meter.average)), meanSquare(loadShared(meter.meanSquare)), peak(loadShared(meter.peak)),
          averageFactor(1.0f - meter.averagePole), meanSquareFactor(1.0f - meter.meanSquarePole),
          meanSquarePole(meter.meanSquarePole), peakDecay(meter.peakDecay)
    {
    }

    void run(const float* x, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const float a = std::fabs(x[i]);
            average = average + (a - average) * averageFactor;
            meanSquare = x[i] * x[i] * meanSquareFactor + meanSquarePole * meanSquare;
            const float decayed = peakDecay * peak;
            peak = a > decayed ? a : decayed;
        }
    }

    // A NaN or infinite output sample must not freeze the meter.
    void finish(GroltLevelMeter& meter) const noexcept
    {
        storeShared(meter.average, std::isfinite(average) ? average : 0.0f);
        storeShared(meter.meanSquare, std::isfinite(meanSquare) ? meanSquare : 0.0f);
        storeShared(meter.peak, std::isfinite(peak) ? peak : 0.0f);
    }
};

// Snap rule: a gain that did not move over the block takes its target exactly; an unordered compare counts
// as moved.
inline float settledGain(float atStart, float reached, float target) noexcept
{
    return atStart == reached ? target : reached;
}

template <int N>
inline void groltMultiPassBlock(Grolt<N, float>& state, const float* const* inputs, float* const* outputs,
                              const GroltCoefficients& set, int n) noexcept
{
    ZvFloatingPointGuard floatingPointGuard;
    n = std::max(n, 0);

    if (state.firstBlock)
    {
        state.outputGain = set.outputGain;
        state.wet = set.wet;
        state.osc1Gain = set.osc1Gain;
        state.osc2Gain = set.osc2Gain;
        state.firstBlock = 0;
    }

    if (set.sequence != state.coefficientSequence)
    {
        for (auto& meter : state.meters)
        {
            meter.averagePole = set.averagePole;
            meter.meanSquarePole = set.meanSquarePole;
            meter.peakDecay = set.peakDecay;
        }
        state.coefficientSequence = set.sequence;
    }

    const float pole = state.smoothingPole;
    const float gainStep = state.smoothingStep * set.outputGain;
    const float wetStep = state.smoothingStep * set.wet;
    const float osc1Step = state.smoothingStep * set.osc1Gain;
    const float osc2Step = state.smoothingStep * set.osc2Gain;

    FollowerRun amplitude(state.amplitudeFollower);
    FollowerRun pitch(state.pitchFollower);
    MeterRun meters[N];
    for (int ch = 0; ch < N; ++ch)
        meters[ch] = MeterRun(state.meters[ch]);

    float gain = state.outputGain;
    float wet = state.wet;
    float osc1Gain = state.osc1Gain;
    float osc2Gain = state.osc2Gain;
    float osc1Cosine = 0.0f;
    float osc2Cosine = 0.0f;

    float amplitudeEnvelope[kMultiPassScratch];
    float pitchEnvelope[kMultiPassScratch];
    float osc1Out[kMultiPassScratch];
    float osc2Out[kMultiPassScratch];

    for (int start = 0; start < n; start += kMultiPassScratch)
    {
        const int count = std::min(kMultiPassScratch, n - start);
        const float* in[N];
        float* out[N];
        for (int ch = 0; ch < N; ++ch)
        {
            in[ch] = inputs[ch] + start;
            out[ch] = outputs[ch] + start;
        }

        amplitude.run<N>(in, amplitudeEnvelope, set.amplitudeAttack, set.amplitudeRelease, count);
        pitch.run<N>(in, pitchEnvelope, set.pitchAttack, set.pitchRelease, count);
        osc1Cosine = oscillatorPass(state.osc1, pitchEnvelope, amplitudeEnvelope, osc1Out,
                                    set.osc1AttackCoefficient, set.osc1SustainCoefficient, count);
        osc2Cosine = oscillatorPass(state.osc2, pitchEnvelope, amplitudeEnvelope, osc2Out,
                                    set.osc2AttackCoefficient, set.osc2SustainCoefficient, count);

        // Every channel follows the same gain trajectory from the pass's start values; only the dry part
        // differs. Each input sample is read before the output sample at its index is written.
        float g = 0.0f, w = 0.0f, a1 = 0.0f, a2 = 0.0f;
        for (int ch = 0; ch < N; ++ch)
        {
            g = gain;
            w = wet;
            a1 = osc1Gain;
            a2 = osc2Gain;
            const float* x = in[ch];
            float* y = out[ch];
            for (int i = 0; i < count; ++i)
            {
                const float tone = amplitudeEnvelope[i] * (a1 * osc1Out[i] + a2 * osc2Out[i]);
                y[i] = g * ((1.0f - w) * x[i] + w * tone);
                g = pole * g + gainStep;
                w = pole * w + wetStep;
                a1 = pole * a1 + osc1Step;
                a2 = pole * a2 + osc2Step;
            }
        }
        gain = g;
        wet = w;
        osc1Gain = a1;
        osc2Gain = a2;

        for (int ch = 0; ch < N; ++ch)
            meters[ch].run(out[ch], count);
    }

    amplitude.finish(state.amplitudeFollower);
    pitch.finish(state.pitchFollower);
    storeShared(state.osc1Cosine, osc1Cosine);
    storeShared(state.osc2Cosine, osc2Cosine);

    state.outputGain = settledGain(state.outputGain, gain, set.outputGain);
    state.wet = settledGain(state.wet, wet, set.wet);
    storeShared(state.osc1Gain, settledGain(state.osc1Gain, osc1Gain, set.osc1Gain));
    storeShared(state.osc2Gain, settledGain(state.osc2Gain, osc2Gain, set.osc2Gain));

    for (int ch = 0; ch < N; ++ch)
        meters[ch].finish(state.meters[ch]);

    // AAX hand-off: the snapshot is complete before the acknowledgement says so.
    const std::int32_t request = std::atomic_ref<std::int32_t>(state.meterRequest).load(std::memory_order_acquire);
    if (request != state.meterAcknowledge)
    {
        GroltState::copyMeterValues(state, state.meterSnapshot);
        std::atomic_ref<std::int32_t>(state.meterAcknowledge).store(request, std::memory_order_release);
    }
}

}
