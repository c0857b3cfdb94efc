#include "core/product/Grolt.h"

#include "core/ZvFloatingPointGuard.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

namespace
{
// Fields that the message thread reads (or clears) while the audio thread runs go through these, so that
// the two threads never race on a plain access. Relaxed order: each value stands alone.
float loadShared(const float& field) noexcept
{
    return std::atomic_ref<float>(const_cast<float&>(field)).load(std::memory_order_relaxed);
}

void storeShared(float& field, float value) noexcept
{
    std::atomic_ref<float>(field).store(value, std::memory_order_relaxed);
}

float levelOf(const float* const* inputs, int channels, int i) noexcept
{
    float level = std::fabs(inputs[0][i]);
    if (channels == 2)
        level = std::fmax(level, std::fabs(inputs[1][i])); // a NaN channel does not hide the other
    return level;
}

// A follower's state over one call: the counter runs unclamped (and without overflow) until the end of the
// call, whatever its length.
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
            d += rising ? 1 : -1;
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

    float step(float level, float attack, float release) noexcept
    {
        const float diff = level - envelope;
        const bool rising = diff > 0.0f;
        direction += rising ? 1 : -1;
        if (rising == (direction > 0))
        {
            const float next = envelope + (rising ? attack : release) * diff;
            envelope = next > 0.0f ? next : 0.0f; // also takes a NaN back to 0
        }
        return envelope;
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

    void step(float x) noexcept
    {
        const float a = std::fabs(x);
        average = average + (a - average) * averageFactor;
        meanSquare = x * x * meanSquareFactor + meanSquarePole * meanSquare;
        const float decayed = peakDecay * peak;
        peak = a > decayed ? a : decayed;
    }

    // A NaN or infinite output sample must not freeze the meter.
    void finish(GroltLevelMeter& meter) const noexcept
    {
        storeShared(meter.average, std::isfinite(average) ? average : 0.0f);
        storeShared(meter.meanSquare, std::isfinite(meanSquare) ? meanSquare : 0.0f);
        storeShared(meter.peak, std::isfinite(peak) ? peak : 0.0f);
    }
};

// An oscillator over one call; one step per sample, as GroltOscillator::process.
struct OscillatorRun
{
    float s, c, span, sustain, limit, warpThree, warpHalf, renormThree, renormHalf;
    float stepCosine = 0.0f;

    OscillatorRun(const GroltOscillator& o, float attack, float sustainCoefficient) noexcept
        : s(o.sine), c(o.cosine), span(attack - sustainCoefficient), sustain(sustainCoefficient), limit(o.limit),
          warpThree(o.warpThree), warpHalf(o.warpHalf), renormThree(o.renormalisationThree),
          renormHalf(o.renormalisationHalf)
    {
    }

    float step(float pitchEnvelope) noexcept
    {
        float k = span * pitchEnvelope + sustain;
        k = k < limit ? k : limit; // a NaN takes the bound
        k = k > -limit ? k : -limit;
        // cos w = k(3 - k^2)/2 written through d = 1 - k (exact in single precision), so that small steps
        // keep their digits: 1 - cos w = d^2(3 - d)/2, sin w = sqrt((1 - cos w)(1 + cos w)).
        const float d = 1.0f - k;
        const float m = d * d * (warpThree - d) * warpHalf;
        stepCosine = 1.0f - m;
        const float stepSine = std::sqrt(m * (2.0f - m));
        const float out = s;
        const float rotatedSine = s * stepCosine + c * stepSine;
        const float rotatedCosine = c * stepCosine - s * stepSine;
        const float r = (renormThree - (rotatedSine * rotatedSine + rotatedCosine * rotatedCosine)) * renormHalf;
        s = rotatedSine * r;
        c = rotatedCosine * r;
        return out;
    }

    float finish(GroltOscillator& o) const noexcept
    {
        o.sine = s;
        o.cosine = c;
        return stepCosine;
    }
};

// Snap rule: a gain that did not move over the block takes its target exactly; an unordered compare counts
// as moved.
float settledGain(float atStart, float reached, float target) noexcept
{
    return atStart == reached ? target : reached;
}
}

template <int N>
void GroltEnvelopeFollower::process(const float* const* inputs, float* envelopeOut, float attack, float release,
                                    int n) noexcept
{
    FollowerRun run(*this);
    run.run<N>(inputs, envelopeOut, attack, release, std::max(n, 0));
    run.finish(*this);
}

template void GroltEnvelopeFollower::process<1>(const float* const*, float*, float, float, int) noexcept;
template void GroltEnvelopeFollower::process<2>(const float* const*, float*, float, float, int) noexcept;

float GroltOscillator::process(const float* pitchEnvelope, float* out, float attackCoefficient,
                               float sustainCoefficient, int n) noexcept
{
    OscillatorRun run(*this, attackCoefficient, sustainCoefficient);
    for (int i = 0; i < n; ++i)
        out[i] = run.step(pitchEnvelope[i]);
    return run.finish(*this);
}

void GroltLevelMeter::process(const float* const* channels, int n) noexcept
{
    MeterRun run(*this);
    run.run(channels[0], std::max(n, 0));
    run.finish(*this);
}

