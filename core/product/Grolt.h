#pragma once

#include "core/product/GroltCoefficients.h"

#include <cstddef>
#include <cstdint>

// The product's signal processor. Every record below has a fixed byte layout: in AAX the whole state lives in
// private data that the host allocates, and the editor side reads and writes it at fixed offsets.
// Value-initialising a record (`Grolt<1, float>{}`) gives its initial values.

// Level follower with a direction counter: after a change of direction the envelope holds until the new
// direction has outweighed the old one (up to holdSamples samples, counted across blocks, whatever their size).
struct GroltEnvelopeFollower
{
    static constexpr int holdSamples = 800;

    float envelope = 0.0f;       // never below 0; a NaN level cannot stick (it resets the envelope to 0)
    std::int32_t direction = 0;  // +1 per rising sample, -1 otherwise; kept within +-holdSamples at each sample

    // Writes n envelope values of |channel 0| (N = 1) or of the louder of channels 0 and 1 (N = 2), using
    // `attack` while the level is above the envelope and `release` otherwise. n <= 0 writes nothing.
    // Thread: audio. No allocation, lock or system call.
    template <int N>
    void process(const float* const* inputs, float* envelopeOut, float attack, float release, int n) noexcept;
};

// Quadrature sine oscillator turned each sample by an angle whose coefficient moves linearly with the pitch
// envelope between the sustain (0) and the attack (1) coefficient, renormalised every sample.
struct GroltOscillator
{
    // The block leaves an oscillator at rest (sine 0, cosine 1) after a sample whose amplitude envelope lies
    // below this (-400 dB): its tone is silent there. A decaying envelope comes to a stand just above the
    // smallest normal number (flush-to-zero), so exactly 0 is reached only from a reset.
    static constexpr float restingEnvelope = 1e-20f;

    float sine = 0.0f;    // the output
    float cosine = 1.0f;
    // Constants written at initialisation.
    float renormalisationHalf = 0.5f;
    float renormalisationThree = 3.0f;
    float warpHalf = 0.5f;
    float warpThree = 3.0f;
    float limit = 1.0f;   // bound of the interpolated coefficient

    // Writes n samples (the sine before each step's rotation) and returns the cosine of the last step,
    // 0 when n < 1. Thread: audio. No allocation, lock or system call.
    float process(const float* pitchEnvelope, float* out, float attackCoefficient, float sustainCoefficient,
                  int n) noexcept;
};

// Average, mean square and decaying peak of one channel.
struct GroltLevelMeter
{
    float average = 0.0f;
    float meanSquare = 0.0f;
    float peak = 0.0f;
    float averagePole = 0.99999f;
    float meanSquarePole = 0.9999f;
    float peakDecay = 0.9999f;
    std::int32_t reserved = 4; // written at initialisation, not read

    // Meters n samples of channel 0 of the array. Thread: audio. No allocation, lock or system call.
    void process(const float* const* channels, int n) noexcept;
};

template <int N, typename Sample>
struct Grolt;

// The whole DSP state of one instance: 176 bytes mono, 216 bytes stereo.
template <int N>
struct Grolt<N, float>
{
    static_assert(N == 1 || N == 2);

    using Coefficients = GroltCoefficients;
    static constexpr int channelCount = N;
    // Meter values, in order: osc 1 cosine, osc 2 cosine, osc 1 level, osc 2 level, then per output channel
    // average, mean square, peak.
    static constexpr int meterValueCount = 4 + 3 * N;

    float outputGain = 0.0f;  // current (smoothed) values of the four gains
    float wet = 0.0f;
    float osc1Gain = 0.0f;
    float osc2Gain = 0.0f;
    float osc1Cosine = 0.0f;  // cosine of each oscillator's last step in the last block
    float osc2Cosine = 0.0f;
    GroltEnvelopeFollower amplitudeFollower;
    GroltEnvelopeFollower pitchFollower;
    GroltOscillator osc1;
    GroltOscillator osc2;
    std::int32_t coefficientSequence = -1; // sequence of the set whose meter poles were last taken
    GroltLevelMeter meters[N];
    std::int32_t meterRequest = 0;         // written by the AAX editor side
    std::int32_t meterAcknowledge = 0;     // set to meterRequest once meterSnapshot is published
    float meterSnapshot[meterValueCount] = {};
    std::uint8_t firstBlock = 1;           // the next block starts the gains at their targets
    std::uint8_t padding[3] = {};
    float smoothingPole = 0.999f;
    float smoothingStep = 1.0f - 0.999f;

    // One block: n input samples per channel in, n output samples per channel out, with the given set.
    // Input and output may be the same buffers. n <= 0 processes no samples but still takes the set's
    // targets and meter poles and publishes a requested meter snapshot. Any n is fine: scratch is fixed.
    // A sample whose amplitude envelope is below GroltOscillator::restingEnvelope leaves both oscillators at
    // rest, so the tone after a silence starts from the same phase however long the silence was.
    // Switches on flush-to-zero/denormals-are-zero for the block and restores the caller's control word.
    // Thread: audio. No allocation, lock, system call or exception.
    static void process(Grolt& state, const float* const* inputs, float* const* outputs, const Coefficients& set,
                        int n) noexcept;
};

// Lifecycle and message-thread access of a state record.
struct GroltState
{
    // Writes the initial values into a state. Thread: message, processing stopped.
    template <int N>
    static void init(Grolt<N, float>& state) noexcept;

    // Creates an initialised state in memory that someone else owns (AAX private data). Returns nullptr when
    // the memory is null, too small or misaligned. Thread: message, processing stopped.
    template <int N>
    static Grolt<N, float>* initInPlace(void* memory, std::size_t size) noexcept;

