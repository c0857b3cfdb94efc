#include "core/product/Grolt.h"

#include "core/framework/ZvFloatingPointGuard.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <utility>

#include <emmintrin.h>

// The optimize attribute below is the compiler's own; under clang the whole file keeps products and sums apart.
#ifdef __clang__
#pragma clang fp contract(off)
#define ZV_NO_CONTRACTION
#else
#define ZV_NO_CONTRACTION gnu::optimize("fp-contract=off")
#endif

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

// A follower's state over one call: the counter stays within +-holdSamples at every sample, so that how long
// the envelope holds does not depend on where blocks begin.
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
    float averageFactor, meanSquareFactor, meanSquarePole, peakDecay, averagePole;

    MeterRun() = default;
    explicit MeterRun(const GroltLevelMeter& meter) noexcept
        : average(loadShared(meter.average)), meanSquare(loadShared(meter.meanSquare)), peak(loadShared(meter.peak)),
          averageFactor(1.0f - meter.averagePole), meanSquareFactor(1.0f - meter.meanSquarePole),
          meanSquarePole(meter.meanSquarePole), peakDecay(meter.peakDecay), averagePole(meter.averagePole)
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

// The fused pass over one call, laid out in SSE lanes without a data-dependent branch inside a stretch of
// samples: the two followers in lanes 0 (amplitude) and 1 (pitch), the two oscillators in lanes 0 and 1 (and 2
// and 3 for a pair's second step), the four gains in lanes 0 to 3, and the channels' mix and meters in the
// channel lanes of each sample. Followers, gains and mix do exactly the scalar arithmetic; the oscillators'
// two-step turn and the meters' two-sample steps differ from single steps by rounding only. Each input sample is read before the
// output sample at its index is written.
template <int N>
struct BlockRun
{
    FollowerRun amplitude;
    FollowerRun pitch;
    MeterRun meters[N];
    OscillatorRun osc1;
    OscillatorRun osc2;
    float gains[4];  // output gain, wet, osc 1 and osc 2 gain: start values in, reached values out
    float steps[4];  // their steps towards the targets
    float pole;

    // Doubled: the oscillators' renormalisation halves are exactly 0.5, so the loop carries twice the sine
    // and cosine and halves the step's cosine and sine instead. Scaling by a power of two is exact, so every
    // value is bit for bit the one of the plain form, and the recurrence is one multiplication shorter.
    bool doubles() const noexcept { return osc1.renormHalf == 0.5f && osc2.renormHalf == 0.5f; }

    [[gnu::always_inline]] inline void dispatch(const GroltCoefficients& set, const float* const* inputs,
                                                float* const* outputs, int n) noexcept
    {
        if (n <= 0)
            return;
        if (doubles())
            runSamples<true>(set, inputs[0], inputs[N - 1], outputs[0], outputs[N - 1], n);
        else
            runSamples<false>(set, inputs[0], inputs[N - 1], outputs[0], outputs[N - 1], n);
    }