template <int N>
void Grolt<N, float>::process(Grolt& state, const float* const* inputs, float* const* outputs,
                              const Coefficients& set, int n) noexcept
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

    // One pass per sample: both followers, both oscillators, the mix of every channel on one gain trajectory
    // and the meters. Each input sample is read before the output sample at its index is written.
    FollowerRun amplitude(state.amplitudeFollower);
    FollowerRun pitch(state.pitchFollower);
    MeterRun meters[N];
    for (int ch = 0; ch < N; ++ch)
        meters[ch] = MeterRun(state.meters[ch]);

    float g = state.outputGain;
    float w = state.wet;
    float a1 = state.osc1Gain;
    float a2 = state.osc2Gain;
    OscillatorRun osc1(state.osc1, set.osc1AttackCoefficient, set.osc1SustainCoefficient);
    OscillatorRun osc2(state.osc2, set.osc2AttackCoefficient, set.osc2SustainCoefficient);
    const float ampAttack = set.amplitudeAttack, ampRelease = set.amplitudeRelease;
    const float pitchAttack = set.pitchAttack, pitchRelease = set.pitchRelease;

    for (int i = 0; i < n; ++i)
    {
        float x[N];
        for (int ch = 0; ch < N; ++ch)
            x[ch] = inputs[ch][i];
        float level = std::fabs(x[0]);
        if constexpr (N == 2)
            level = std::fmax(level, std::fabs(x[1])); // a NaN channel does not hide the other
        const float env = amplitude.step(level, ampAttack, ampRelease);
        const float pitchEnvelope = pitch.step(level, pitchAttack, pitchRelease);
        const float o1 = osc1.step(pitchEnvelope);
        const float o2 = osc2.step(pitchEnvelope);
        const float tone = env * (a1 * o1 + a2 * o2);
        for (int ch = 0; ch < N; ++ch)
        {
            const float y = g * ((1.0f - w) * x[ch] + w * tone);
            outputs[ch][i] = y;
            meters[ch].step(y);
        }
        g = pole * g + gainStep;
        w = pole * w + wetStep;
        a1 = pole * a1 + osc1Step;
        a2 = pole * a2 + osc2Step;
    }
    const float gain = g, wet = w, osc1Gain = a1, osc2Gain = a2;
    const float osc1Cosine = osc1.finish(state.osc1);
    const float osc2Cosine = osc2.finish(state.osc2);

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

template struct Grolt<1, float>;
template struct Grolt<2, float>;

template <int N>
void GroltState::init(Grolt<N, float>& state) noexcept
{
    state = Grolt<N, float>{};
}

template <int N>
Grolt<N, float>* GroltState::initInPlace(void* memory, std::size_t size) noexcept
{
    if (memory == nullptr || size < sizeof(Grolt<N, float>)
        || reinterpret_cast<std::uintptr_t>(memory) % alignof(Grolt<N, float>) != 0)
        return nullptr;
    return ::new (memory) Grolt<N, float>{};
}

template <int N>
void GroltState::reset(Grolt<N, float>& state) noexcept
{
    for (auto& meter : state.meters)
    {
        meter.average = 0.0f;
        meter.meanSquare = 0.0f;
        meter.peak = 0.0f;
    }
    state.firstBlock = 1;
    state.osc1Cosine = 0.0f;
    state.osc2Cosine = 0.0f;
    state.osc1.sine = 0.0f;
    state.osc1.cosine = 1.0f;
    state.osc2.sine = 0.0f;
    state.osc2.cosine = 1.0f;
    state.amplitudeFollower = GroltEnvelopeFollower{};
    state.pitchFollower = GroltEnvelopeFollower{};
}

template <int N>
void GroltState::copyMeterValues(const Grolt<N, float>& state, float* out) noexcept
{
    const float envelope = loadShared(state.amplitudeFollower.envelope);
    out[0] = loadShared(state.osc1Cosine);
    out[1] = loadShared(state.osc2Cosine);
    out[2] = loadShared(state.osc1Gain) != 0.0f ? envelope : 0.0f;
    out[3] = loadShared(state.osc2Gain) != 0.0f ? envelope : 0.0f;
    for (int ch = 0; ch < N; ++ch)
    {
        out[4 + 3 * ch] = loadShared(state.meters[ch].average);
        out[5 + 3 * ch] = loadShared(state.meters[ch].meanSquare);
        out[6 + 3 * ch] = loadShared(state.meters[ch].peak);
    }
}

template <int N>
void GroltState::clearMeters(Grolt<N, float>& state) noexcept
{
    for (auto& meter : state.meters)
    {
        storeShared(meter.average, 0.0f);
        storeShared(meter.meanSquare, 0.0f);
        storeShared(meter.peak, 0.0f);
    }
}

template void GroltState::init<1>(Grolt<1, float>&) noexcept;
template void GroltState::init<2>(Grolt<2, float>&) noexcept;
template Grolt<1, float>* GroltState::initInPlace<1>(void*, std::size_t) noexcept;
template Grolt<2, float>* GroltState::initInPlace<2>(void*, std::size_t) noexcept;
template void GroltState::reset<1>(Grolt<1, float>&) noexcept;
template void GroltState::reset<2>(Grolt<2, float>&) noexcept;
template void GroltState::copyMeterValues<1>(const Grolt<1, float>&, float*) noexcept;
template void GroltState::copyMeterValues<2>(const Grolt<2, float>&, float*) noexcept;
template void GroltState::clearMeters<1>(Grolt<1, float>&) noexcept;
template void GroltState::clearMeters<2>(Grolt<2, float>&) noexcept;