    // Puts a live state back to silence: meters, oscillators and followers restart and the next block starts
    // the gains at their targets. Keeps gains, meter poles, coefficientSequence, the request counters and
    // meterSnapshot. Thread: message with processing stopped, or audio at the start of a block (the reset gate).
    template <int N>
    static void reset(Grolt<N, float>& state) noexcept;

    // Copies the live meter values (Grolt::meterValueCount floats, layout above) to `out`.
    // Thread: message, while the audio thread may run; a value may be one block older than its neighbour.
    template <int N>
    static void copyMeterValues(const Grolt<N, float>& state, float* out) noexcept;

    // Sets average, mean square and peak of every meter to 0. Thread: message, while the audio thread may
    // run; a block that is running at that moment may put its values back.
    template <int N>
    static void clearMeters(Grolt<N, float>& state) noexcept;
};

static_assert(sizeof(GroltEnvelopeFollower) == 8);
static_assert(offsetof(GroltEnvelopeFollower, envelope) == 0);
static_assert(offsetof(GroltEnvelopeFollower, direction) == 4);

static_assert(sizeof(GroltOscillator) == 28);
static_assert(offsetof(GroltOscillator, sine) == 0);
static_assert(offsetof(GroltOscillator, cosine) == 4);
static_assert(offsetof(GroltOscillator, renormalisationHalf) == 8);
static_assert(offsetof(GroltOscillator, renormalisationThree) == 12);
static_assert(offsetof(GroltOscillator, warpHalf) == 16);
static_assert(offsetof(GroltOscillator, warpThree) == 20);
static_assert(offsetof(GroltOscillator, limit) == 24);

static_assert(sizeof(GroltLevelMeter) == 28);
static_assert(offsetof(GroltLevelMeter, average) == 0);
static_assert(offsetof(GroltLevelMeter, meanSquare) == 4);
static_assert(offsetof(GroltLevelMeter, peak) == 8);
static_assert(offsetof(GroltLevelMeter, averagePole) == 12);
static_assert(offsetof(GroltLevelMeter, meanSquarePole) == 16);
static_assert(offsetof(GroltLevelMeter, peakDecay) == 20);
static_assert(offsetof(GroltLevelMeter, reserved) == 24);

namespace groltLayout
{
using Mono = Grolt<1, float>;
using Stereo = Grolt<2, float>;
}
static_assert(sizeof(groltLayout::Mono) == 176);
static_assert(offsetof(groltLayout::Mono, outputGain) == 0);
static_assert(offsetof(groltLayout::Mono, wet) == 4);
static_assert(offsetof(groltLayout::Mono, osc1Gain) == 8);
static_assert(offsetof(groltLayout::Mono, osc2Gain) == 12);
static_assert(offsetof(groltLayout::Mono, osc1Cosine) == 16);
static_assert(offsetof(groltLayout::Mono, osc2Cosine) == 20);
static_assert(offsetof(groltLayout::Mono, amplitudeFollower) == 24);
static_assert(offsetof(groltLayout::Mono, pitchFollower) == 32);
static_assert(offsetof(groltLayout::Mono, osc1) == 40);
static_assert(offsetof(groltLayout::Mono, osc2) == 68);
static_assert(offsetof(groltLayout::Mono, coefficientSequence) == 96);
static_assert(offsetof(groltLayout::Mono, meters) == 100);
static_assert(offsetof(groltLayout::Mono, meterRequest) == 128);
static_assert(offsetof(groltLayout::Mono, meterAcknowledge) == 132);
static_assert(offsetof(groltLayout::Mono, meterSnapshot) == 136);
static_assert(offsetof(groltLayout::Mono, firstBlock) == 164);
static_assert(offsetof(groltLayout::Mono, smoothingPole) == 168);
static_assert(offsetof(groltLayout::Mono, smoothingStep) == 172);
static_assert(sizeof(groltLayout::Stereo) == 216);
static_assert(offsetof(groltLayout::Stereo, outputGain) == 0);
static_assert(offsetof(groltLayout::Stereo, wet) == 4);
static_assert(offsetof(groltLayout::Stereo, osc1Gain) == 8);
static_assert(offsetof(groltLayout::Stereo, osc2Gain) == 12);
static_assert(offsetof(groltLayout::Stereo, osc1Cosine) == 16);
static_assert(offsetof(groltLayout::Stereo, osc2Cosine) == 20);
static_assert(offsetof(groltLayout::Stereo, amplitudeFollower) == 24);
static_assert(offsetof(groltLayout::Stereo, pitchFollower) == 32);
static_assert(offsetof(groltLayout::Stereo, osc1) == 40);
static_assert(offsetof(groltLayout::Stereo, osc2) == 68);
static_assert(offsetof(groltLayout::Stereo, coefficientSequence) == 96);
static_assert(offsetof(groltLayout::Stereo, meters) == 100);
static_assert(offsetof(groltLayout::Stereo, meterRequest) == 156);
static_assert(offsetof(groltLayout::Stereo, meterAcknowledge) == 160);
static_assert(offsetof(groltLayout::Stereo, meterSnapshot) == 164);
static_assert(offsetof(groltLayout::Stereo, firstBlock) == 204);
static_assert(offsetof(groltLayout::Stereo, smoothingPole) == 208);
static_assert(offsetof(groltLayout::Stereo, smoothingStep) == 212);

extern template struct Grolt<1, float>;
extern template struct Grolt<2, float>;