    // Samples go in pairs. The oscillators take both steps of a pair in one turn, in lanes 2 and 3, while
    // lanes 0 and 1 take the first step alone for the pair's second output; the followers, gains and meters
    // step sample by sample. A last odd sample takes a single step.
    template <bool Doubled>
    [[gnu::always_inline]] inline void runSamples(const GroltCoefficients& set, const float* in0, const float* in1,
                                                  float* out0, float* out1, int n) noexcept
    {
        const __m128 zero = _mm_setzero_ps();
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 halfThenOne = _mm_setr_ps(0.5f, 0.5f, 1.0f, 1.0f);
        const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));

        // Followers in lanes 0 (amplitude) and 1 (pitch).
        __m128 envelopes = _mm_setr_ps(amplitude.envelope, pitch.envelope, 0.0f, 0.0f);
        const __m128 releases = _mm_setr_ps(set.amplitudeRelease, set.pitchRelease, 0.0f, 0.0f);
        const __m128 attacks = _mm_setr_ps(set.amplitudeAttack, set.pitchAttack, 0.0f, 0.0f);
        // The direction counters in lanes 0 and 1, within +-holdSamples at every step.
        const auto lane32 = [](std::int64_t d) {
            constexpr std::int64_t hold = GroltEnvelopeFollower::holdSamples;
            return static_cast<std::int32_t>(std::clamp(d, -hold, hold));
        };
        __m128i directions = _mm_setr_epi32(lane32(amplitude.direction), lane32(pitch.direction), 0, 0);
        const auto storeCounts = [&] {
            alignas(16) std::int32_t counts[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(counts), directions);
            amplitude.direction = counts[0];
            pitch.direction = counts[1];
        };
        const __m128i oneInt = _mm_set1_epi32(1);

        // Oscillators in lanes 0 (osc 1) and 1 (osc 2), and again in 2 and 3 for a pair's second step.
        const auto both = [](float a, float b) { return _mm_setr_ps(a, b, a, b); };
        __m128 sines = both(osc1.s, osc2.s);
        __m128 cosines = both(osc1.c, osc2.c);
        if constexpr (Doubled)
        {
            sines = _mm_add_ps(sines, sines);
            cosines = _mm_add_ps(cosines, cosines);
        }
        __m128 stepCosines = zero;
        const __m128 spans = both(osc1.span, osc2.span);
        const __m128 sustains = both(osc1.sustain, osc2.sustain);
        const __m128 limits = both(osc1.limit, osc2.limit);
        const __m128 lowerLimits = both(-osc1.limit, -osc2.limit);
        const __m128 warpThrees = both(osc1.warpThree, osc2.warpThree);
        const __m128 warpHalves = both(osc1.warpHalf, osc2.warpHalf);
        const __m128 renormThrees = both(osc1.renormThree, osc2.renormThree);
        const __m128 renormHalves = both(osc1.renormHalf, osc2.renormHalf);

        // Gains in lanes 0 to 3.
        __m128 trajectory = _mm_loadu_ps(gains);
        const __m128 poles = _mm_set1_ps(pole);
        const __m128 gainSteps = _mm_loadu_ps(steps);

        // Meters in lanes 0 to N - 1.
        float lane[4][N];
        for (int ch = 0; ch < N; ++ch)
        {
            lane[0][ch] = meters[ch].average;
            lane[1][ch] = meters[ch].meanSquare;
            lane[2][ch] = meters[ch].peak;
        }
        const auto channelLanes = [](const float* v) {
            return N == 2 ? _mm_setr_ps(v[0], v[1], 0.0f, 0.0f) : _mm_setr_ps(v[0], 0.0f, 0.0f, 0.0f);
        };
        __m128 averages = channelLanes(lane[0]);
        __m128 meanSquares = channelLanes(lane[1]);
        __m128 peaks = channelLanes(lane[2]);
        for (int ch = 0; ch < N; ++ch)
        {
            lane[0][ch] = meters[ch].averageFactor;
            lane[1][ch] = meters[ch].meanSquareFactor;
            lane[2][ch] = meters[ch].meanSquarePole;
            lane[3][ch] = meters[ch].peakDecay;
        }
        const __m128 averageFactors = channelLanes(lane[0]);
        const __m128 meanSquareFactors = channelLanes(lane[1]);
        const __m128 meanSquarePoles = channelLanes(lane[2]);
        const __m128 peakDecays = channelLanes(lane[3]);
        for (int ch = 0; ch < N; ++ch)
            lane[0][ch] = meters[ch].averagePole;
        const __m128 averagePoles = channelLanes(lane[0]);
        // Two steps at once: the older sample's weights and the poles squared.
        const __m128 averageFirstWeights = _mm_mul_ps(averageFactors, averagePoles);
        const __m128 averagePolesSquared = _mm_mul_ps(averagePoles, averagePoles);
        const __m128 meanSquarePolesSquared = _mm_mul_ps(meanSquarePoles, meanSquarePoles);
        const __m128 peakDecaysSquared = _mm_mul_ps(peakDecays, peakDecays);

        // One follower step; level holds the sample's level in lanes 0 and 1. Whether the envelope follows is
        // known from the count before this sample: when rising with a count >= 0, when falling with a count
        // <= 1. So the held or followed envelope of either direction is chosen while the difference is
        // computed, and the direction only picks between the two: the decision stays off the envelope's
        // recurrence, and the selected value is the scalar arithmetic's. The count moves by one towards the
        // direction.
        const __m128i twoInt = _mm_set1_epi32(2);
        const __m128i holdInt = _mm_set1_epi32(GroltEnvelopeFollower::holdSamples);
        const __m128i lowerHoldInt = _mm_set1_epi32(-GroltEnvelopeFollower::holdSamples);
        __m128 lowestEnvelopes = envelopes; // the least envelopes since the stretch began
        const __m128 restingEnvelopes = _mm_set1_ps(GroltOscillator::restingEnvelope);
        constexpr float resting = GroltOscillator::restingEnvelope;
        const __m128 restingCosines = Doubled ? _mm_set1_ps(2.0f) : one; // cosine 1 in the loop's scale
        const auto select = [](__m128 mask, __m128 a, __m128 b) __attribute__((always_inline)) {
            return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
        };
        const auto followersStep = [&](__m128 level) __attribute__((always_inline)) {
            // Sign masks: count < 0 (rising holds) and count - 2 < 0 (falling follows).
            const __m128 holdsRising = _mm_castsi128_ps(_mm_srai_epi32(directions, 31));
            const __m128 followsFalling = _mm_castsi128_ps(_mm_srai_epi32(_mm_sub_epi32(directions, twoInt), 31));
            const __m128 diff = _mm_sub_ps(level, envelopes);
            const __m128 rising = _mm_cmpgt_ps(diff, zero); // false for a NaN
            // The count moves by one and stays within +-holdSamples.
            const __m128i moved = _mm_sub_epi32(directions, _mm_or_si128(_mm_castps_si128(rising), oneInt));
            directions = _mm_sub_epi32(_mm_add_epi32(moved, _mm_cmpgt_epi32(moved, holdInt)),
                                       _mm_cmpgt_epi32(lowerHoldInt, moved));
            // max(next, 0) is next > 0 ? next : 0, which also takes a NaN back to 0.
            const __m128 attacked = _mm_max_ps(_mm_add_ps(envelopes, _mm_mul_ps(attacks, diff)), zero);
            const __m128 released = _mm_max_ps(_mm_add_ps(envelopes, _mm_mul_ps(releases, diff)), zero);
            envelopes = select(rising, select(holdsRising, envelopes, attacked),
                               select(followsFalling, released, envelopes));
            lowestEnvelopes = _mm_min_ps(lowestEnvelopes, envelopes);
        };

        // The step's cosine and sine for the pitch envelopes in each lane (min/max keep the scalar compares'
        // NaN answers).
        // scales = 0.5 in a lane gives half the step's cosine and sine there, exactly: with m' = m / 2,
        // 0.5 - m' = (1 - m) / 2 and sqrt(m' (1 - m')) = sqrt(m (2 - m)) / 2, since scaling by a power of two
        // commutes with rounding.
        const auto stepScaledOf = [&](__m128 pitchEnvelopes, __m128 scales, __m128& stepCosine, __m128& stepSine)
                                      __attribute__((always_inline)) {
            __m128 k = _mm_add_ps(_mm_mul_ps(spans, pitchEnvelopes), sustains);
            k = _mm_max_ps(_mm_min_ps(k, limits), lowerLimits);
            const __m128 d = _mm_sub_ps(one, k);
            const __m128 m =
                _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(d, d), _mm_sub_ps(warpThrees, d)), _mm_mul_ps(warpHalves, scales));
            stepCosine = _mm_sub_ps(scales, m);
            stepSine = _mm_sqrt_ps(_mm_mul_ps(m, _mm_sub_ps(_mm_add_ps(scales, scales), m)));
        };
        const auto stepOf = [&](__m128 pitchEnvelopes, __m128& stepCosine, __m128& stepSine)
                                __attribute__((always_inline)) {
            stepScaledOf(pitchEnvelopes, one, stepCosine, stepSine);
        };

        // Turns (s, c) by (stepCosine, stepSine) lane by lane and renormalises.
        // In the doubled form the step's cosine and sine come halved.
        const auto turn = [&](__m128 s, __m128 c, __m128 stepCosine, __m128 stepSine, __m128& sOut, __m128& cOut)
                              __attribute__((always_inline)) {
            const __m128 rotatedSines = _mm_add_ps(_mm_mul_ps(s, stepCosine), _mm_mul_ps(c, stepSine));
            const __m128 rotatedCosines = _mm_sub_ps(_mm_mul_ps(c, stepCosine), _mm_mul_ps(s, stepSine));
            __m128 r = _mm_sub_ps(renormThrees, _mm_add_ps(_mm_mul_ps(rotatedSines, rotatedSines),
                                                           _mm_mul_ps(rotatedCosines, rotatedCosines)));
            if constexpr (!Doubled)
                r = _mm_mul_ps(r, renormHalves);
            sOut = _mm_mul_ps(rotatedSines, r);
            cOut = _mm_mul_ps(rotatedCosines, r);
        };

        // tone = env * (a1 * o1 + a2 * o2), for the sample in lanes 0 and 1 (oscillators, gains g0) into lane 0,
        // and the one in lanes 2 and 3 (oscillators, gains g1) into lane 2.
        const auto toneOf = [](__m128 oscillatorOut, __m128 ampEnvelopes, __m128 g0, __m128 g1)
                                __attribute__((always_inline)) {
            const __m128 weighted = _mm_mul_ps(_mm_shuffle_ps(g0, g1, _MM_SHUFFLE(3, 2, 3, 2)), oscillatorOut);
            const __m128 sum = _mm_add_ps(weighted, _mm_shuffle_ps(weighted, weighted, _MM_SHUFFLE(2, 3, 0, 1)));
            return _mm_mul_ps(ampEnvelopes, sum);
        };
        // y = g * ((1 - w) * x + w * tone) on channel lanes 0..1 (gains g0) and 2..3 (gains g1).
        const auto outputOf = [&](__m128 x, __m128 tones, __m128 g0, __m128 g1) __attribute__((always_inline)) {
            const __m128 w = _mm_shuffle_ps(g0, g1, _MM_SHUFFLE(1, 1, 1, 1));
            const __m128 mixed = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, w), x), _mm_mul_ps(w, tones));
            return _mm_mul_ps(_mm_shuffle_ps(g0, g1, _MM_SHUFFLE(0, 0, 0, 0)), mixed);
        };

        // The meters' one-pole filters as pole * state + factor * input, one sample (a = |y|, q = y^2 times
        // the mean square's factor) or two at once: then each recurrence is one multiplication and one
        // addition (or maximum) for both samples, and the values differ from two single steps by rounding
        // only. The peak keeps the scalar compare's answer for a NaN sample (the other value).
        const auto meterStepOf = [&](__m128 a, __m128 q) __attribute__((always_inline)) {
            averages = _mm_add_ps(_mm_mul_ps(averagePoles, averages), _mm_mul_ps(averageFactors, a));
            meanSquares = _mm_add_ps(q, _mm_mul_ps(meanSquarePoles, meanSquares));
            peaks = _mm_max_ps(a, _mm_mul_ps(peakDecays, peaks)); // a > decayed ? a : decayed
        };
        const auto meterPairOf = [&](__m128 a0, __m128 q0, __m128 a1, __m128 q1) __attribute__((always_inline)) {
            averages = _mm_add_ps(_mm_mul_ps(averagePolesSquared, averages),
                                  _mm_add_ps(_mm_mul_ps(averageFirstWeights, a0), _mm_mul_ps(averageFactors, a1)));
            meanSquares = _mm_add_ps(_mm_mul_ps(meanSquarePolesSquared, meanSquares),
                                     _mm_add_ps(_mm_mul_ps(meanSquarePoles, q0), q1));
            peaks = _mm_max_ps(a1, _mm_max_ps(_mm_mul_ps(peakDecays, a0), _mm_mul_ps(peakDecaysSquared, peaks)));
        };
        const auto meterStep = [&](__m128 y) __attribute__((always_inline)) {
            meterStepOf(_mm_and_ps(y, absMask), _mm_mul_ps(_mm_mul_ps(y, y), meanSquareFactors));
        };

        // The level of channel lanes 0..N-1 and 2..N+1 into lanes 0 and 2: fmax of the channels, so that a
        // NaN channel does not hide the other.
        const auto levelsOf = [&](__m128 x) __attribute__((always_inline)) {
            const __m128 magnitudes = _mm_and_ps(x, absMask);
            if constexpr (N == 1)
                return magnitudes;
            const __m128 other = _mm_shuffle_ps(magnitudes, magnitudes, _MM_SHUFFLE(2, 3, 0, 1));
            const __m128 ordered = _mm_cmpord_ps(magnitudes, magnitudes);
            const __m128 first = _mm_or_ps(_mm_and_ps(ordered, magnitudes), _mm_andnot_ps(ordered, other));
            return _mm_max_ps(other, first);
        };

        // x of both samples: channel lanes 0..1 for the first, 2..3 for the second (a mono channel twice).
        const auto pairOf = [](const float* a, const float* b) __attribute__((always_inline)) {
            const __m128 first = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(a));
            const __m128 second = N == 2 ? _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(b)) : first;
            return _mm_unpacklo_ps(first, second);
        };

        // One pair's tones, in lanes 0 and 2: the followers step twice, the oscillators take both steps, and
        // the gains go g0 -> g1 -> returned. `restAware` applies the rest rule to both samples; a pair without
        // a sample at rest gives the same values either way.
        const auto tonePair = [&](__m128 x, __m128 g0, __m128& g1, bool restAware) __attribute__((always_inline)) {
            // Mono levels come as both samples twice, so the first sits in lanes 0 and 1 already.
            const __m128 levels = levelsOf(x);
            followersStep(N == 1 ? levels : _mm_shuffle_ps(levels, levels, _MM_SHUFFLE(0, 0, 0, 0)));
            const __m128 firstEnvelopes = envelopes;
            followersStep(N == 1 ? _mm_movehl_ps(levels, levels)
                                 : _mm_shuffle_ps(levels, levels, _MM_SHUFFLE(2, 2, 2, 2)));
            const __m128 pairEnvelopes = _mm_movelh_ps(firstEnvelopes, envelopes); // amplitude in 0 and 2

            __m128 stepCosine, stepSine;
            // Doubled: the first step comes halved (lanes 0 and 1), the second whole (lanes 2 and 3), so the
            // turn by both steps below comes halved too.
            stepScaledOf(_mm_shuffle_ps(pairEnvelopes, pairEnvelopes, _MM_SHUFFLE(3, 3, 1, 1)),
                         Doubled ? halfThenOne : one, stepCosine, stepSine);
            const __m128 nextCosine = _mm_movehl_ps(stepCosine, stepCosine);
            const __m128 nextSine = _mm_movehl_ps(stepSine, stepSine);
            __m128 oscillatorOut;
            if constexpr (Doubled)
            {
                // Lanes 2 and 3 turn by both steps at once, renormalised once.
                const __m128 turnCosine =
                    _mm_sub_ps(_mm_mul_ps(nextCosine, stepCosine), _mm_mul_ps(nextSine, stepSine));
                const __m128 turnSine =
                    _mm_add_ps(_mm_mul_ps(nextSine, stepCosine), _mm_mul_ps(nextCosine, stepSine));
                __m128 s, c;
                // sines and cosines hold each oscillator in lanes 0 and 1 and again in 2 and 3.
                turn(sines, cosines, _mm_movelh_ps(stepCosine, turnCosine), _mm_movelh_ps(stepSine, turnSine), s,
                     c);
                oscillatorOut = _mm_mul_ps(_mm_movelh_ps(sines, s), half);
                sines = _mm_movehl_ps(s, s);
                cosines = _mm_movehl_ps(c, c);
            }
            else
            {
                // Any other renormalisation factor is not close to one: renormalise after every step.
                __m128 s, c;
                turn(sines, cosines, stepCosine, stepSine, s, c);
                oscillatorOut = _mm_movelh_ps(sines, s);
                turn(s, c, nextCosine, nextSine, sines, cosines);
            }
            if (restAware)
            {
                // After a first sample at rest the second output is 0 and the pair ends on the second step
                // alone from rest; after a second sample at rest the pair ends at rest.
                const __m128 firstSilent = _mm_cmplt_ps(firstEnvelopes, restingEnvelopes);
                const __m128 secondSilent = _mm_cmplt_ps(envelopes, restingEnvelopes);
                const __m128 firstAtRest = _mm_shuffle_ps(firstSilent, firstSilent, _MM_SHUFFLE(0, 0, 0, 0));
                const __m128 secondAtRest = _mm_shuffle_ps(secondSilent, secondSilent, _MM_SHUFFLE(0, 0, 0, 0));
                oscillatorOut = _mm_andnot_ps(_mm_movelh_ps(zero, firstAtRest), oscillatorOut);
                const __m128 scale = Doubled ? half : one;
                __m128 s, c;
                turn(zero, restingCosines, _mm_mul_ps(nextCosine, scale), _mm_mul_ps(nextSine, scale), s, c);
                sines = select(secondAtRest, zero, select(firstAtRest, s, sines));
                cosines = select(secondAtRest, restingCosines, select(firstAtRest, c, cosines));
            }
            stepCosines = nextCosine;

            g1 = _mm_add_ps(_mm_mul_ps(poles, g0), gainSteps);
            const __m128 next = _mm_add_ps(_mm_mul_ps(poles, g1), gainSteps);
            const __m128 tone = toneOf(oscillatorOut, pairEnvelopes, g0, g1);
            return std::pair{tone, next};
        };

        // A last odd sample's tone, in lane 0, at the gains g.
        const auto toneSingle = [&](__m128 x, __m128 g) __attribute__((always_inline)) {
            const __m128 levels = levelsOf(x);
            followersStep(_mm_shuffle_ps(levels, levels, _MM_SHUFFLE(0, 0, 0, 0)));
            __m128 stepSine;
            stepOf(_mm_shuffle_ps(envelopes, envelopes, _MM_SHUFFLE(1, 1, 1, 1)), stepCosines, stepSine);
            __m128 oscillatorOut = sines;
            if constexpr (Doubled)
            {
                oscillatorOut = _mm_mul_ps(oscillatorOut, half);
                turn(sines, cosines, _mm_mul_ps(stepCosines, half), _mm_mul_ps(stepSine, half), sines, cosines);
            }
            else
                turn(sines, cosines, stepCosines, stepSine, sines, cosines);
            return toneOf(oscillatorOut, envelopes, g, g);
        };

        // While the amplitude envelope is at rest the tone is silent and the oscillators rest at phase 0: such
        // a sample leaves sine 0 and cosine 1 for the next, so what follows a silence does not depend on how
        // long it lasted or where the host's blocks fell in it.
        const auto restAfterSilence = [&]() __attribute__((always_inline)) {
            const __m128 silent = _mm_cmplt_ps(envelopes, restingEnvelopes);
            const __m128 atRest = _mm_shuffle_ps(silent, silent, _MM_SHUFFLE(0, 0, 0, 0));
            sines = _mm_andnot_ps(atRest, sines);
            cosines = select(atRest, restingCosines, cosines);
        };

        // A pair's outputs from its inputs x and tones t (each in lanes 0..1 and 2..3), written and metered.
        const auto outputPair = [&](__m128 x, __m128 t, __m128 g0, __m128 g1, float* y0, float* y1)
                                    __attribute__((always_inline)) {
            const __m128 y = outputOf(x, t, g0, g1);
            const __m128 byChannel = _mm_shuffle_ps(y, y, _MM_SHUFFLE(3, 1, 2, 0));
            _mm_storel_pi(reinterpret_cast<__m64*>(y0), byChannel);
            if constexpr (N == 2)
                _mm_storeh_pi(reinterpret_cast<__m64*>(y1), byChannel);
            const __m128 a = _mm_and_ps(y, absMask);
            const __m128 q = _mm_mul_ps(_mm_mul_ps(y, y), _mm_movelh_ps(meanSquareFactors, meanSquareFactors));
            meterPairOf(a, q, _mm_movehl_ps(a, a), _mm_movehl_ps(q, q));
        };

        const auto singleOf = [](const float* a, const float* b) __attribute__((always_inline)) {
            __m128 x = _mm_load_ss(a);
            if constexpr (N == 2)
                x = _mm_unpacklo_ps(x, _mm_load_ss(b));
            return x;
        };
        const auto outputSingle = [&](__m128 x, __m128 t, __m128 g, float* y0, float* y1)
                                      __attribute__((always_inline)) {
            const __m128 y = outputOf(x, t, g, g);
            _mm_store_ss(y0, y);
            if constexpr (N == 2)
                _mm_store_ss(y1, _mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));
            meterStep(y);
        };

        // Stretches of a few dozen samples, each in two passes: the followers and oscillators make the
        // tone, then the mix and the meters. Each pass keeps its recurrences short enough to overlap.
        constexpr int stretch = 64;
        alignas(16) float tones[stretch];
        // Mono keeps each sample's output gain and wet from the first pass, so that the second pass mixes
        // four samples at a time.
        alignas(16) float outputGains[N == 1 ? stretch : 1];
        alignas(16) float wets[N == 1 ? stretch : 1];
        for (int base = 0; base < n; base += stretch)
        {
            const int count = std::min(stretch, n - base);
            const float* const x0 = in0 + base;
            const float* const x1 = in1 + base;
            // A stretch where the amplitude envelope is at rest at some sample is done with the rest rule; a
            // pass without it that met a rest is done again from the same start. Both give the same values for
            // pairs without a sample at rest, so where a stretch begins changes nothing.
            const __m128 envelopesAtStart = envelopes, sinesAtStart = sines, cosinesAtStart = cosines,
                         stepCosinesAtStart = stepCosines;
            const __m128i directionsAtStart = directions;
            lowestEnvelopes = envelopes;
            // The tone pass: tones (and for mono each sample's output gain and wet) into the stretch's buffers;
            // returns the gains after the stretch's last sample.
            const auto tonePass = [&](bool restAware) __attribute__((always_inline)) {
                __m128 gainsNow = trajectory;
                int i = 0;
                for (; i + 1 < count; i += 2)
                {
                    const __m128 g0 = gainsNow;
                    __m128 g1;
                    const auto [tone, next] = tonePair(pairOf(x0 + i, x1 + i), g0, g1, restAware);
                    gainsNow = next;
                    _mm_storel_pi(reinterpret_cast<__m64*>(tones + i),
                                  _mm_shuffle_ps(tone, tone, _MM_SHUFFLE(2, 0, 2, 0)));
                    if constexpr (N == 1)
                    {
                        const __m128 byGain = _mm_unpacklo_ps(g0, g1);
                        _mm_storel_pi(reinterpret_cast<__m64*>(outputGains + i), byGain);
                        _mm_storeh_pi(reinterpret_cast<__m64*>(wets + i), byGain);
                    }
                }
                if (i == count)
                    return gainsNow;
                _mm_store_ss(tones + i, toneSingle(singleOf(x0 + i, x1 + i), gainsNow));
                if (restAware)
                    restAfterSilence();
                if constexpr (N == 1)
                {
                    _mm_store_ss(outputGains + i, gainsNow);
                    _mm_store_ss(wets + i, _mm_shuffle_ps(gainsNow, gainsNow, _MM_SHUFFLE(1, 1, 1, 1)));
                }
                return _mm_add_ps(_mm_mul_ps(poles, gainsNow), gainSteps);
            };
            [[maybe_unused]] __m128 gainsAfter = trajectory; // mono: the gains after the stretch's last sample
            if (_mm_cvtss_f32(envelopes) >= resting) [[likely]]
                gainsAfter = tonePass(false);
            if (_mm_cvtss_f32(lowestEnvelopes) < resting) [[unlikely]]
            {
                envelopes = envelopesAtStart, sines = sinesAtStart, cosines = cosinesAtStart;
                stepCosines = stepCosinesAtStart;
                directions = directionsAtStart;
                gainsAfter = tonePass(true);
            }

            // Each input sample is read before the output sample at its index is written.
            int i = 0;
            float* const y0 = out0 + base;
            float* const y1 = out1 + base;
            if constexpr (N == 1)
            {
                // y = g * ((1 - w) * x + w * tone) for four samples, then their meters two samples a step.
                const __m128 weights =
                    _mm_shuffle_ps(meanSquareFactors, meanSquareFactors, _MM_SHUFFLE(0, 0, 0, 0));
                for (i = 0; i + 3 < count; i += 4)
                {
                    const __m128 x = _mm_loadu_ps(x0 + i);
                    const __m128 w = _mm_load_ps(wets + i);
                    const __m128 mixed = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, w), x),
                                                    _mm_mul_ps(w, _mm_load_ps(tones + i)));
                    const __m128 y = _mm_mul_ps(_mm_load_ps(outputGains + i), mixed);
                    _mm_storeu_ps(y0 + i, y);
                    const __m128 a = _mm_and_ps(y, absMask);
                    const __m128 q = _mm_mul_ps(_mm_mul_ps(y, y), weights);
                    meterPairOf(a, q, _mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 1, 1, 1)),
                                _mm_shuffle_ps(q, q, _MM_SHUFFLE(1, 1, 1, 1)));
                    meterPairOf(_mm_movehl_ps(a, a), _mm_movehl_ps(q, q),
                                _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 3)),
                                _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3)));
                }
                for (; i < count; ++i)
                {
                    const __m128 g = _mm_unpacklo_ps(_mm_load_ss(outputGains + i), _mm_load_ss(wets + i));
                    outputSingle(_mm_load_ss(x0 + i), _mm_load1_ps(tones + i), g, y0 + i, y1 + i);
                }
                trajectory = gainsAfter;
                continue;
            }
            for (i = 0; i + 1 < count; i += 2)
            {
                const __m128 t = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(tones + i));
                const __m128 g0 = trajectory;
                const __m128 g1 = _mm_add_ps(_mm_mul_ps(poles, g0), gainSteps);
                trajectory = _mm_add_ps(_mm_mul_ps(poles, g1), gainSteps);
                outputPair(pairOf(x0 + i, x1 + i), _mm_unpacklo_ps(t, t), g0, g1, y0 + i, y1 + i);
            }
            if (i < count)
            {
                const __m128 g = trajectory;
                trajectory = _mm_add_ps(_mm_mul_ps(poles, trajectory), gainSteps);
                outputSingle(singleOf(x0 + i, x1 + i), _mm_load1_ps(tones + i), g, y0 + i, y1 + i);
            }
        }

        const auto lanesOf = [](__m128 v) {
            struct Lanes
            {
                alignas(16) float v[4];
            } lanes;
            _mm_store_ps(lanes.v, v);
            return lanes;
        };
        if constexpr (Doubled)
        {
            sines = _mm_mul_ps(sines, half);
            cosines = _mm_mul_ps(cosines, half);
        }
        const auto e = lanesOf(envelopes), sn = lanesOf(sines), cs = lanesOf(cosines), sc = lanesOf(stepCosines);
        amplitude.envelope = e.v[0];
        pitch.envelope = e.v[1];
        storeCounts();
        osc1.s = sn.v[0], osc1.c = cs.v[0], osc1.stepCosine = sc.v[0];
        osc2.s = sn.v[1], osc2.c = cs.v[1], osc2.stepCosine = sc.v[1];
        const auto av = lanesOf(averages), ms = lanesOf(meanSquares), pk = lanesOf(peaks);
        for (int ch = 0; ch < N; ++ch)
        {
            meters[ch].average = av.v[ch];
            meters[ch].meanSquare = ms.v[ch];
            meters[ch].peak = pk.v[ch];
        }
        _mm_storeu_ps(gains, trajectory);
    }
};

// The same pass compiled for AVX-512 (its 32 vector registers hold every constant and state of the pass),
// for AVX (three-operand form) and for the SSE2 baseline: the same single-precision operations each time,
// never contracted into fused multiply-adds.
template <int N>
[[gnu::target("avx")]] void runWithAvx(BlockRun<N>& r, const GroltCoefficients& set, const float* const* inputs,
                                       float* const* outputs, int n) noexcept
{
    r.dispatch(set, inputs, outputs, n);
}

template <int N>
[[gnu::target("avx512f,avx512vl"), ZV_NO_CONTRACTION]] void
runWithAvx512(BlockRun<N>& r, const GroltCoefficients& set, const float* const* inputs, float* const* outputs,
              int n) noexcept
{
    r.dispatch(set, inputs, outputs, n);
}

template <int N>
void runWithSse2(BlockRun<N>& r, const GroltCoefficients& set, const float* const* inputs, float* const* outputs,
                 int n) noexcept
{
    r.dispatch(set, inputs, outputs, n);
}

bool detectAvx() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

bool detectAvx512() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}

// Read once at load, so the audio thread never initialises anything.
const bool cpuHasAvx = detectAvx();
const bool cpuHasAvx512 = detectAvx512();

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
        storeShared(state.osc1Gain, set.osc1Gain);
        storeShared(state.osc2Gain, set.osc2Gain);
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

    BlockRun<N> block{FollowerRun(state.amplitudeFollower),
                      FollowerRun(state.pitchFollower),
                      {},
                      OscillatorRun(state.osc1, set.osc1AttackCoefficient, set.osc1SustainCoefficient),
                      OscillatorRun(state.osc2, set.osc2AttackCoefficient, set.osc2SustainCoefficient),
                      {state.outputGain, state.wet, state.osc1Gain, state.osc2Gain},
                      {gainStep, wetStep, osc1Step, osc2Step},
                      pole};
    for (int ch = 0; ch < N; ++ch)
        block.meters[ch] = MeterRun(state.meters[ch]);
    if (cpuHasAvx512)
        runWithAvx512<N>(block, set, inputs, outputs, n);
    else if (cpuHasAvx)
        runWithAvx<N>(block, set, inputs, outputs, n);
    else
        runWithSse2<N>(block, set, inputs, outputs, n);
    FollowerRun& amplitude = block.amplitude;
    FollowerRun& pitch = block.pitch;
    MeterRun* const meters = block.meters;
    OscillatorRun& osc1 = block.osc1;
    OscillatorRun& osc2 = block.osc2;
    const float gain = block.gains[0], wet = block.gains[1], osc1Gain = block.gains[2], osc2Gain = block.gains[3];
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
    // The reset may run at the start of a block while an editor reads the meters.
    GroltState::clearMeters(state);
    state.firstBlock = 1;
    storeShared(state.osc1Cosine, 0.0f);
    storeShared(state.osc2Cosine, 0.0f);
    state.osc1.sine = 0.0f;
    state.osc1.cosine = 1.0f;
    state.osc2.sine = 0.0f;
    state.osc2.cosine = 1.0f;
    storeShared(state.amplitudeFollower.envelope, 0.0f);
    state.amplitudeFollower.direction = 0;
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
