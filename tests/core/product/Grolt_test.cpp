/*
 * Tests the whole processing block: envelope followers, oscillators, gliding gains, mixing, meters
 * and the snapshot handshake. Most tests design a coefficient set with its own sequence number,
 * render a signal through a fresh state and then inspect both the output and the state's fields.
 * The state carries everything from one block to the next, so the order of renders on one state is
 * part of each scenario. A plain one-pass version of the block serves as the reference for long
 * blocks. Comparisons are exact wherever the arithmetic is the same and allow rounding only where
 * the oscillators' steps are grouped differently.
 */
#include "GroltRoundingTolerance.h"
#include "GroltTestSupport.h"

#include "core/framework/ZvFloatingPointGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

using grolttest::designed;
using grolttest::render;
using grolttest::renderMono;

namespace
{
std::vector<float> sine(std::size_t length, double frequency, double rate, float amplitude)
{
    std::vector<float> v(length);
    // The phase is computed from the index in double precision rather than accumulated, so long
    // signals do not drift. The signal starts at phase 0 on each call.
    for (std::size_t i = 0; i < length; ++i)
        v[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
    return v;
}

// Level bursts of varying length and loudness: makes both followers change direction often and run long.
std::vector<float> bursts(std::size_t length, unsigned seed)
{
    // Equal seeds give equal signals within one build, which the tests rely on when they feed the
    // same bursts to two states.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    std::uniform_int_distribution<int> span(1, 3000);
    std::vector<float> v(length);
    std::size_t i = 0;
    while (i < length)
    {
        // The product of two uniform values favours quiet levels, with a mean of 0.25, while loud
        // bursts still occur.
        const float a = level(random) * level(random);
        // Spans reach 3000 samples, so some outlast the followers' 800-sample hold and others end
        // well inside it. The second condition cuts the last burst at the requested length.
        for (int k = span(random); k > 0 && i < length; --k, ++i)
            v[i] = a * (level(random) * 2.0f - 1.0f);
    }
    return v;
}

template <int N>
bool sameBytes(const Grolt<N, float>& a, const Grolt<N, float>& b)
{
    // Padding aside, every byte of the record is a field.
    using State = Grolt<N, float>;
    // Comparing bytes is stricter than comparing floats: 0 and -0 count as different, and a NaN
    // matches only its own bit pattern. The padding is left out because its content carries no
    // meaning, so the part behind it needs a comparison of its own.
    return std::memcmp(&a, &b, offsetof(State, padding)) == 0
           && std::memcmp(&a.smoothingPole, &b.smoothingPole, 8) == 0;
}

// The block as one pass over full-length buffers: the per-call semantics that fixed scratch must keep.
template <int N>
void referenceBlock(Grolt<N, float>& s, const float* const* in, float* const* out, const GroltCoefficients& set, int n)
{
    // The product's block treats denormals as zero, so the reference has to run its arithmetic
    // under the same mode or tiny envelope values would part the two.
    ZvFloatingPointGuard guard;
    if (s.firstBlock)
    {
        // The first block jumps to the targets. Without this the gains would glide up from 0 and
        // the start would fade in.
        s.outputGain = set.outputGain;
        s.wet = set.wet;
        s.osc1Gain = set.osc1Gain;
        s.osc2Gain = set.osc2Gain;
        s.firstBlock = 0;
    }
    // Poles are taken when the number changes, not when the values do. A changed set that keeps
    // its number leaves the meters as they were.
    if (set.sequence != s.coefficientSequence)
    {
        for (auto& m : s.meters)
        {
            m.averagePole = set.averagePole;
            m.meanSquarePole = set.meanSquarePole;
            m.peakDecay = set.peakDecay;
        }
        s.coefficientSequence = set.sequence;
    }
    const auto count = static_cast<std::size_t>(n);
    std::vector<float> env(count), pitch(count), o1(count), o2(count);
    // Both followers read the whole input before any output is written, so the input and output
    // buffers may be the same.
    s.amplitudeFollower.template process<N>(in, env.data(), set.amplitudeAttack, set.amplitudeRelease, n);
    s.pitchFollower.template process<N>(in, pitch.data(), set.pitchAttack, set.pitchRelease, n);
    // One oscillator step per sample; a sample whose amplitude envelope is at rest leaves the oscillators at rest.
    s.osc1Cosine = s.osc2Cosine = 0.0f;
    // The oscillators go one sample at a time because the envelope decides after each step whether
    // they are put back to rest. The cosine kept at the end is that of the last sample's step, and
    // it stays 0 for an empty block.
    for (std::size_t i = 0; i < count; ++i)
    {
        s.osc1Cosine = s.osc1.process(&pitch[i], &o1[i], set.osc1AttackCoefficient, set.osc1SustainCoefficient, 1);
        s.osc2Cosine = s.osc2.process(&pitch[i], &o2[i], set.osc2AttackCoefficient, set.osc2SustainCoefficient, 1);
        // The rest position is set after the step, so it shows in the next sample: that one begins
        // from sine 0 and cosine 1. This makes the tone's starting phase independent of how long
        // the silence lasted.
        if (env[i] < GroltOscillator::restingEnvelope)
            for (GroltOscillator* o : {&s.osc1, &s.osc2})
                o->sine = 0.0f, o->cosine = 1.0f;
    }
    const float pole = s.smoothingPole;
    float g = s.outputGain, w = s.wet, a1 = s.osc1Gain, a2 = s.osc2Gain;
    for (int ch = 0; ch < N; ++ch)
    {
        // Each channel starts its ramps from the stored gains again, so the channels get the same
        // gain at the same sample. The state is written back only after the last channel, and the
        // locals then hold the end of that ramp.
        g = s.outputGain, w = s.wet, a1 = s.osc1Gain, a2 = s.osc2Gain;
        for (std::size_t i = 0; i < count; ++i)
        {
            out[ch][i] = g * ((1.0f - w) * in[ch][i] + w * (env[i] * (a1 * o1[i] + a2 * o2[i])));
            g = pole * g + s.smoothingStep * set.outputGain;
            w = pole * w + s.smoothingStep * set.wet;
            a1 = pole * a1 + s.smoothingStep * set.osc1Gain;
            a2 = pole * a2 + s.smoothingStep * set.osc2Gain;
        }
    }
    // A gain that the block left unchanged is set to its exact target. That happens when the
    // smoothing has stalled just beside the target, and also when no sample was processed: a gain
    // of 0.25 with target 1.0 and n = 0 becomes 1.0.
    s.outputGain = s.outputGain == g ? set.outputGain : g;
    s.wet = s.wet == w ? set.wet : w;
    s.osc1Gain = s.osc1Gain == a1 ? set.osc1Gain : a1;
    s.osc2Gain = s.osc2Gain == a2 ? set.osc2Gain : a2;
    for (int ch = 0; ch < N; ++ch)
        s.meters[ch].process(out + ch, n);
    // The snapshot comes last so that it includes this block's meters, and the acknowledgement
    // follows the copy so that a reader who sees the matching number finds finished values.
    if (s.meterRequest != s.meterAcknowledge)
    {
        GroltState::copyMeterValues(s, s.meterSnapshot);
        s.meterAcknowledge = s.meterRequest;
    }
}

template <int N>
void expectLongBlockMatchesOnePass(int n)
{
    // The trace names the channel count and length in every failure below, since one helper serves
    // four combinations.
    SCOPED_TRACE(testing::Message() << N << " channel(s), " << n << " samples");
    GroltParameters p;
    p.sampleRate = 48000.0f;
    p.wetd = 70.0f;
    const GroltCoefficients first = designed(p, 1);
    // The second set differs in the gains, the mix and the pitch attack, so the long block has
    // several ramps running at once while the followers work with a new coefficient.
    p.gain = -6.0f;
    p.mgan = -3.0f;
    p.dmgn = 2.0f;
    p.wetd = 40.0f;
    p.patt = 30.0f;
    const GroltCoefficients second = designed(p, 2);

    std::vector<float> input[N];
    for (int ch = 0; ch < N; ++ch)
        input[ch] = bursts(static_cast<std::size_t>(n), 7u + static_cast<unsigned>(ch));

    Grolt<N, float> chunked{};
    Grolt<N, float> reference{};
    // Both states are warmed up by the product's block, not by the reference, so they enter the
    // long block bit for bit equal and any difference arises there.
    for (Grolt<N, float>* s : {&chunked, &reference})
    {
        // A short warm-up block, so that the long block starts with gains gliding toward new targets.
        std::vector<float> warm[N];
        for (int ch = 0; ch < N; ++ch)
            warm[ch] = bursts(300, 99u + static_cast<unsigned>(ch));
        render<N>(*s, warm, first, 300);
        // An open request makes the long block publish, which brings the snapshot and the
        // acknowledge counter into the comparison.
        s->meterRequest = 5;
    }

    std::vector<float> outChunked[N], outReference[N];
    const float* in[N];
    float* a[N];
    float* b[N];
    for (int ch = 0; ch < N; ++ch)
    {
        outChunked[ch].assign(static_cast<std::size_t>(n), 0.0f);
        outReference[ch].assign(static_cast<std::size_t>(n), 0.0f);
        in[ch] = input[ch].data();
        a[ch] = outChunked[ch].data();
        b[ch] = outReference[ch].data();
    }
    Grolt<N, float>::process(chunked, in, a, second, n);
    referenceBlock<N>(reference, in, b, second, n);

    for (int ch = 0; ch < N; ++ch)
        for (int i = 0; i < n; ++i)
            groltTolerance::expectNearUpToRounding(a[ch][i], b[ch][i], "output");
    groltTolerance::expectSameStateUpToRounding(chunked, reference);
    // After 10000 samples a factor of 0.999 per sample still leaves about 0.000045 of the distance
    // to the target. Had the gain arrived already, the carried ramp value would go unchecked.
    EXPECT_NE(chunked.outputGain, second.outputGain) << "the fixture should still be gliding";
}
}

TEST(Grolt, InitialStateMatchesTheRecordLayout)
{
    alignas(Grolt<2, float>) unsigned char junk[sizeof(Grolt<2, float>)];
    // A non-zero fill exposes any field that the initialisation forgets, which zeroed memory would
    // hide.
    std::memset(junk, 0xA5, sizeof junk);
    auto& s = *reinterpret_cast<Grolt<2, float>*>(junk);
    GroltState::init(s);
    EXPECT_EQ(s.outputGain, 0.0f);
    EXPECT_EQ(s.coefficientSequence, -1);
    EXPECT_EQ(s.osc1.cosine, 1.0f);
    EXPECT_EQ(s.osc2.warpThree, 3.0f);
    EXPECT_EQ(s.meters[1].averagePole, 0.99999f);
    EXPECT_EQ(s.meters[1].reserved, 4);
    EXPECT_EQ(s.meterSnapshot[9], 0.0f);
    EXPECT_EQ(s.firstBlock, 1);
    EXPECT_EQ(s.smoothingPole, 0.999f);
    // The step is the float difference 1 - 0.999, not the literal 0.001, which rounds to another
    // value. The exact comparison keeps the two apart.
    EXPECT_EQ(s.smoothingStep, 1.0f - 0.999f);

    alignas(Grolt<1, float>) unsigned char memory[200];
    std::memset(memory, 0xA5, sizeof memory);
    // The record for one channel needs 176 bytes. The refused calls are one byte too few, an
    // address off the alignment and a null pointer, and the call with exactly 176 bytes succeeds.
    EXPECT_EQ(GroltState::initInPlace<1>(memory, 175), nullptr);
    EXPECT_EQ(GroltState::initInPlace<1>(memory + 1, 199), nullptr);
    EXPECT_EQ(GroltState::initInPlace<1>(nullptr, 176), nullptr);
    Grolt<1, float>* placed = GroltState::initInPlace<1>(memory, 176);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(sameBytes(*placed, Grolt<1, float>{}));
    EXPECT_EQ(memory[176], 0xA5) << "nothing beyond the record is written";
}

TEST(Grolt, FirstBlockStartsAtTheTargetsAndLaterChangesGlide)
{
    GroltParameters p;
    // Bypass takes the tone out of the output but keeps the output gain, so a constant input of 1
    // shows the gain itself at each sample.
    p.bypass = true;
    p.gain = -6.0f;
    const GroltCoefficients quiet = designed(p, 1);
    p.gain = 0.0f;
    const GroltCoefficients loud = designed(p, 2);

    Grolt<1, float> s{};
    std::vector<float> out = renderMono(s, std::vector<float>(256, 1.0f), quiet, 256);
    for (float y : out)
        ASSERT_NEAR(y, quiet.outputGain, 1e-6f) << "no fade-in after initialisation";

    out = renderMono(s, std::vector<float>(3000, 1.0f), loud, 3000);
    for (std::size_t i : {0u, 1u, 100u, 1000u, 2999u})
    {
        // The distance to the target shrinks by 0.999 per sample. With a start of about 0.501,
        // sample 0 still has 0.501 and sample 1000 has 1 - 0.499 * 0.368, about 0.817.
        const double expected = 1.0 - (1.0 - quiet.outputGain) * std::pow(0.999, static_cast<double>(i));
        EXPECT_NEAR(out[i], expected, 1e-4) << "sample " << i;
    }

    // After a reset the gains start at the targets again.
    GroltState::reset(s);
    // The loud render had brought the gain to about 0.975. Only the jump of a first block can put
    // sample 0 at the quiet gain again.
    out = renderMono(s, std::vector<float>(64, 1.0f), quiet, 64);
    EXPECT_NEAR(out[0], quiet.outputGain, 1e-6f);
}

TEST(Grolt, GainSnapsToItsTargetOnlyWhenItStoppedMoving)
{
    // In single precision the smoothing comes to rest slightly off its target.
    const float pole = 0.999f, step = 1.0f - 0.999f;
    float resting = 1.0f;
    // Applies the smoothing until a step returns its own input, which is the value where single
    // precision has no smaller change to make.
    for (float next = 0.0f; (next = pole * resting + step * 0.3f) != resting;)
        resting = next;
    // If the smoothing came to rest exactly on 0.3, the resting case below could not tell a snap
    // from doing nothing.
    ASSERT_NE(resting, 0.3f);

    struct Case
    {
        const char* name;
        float start;
        float target;
        int n;
        bool snaps;
    };
    const Case cases[] = {
        {"still gliding keeps the value reached", 0.0f, 1.0f, 64, false},
        {"resting short of the target snaps", resting, 0.3f, 64, true},
        {"an empty block snaps", 0.25f, 1.0f, 0, true},
        {"a negative count snaps like an empty block", 0.25f, 1.0f, -3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GroltCoefficients set{};
        set.outputGain = c.target;
        Grolt<1, float> s{};
        // On a first block the gain would jump to the target and the start value chosen for the
        // case would be lost.
        s.firstBlock = 0;
        s.outputGain = c.start;
        std::vector<float> io(static_cast<std::size_t>(std::max(c.n, 0)), 0.5f);
        float* ch[1] = {io.data()};
        Grolt<1, float>::process(s, ch, ch, set, c.n);

        // Repeats the block's own two products and sum in the same precision, so the value can be
        // compared exactly. For counts of 0 and below the loop does not run, and those cases
        // expect the target.
        float reached = c.start;
        for (int i = 0; i < c.n; ++i)
            reached = s.smoothingPole * reached + s.smoothingStep * c.target;
        EXPECT_EQ(s.outputGain, c.snaps ? c.target : reached);
    }

    // A long glide ends exactly on the target once the smoothing has nothing left to change.
    GroltCoefficients set{};
    set.outputGain = 0.3f;
    Grolt<1, float> s{};
    s.firstBlock = 0;
    s.outputGain = 1.0f;
    std::vector<float> io(512, 1.0f);
    float* ch[1] = {io.data()};
    bool landed = false;
    // The gain lands at the end of the first block that already starts at the resting value, since
    // only then do start and end agree. The limit of 200 blocks, 102400 samples, keeps a failure
    // from looping forever.
    for (int block = 0; block < 200 && !landed; ++block)
    {
        Grolt<1, float>::process(s, ch, ch, set, 512);
        landed = s.outputGain == 0.3f;
    }
    EXPECT_TRUE(landed);
}

TEST(Grolt, BypassConvergesToTheInputAndZeroGainsGiveSilence)
{
    constexpr double rate = 48000.0;
    GroltParameters p;
    p.sampleRate = static_cast<float>(rate);
    const GroltCoefficients playing = designed(p, 1);
    p.bypass = true;
    const GroltCoefficients bypassed = designed(p, 2);
    p.bypass = false;
    p.osc1Enabled = false;
    p.osc2Enabled = false;
    const GroltCoefficients silent = designed(p, 3);

    const std::vector<float> input = sine(24000, 220.0, rate, 0.8f);

    Grolt<1, float> s{};
    renderMono(s, input, playing);
    std::vector<float> out = renderMono(s, input, bypassed);
    // The mix starts at the playing set's value and glides. After 16000 samples about one
    // ten-millionth of the distance is left, far below the tolerance.
    for (std::size_t i = 16000; i < out.size(); ++i)
        ASSERT_NEAR(out[i], input[i], 1e-5f) << "sample " << i;

    Grolt<1, float> fresh{};
    // A fresh state takes the bypassed targets in its first block, so the output must equal the
    // input from sample 0 without a settling time.
    out = renderMono(fresh, input, bypassed);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], input[i], 1e-6f) << "sample " << i;

    Grolt<1, float> mute{};
    out = renderMono(mute, input, silent);
    // The default mix lets no input through, so with both oscillator gains at 0 the output is
    // exactly zero and not merely small.
    for (float y : out)
        ASSERT_EQ(y, 0.0f);
}

TEST(Grolt, StereoFollowsTheLouderChannelAndPlaysOneToneOnBoth)
{
    constexpr double rate = 44100.0;
    GroltParameters p;
    const GroltCoefficients wet = designed(p, 1);
    p.wetd = 50.0f;
    const GroltCoefficients half = designed(p, 1);

    // Left loud first, then right loud.
    std::vector<float> left = sine(8000, 300.0, rate, 0.9f);
    std::vector<float> right = sine(8000, 170.0, rate, 0.2f);
    // Exchanging the second halves makes the right channel the louder one there, so a follower
    // that listened to one fixed channel would fail.
    for (std::size_t i = 4000; i < 8000; ++i)
        std::swap(left[i], right[i]);
    std::vector<float> louder(left.size());
    // The larger magnitude is taken sample by sample, not per half, because that is what the
    // linked follower sees.
    for (std::size_t i = 0; i < louder.size(); ++i)
        louder[i] = std::max(std::fabs(left[i]), std::fabs(right[i]));

    Grolt<2, float> stereo{};
    std::vector<float> channels[2] = {left, right};
    render<2>(stereo, channels, wet, 500);
    Grolt<1, float> mono{};
    const std::vector<float> tone = renderMono(mono, louder, wet, 500);
    // The fully wet output depends on the input only through the envelope. Both channels must
    // therefore match, bit for bit, a mono render that was fed the louder signal.
    EXPECT_EQ(std::memcmp(channels[0].data(), tone.data(), tone.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(channels[1].data(), tone.data(), tone.size() * sizeof(float)), 0);
    EXPECT_EQ(stereo.amplitudeFollower.envelope, mono.amplitudeFollower.envelope);

    // Half wet: only the dry part differs between the channels.
    Grolt<2, float> mixed{};
    std::vector<float> both[2] = {left, right};
    render<2>(mixed, both, half, 500);
    // The tone is the same on both sides and cancels in the difference, which leaves the dry share
    // of 1 - 0.5 times the difference of the inputs.
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR(both[0][i] - both[1][i], 0.5f * (left[i] - right[i]), 1e-5f) << "sample " << i;
}

TEST(Grolt, FollowerHoldsForEightHundredSamplesAcrossBlocks)
{
    // Blocks of 96 samples: the hold ends inside the ninth block.
    constexpr int block = 96;
    const GroltCoefficients set = designed(GroltParameters{}, 1);

    // After a long quiet passage a sudden input leaves the envelope at 0 for 800 samples.
    Grolt<1, float> s{};
    renderMono(s, std::vector<float>(5000, 0.0f), set, block);
    // The counter is signed: falling or resting input drives it down, rising input drives it up,
    // and it stops at 800 either way. Starting at the limit means the full hold lies ahead.
    ASSERT_EQ(s.amplitudeFollower.direction, -800);
    // Eight blocks cover 768 samples, so the attack begins with the 33rd sample of the ninth block
    // and the hold has to be counted across calls.
    std::vector<float> out = renderMono(s, std::vector<float>(2000, 0.5f), set, block);
    std::size_t firstSound = 0;
    while (firstSound < out.size() && out[firstSound] == 0.0f)
        ++firstSound;
    // The attack begins with the 801st sample, where the resting oscillators' tone starts from sine 0.
    EXPECT_EQ(firstSound, 801u) << "the attack begins with the 801st sample";

    // After a long rise the envelope holds its value for 800 samples of silence, then releases.
    Grolt<1, float> t{};
    renderMono(t, std::vector<float>(20000, 1.0f), set, block);
    ASSERT_EQ(t.amplitudeFollower.direction, 800);
    const float held = t.amplitudeFollower.envelope;
    std::vector<float> silence(block, 0.0f);
    // The count is taken after each render. The eighth block ends at 768 and must still hold,
    // while the ninth ends at 864 and must already be falling.
    for (int done = block; done <= 1200; done += block)
    {
        renderMono(t, silence, set, block);
        if (done <= 800)
            EXPECT_EQ(t.amplitudeFollower.envelope, held) << done << " samples into the silence";
        else
            EXPECT_LT(t.amplitudeFollower.envelope, held) << done << " samples into the silence";
    }
}

TEST(Grolt, NaNInputDoesNotStick)
{
    const GroltCoefficients set = designed(GroltParameters{}, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf})
    {
        SCOPED_TRACE(bad);
        std::vector<float> dirty = sine(4096, 200.0, 44100.0, 0.5f);
        // Bad values at every 37th sample keep striking during both rise and hold, with ordinary
        // samples between them.
        for (std::size_t i = 100; i < 4096; i += 37)
            dirty[i] = bad;

        Grolt<1, float> mono{};
        renderMono(mono, dirty, set, 256);
        // Uses the state that has just processed the bad input. The output must be finite from its
        // first sample, so nothing harmful may be left in the followers, oscillators or gains.
        const std::vector<float> clean = renderMono(mono, sine(4096, 200.0, 44100.0, 0.5f), set, 256);
        for (std::size_t i = 0; i < clean.size(); ++i)
            ASSERT_TRUE(std::isfinite(clean[i])) << "sample " << i;
        // Finite output alone could also come from a follower stuck at 0. The envelope has to have
        // followed the clean tone of amplitude 0.5 again.
        EXPECT_GT(mono.amplitudeFollower.envelope, 0.1f);

        Grolt<2, float> stereo{};
        // Only the left channel is bad, which checks that the linked follower does not pass the
        // damage on to the right one.
        std::vector<float> channels[2] = {dirty, sine(4096, 200.0, 44100.0, 0.5f)};
        render<2>(stereo, channels, set, 256);
        std::vector<float> after[2] = {sine(4096, 200.0, 44100.0, 0.5f), sine(4096, 200.0, 44100.0, 0.5f)};
        render<2>(stereo, after, set, 256);
        for (std::size_t i = 0; i < after[0].size(); ++i)
            ASSERT_TRUE(std::isfinite(after[0][i]) && std::isfinite(after[1][i])) << "sample " << i;

        float meters[Grolt<2, float>::meterValueCount];
        // The meters keep running values of the output, so a single NaN reaching them would remain
        // there for good.
        GroltState::copyMeterValues(stereo, meters);
        for (float m : meters)
            EXPECT_TRUE(std::isfinite(m));
    }
}

TEST(Grolt, LongBlocksMatchOnePassOverTheWholeBlock)
{
    for (int n : {4096, 10000})
    {
        expectLongBlockMatchesOnePass<1>(n);
        expectLongBlockMatchesOnePass<2>(n);
    }
}

TEST(Grolt, EmptyBlockTakesTargetsAndPublishesButTouchesNoSignalState)
{
    GroltParameters p;
    const GroltCoefficients first = designed(p, 1);
    p.gain = 6.0f;
    p.osc2Enabled = false;
    const GroltCoefficients second = designed(p, 2);

    Grolt<1, float> s{};
    renderMono(s, sine(1000, 150.0, 44100.0, 0.7f), first);
    const Grolt<1, float> before = s;
    s.meterRequest = 3;

    // The smallest int is among the counts because its negation does not fit in an int, and a
    // conversion to an unsigned size would turn it into a huge length.
    for (int n : {0, -1, std::numeric_limits<int>::min()})
    {
        // The null pointers show that a count of 0 or below returns before any buffer, or even the
        // channel array, is read.
        Grolt<1, float>::process(s, nullptr, nullptr, second, n);
        // Raw bytes are compared with the copy taken before, so even a rewritten field with an
        // equal-looking value such as -0 would show.
        EXPECT_EQ(std::memcmp(&s.amplitudeFollower, &before.amplitudeFollower, 16), 0);
        EXPECT_EQ(std::memcmp(&s.osc1, &before.osc1, 56), 0);
        EXPECT_EQ(s.osc1Cosine, 0.0f);
        EXPECT_EQ(s.osc2Cosine, 0.0f);
        // With no samples the gain does not move, and an unmoved gain is set to its target. An
        // empty block therefore ends a glide at once.
        EXPECT_EQ(s.outputGain, second.outputGain);
        EXPECT_EQ(s.osc2Gain, 0.0f);
        // The first pass answers the request and the later passes find nothing open, so the
        // snapshot checked here is still the one from the first pass.
        EXPECT_EQ(s.meterAcknowledge, 3);
        EXPECT_EQ(s.meterSnapshot[2], s.amplitudeFollower.envelope);
        EXPECT_EQ(s.meterSnapshot[3], 0.0f) << "oscillator 2 is off";
    }
}

TEST(Grolt, InPlaceProcessingGivesTheSameOutput)
{
    GroltParameters p;
    p.wetd = 60.0f;
    const GroltCoefficients set = designed(p, 1);
    const std::vector<float> left = bursts(3000, 3), right = bursts(3000, 4);

    Grolt<2, float> apart{}, inPlace{};
    std::vector<float> outL(3000), outR(3000);
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outL.data(), outR.data()};
    Grolt<2, float>::process(apart, in, out, set, 3000);

    std::vector<float> ioL = left, ioR = right;
    float* io[2] = {ioL.data(), ioR.data()};
    // The same pointers serve as input and output. Each input sample has to be used by the
    // followers and the dry path before it is overwritten, and the result must equal the
    // separate-buffer render exactly.
    Grolt<2, float>::process(inPlace, io, io, set, 3000);

    EXPECT_EQ(ioL, outL);
    EXPECT_EQ(ioR, outR);
}

TEST(Grolt, MeterPolesComeOnlyFromANewlyNumberedSet)
{
    Grolt<2, float> s{};
    std::vector<float> io[2] = {std::vector<float>(64, 0.1f), std::vector<float>(64, 0.1f)};
    // A default set carries the same number as a fresh state, so the block sees no new set and
    // keeps the poles from initialisation.
    render<2>(s, io, GroltCoefficients{}, 64);
    for (const auto& m : s.meters)
    {
        EXPECT_EQ(m.averagePole, 0.99999f) << "a default set's unset poles are never taken";
        EXPECT_EQ(m.meanSquarePole, 0.9999f);
        EXPECT_EQ(m.peakDecay, 0.9999f);
    }

    GroltParameters p;
    p.sampleRate = 96000.0f;
    GroltCoefficients set = designed(p, 7);
    render<2>(s, io, set, 64);
    EXPECT_EQ(s.coefficientSequence, 7);
    EXPECT_EQ(s.meters[1].peakDecay, set.peakDecay);
    set.peakDecay = 0.5f; // same number: not taken again
    render<2>(s, io, set, 64);
    EXPECT_NE(s.meters[1].peakDecay, 0.5f);
}

TEST(Grolt, MetersMeasureEachOutputChannel)
{
    constexpr double rate = 48000.0;
    GroltParameters p;
    p.sampleRate = static_cast<float>(rate);
    // Without any tone the output is the input times the gain. The known sine amplitudes of 0.8
    // and 0.4 become 0.4 and 0.2 at the meters.
    p.wetd = 0.0f;
    p.gain = -6.0206f; // halves the output, so the meters must read the output, not the input
    const GroltCoefficients set = designed(p, 1);

    Grolt<2, float> s{};
    std::vector<float> io[2] = {sine(96000, 1000.0, rate, 0.8f), sine(96000, 1000.0, rate, 0.4f)};
    render<2>(s, io, set, 480);

    float v[Grolt<2, float>::meterValueCount];
    GroltState::copyMeterValues(s, v);
    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE(ch);
        const double amplitude = ch == 0 ? 0.4 : 0.2;
        // Each channel has three values from index 4 on: mean magnitude, mean square and peak. For
        // a sine of amplitude 0.4 they are 2 * 0.4 / pi = 0.255, 0.16 / 2 = 0.08 and 0.4.
        EXPECT_NEAR(v[4 + 3 * ch], 2.0 * amplitude / M_PI, 0.01 * amplitude);
        EXPECT_NEAR(v[5 + 3 * ch], amplitude * amplitude / 2.0, 0.02 * amplitude * amplitude);
        EXPECT_NEAR(v[6 + 3 * ch], amplitude, 0.002);
    }
    EXPECT_EQ(v[0], s.osc1Cosine);
    EXPECT_EQ(v[1], s.osc2Cosine);
    EXPECT_EQ(v[2], s.amplitudeFollower.envelope);
    EXPECT_EQ(v[3], s.amplitudeFollower.envelope);

    GroltState::clearMeters(s);
    GroltState::copyMeterValues(s, v);
    // Clearing concerns the six channel values at indices 4 to 9. The first four are read from the
    // signal path and are not reset by it.
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(v[i], 0.0f);
}

TEST(Grolt, SnapshotIsPublishedOnlyOnRequest)
{
    const GroltCoefficients set = designed(GroltParameters{}, 1);
    Grolt<1, float> s{};
    renderMono(s, sine(2048, 100.0, 44100.0, 0.5f), set);
    for (float v : s.meterSnapshot)
        EXPECT_EQ(v, 0.0f) << "no request yet";

    s.meterRequest = 1;
    renderMono(s, sine(512, 100.0, 44100.0, 0.5f), set);
    EXPECT_EQ(s.meterAcknowledge, 1);
    float live[Grolt<1, float>::meterValueCount];
    GroltState::copyMeterValues(s, live);
    // No block has run since the snapshot was published, so the live values are still the same and
    // can be compared byte for byte.
    EXPECT_EQ(std::memcmp(live, s.meterSnapshot, sizeof live), 0);
    EXPECT_GT(s.meterSnapshot[6], 0.0f);

    const float published = s.meterSnapshot[6];
    // The silent block changes the live meters, but request and acknowledge are equal, so the
    // snapshot has to keep its old peak.
    renderMono(s, std::vector<float>(512, 0.0f), set);
    EXPECT_EQ(s.meterSnapshot[6], published) << "answered requests are not published again";
}

namespace
{
// Renders `silence` (block sizes of a silent lead-in) and then `signal` in blocks of `signalBlock` on a fresh state,
// after an optional note and its decay (`decay` silent samples), and returns what the signal gave.
template <int N>
std::vector<float> afterSilence(const std::vector<int>& silence, const std::vector<float>& signal, int signalBlock,
                                std::size_t decay = 0)
{
    GroltParameters p;
    p.sampleRate = 48000.0f;
    p.dmgn = -3.0f;
    const GroltCoefficients set = designed(p, 1);
    // Each call builds its own state, so two results can differ only through the arguments.
    Grolt<N, float> s{};
    if (decay > 0)
    {
        std::vector<float> note[N];
        for (auto& channel : note)
        {
            channel = bursts(9000, 5u);
            // The added samples are zeros, so the note and its decay run as one continuous signal
            // in blocks of 1024.
            channel.resize(9000 + decay, 0.0f);
        }
        render<N>(s, note, set, 1024);
    }
    for (int n : silence)
    {
        std::vector<float> quiet[N];
        for (auto& channel : quiet)
            channel.assign(std::size_t(n), 0.0f);
        // Each listed length is rendered as a single block, which lets a caller choose exactly
        // where the silence is cut.
        render<N>(s, quiet, set, n);
    }
    std::vector<float> io[N];
    for (auto& channel : io)
        channel = signal;
    render<N>(s, io, set, signalBlock);
    // All channels got the same signal, so one of them is enough. The last is taken, which for
    // stereo is the right channel.
    return io[N - 1];
}
}

// The tone after a silence starts from the same phase however long the silence was and however the host cut it
// into blocks: an export's render does not follow the length of the host's pre-roll. The silent lead-ins are a
// pre-roll of 99 and of 104 blocks of 1024 with the locate's 768 after them, one cut at 272 and 752, and a
// silence after a decaying note, where the envelope comes to a stand above the smallest normal number.
TEST(Grolt, TheToneAfterASilenceIsTheSameWhateverTheSilencesLengthAndBlocks)
{
    const std::vector<float> signal = bursts(30000, 3u);
    const std::vector<int> preRoll(99, 1024), longerPreRoll(104, 1024);
    const auto with = [](std::vector<int> blocks, std::vector<int> more) {
        blocks.insert(blocks.end(), more.begin(), more.end());
        return blocks;
    };
    const auto expectSame = [](const std::vector<float>& a, const std::vector<float>& b, const char* what) {
        std::size_t same = 0;
        while (same < a.size() && a[same] == b[same])
            ++same;
        EXPECT_EQ(same, a.size()) << what << ": differs from sample " << same;
    };
    // The argument's type carries the channel count, because a template argument has to be a
    // compile-time constant and a plain int parameter is not one.
    const auto both = [&](auto channels) {
        constexpr int N = decltype(channels)::value;
        SCOPED_TRACE(testing::Message() << N << " channel(s)");
        // The lead-in has 99 * 1024 + 768 = 102144 samples. The longer one has 107264, and the one
        // cut at 272 and 752 has 102400.
        const auto onTime = afterSilence<N>(with(preRoll, {768}), signal, 1024);
        expectSame(afterSilence<N>(with(longerPreRoll, {768}), signal, 1024), onTime, "a longer pre-roll");
        expectSame(afterSilence<N>(with(preRoll, {272, 752}), signal, 1024), onTime, "a pre-roll cut otherwise");
        // A silence of 1000 samples is longer than the 800-sample hold, so the follower's counter
        // is at its limit just as after the long lead-ins.
        expectSame(afterSilence<N>({1000}, signal, 1024), onTime, "a short silence");
        // The silences after the note last 401000 and 521001 samples. Their difference is odd, so
        // an oscillator that kept turning would arrive at another phase.
        expectSame(afterSilence<N>({997, 3}, signal, 1024, 400000), afterSilence<N>({1000}, signal, 1024, 520001),
                   "silences of other lengths after a note");
        // Two silent renders would also be equal, so the comparison counts only if the tone is
        // audible.
        EXPECT_GT(*std::max_element(onTime.begin(), onTime.end()), 0.1f) << "the fixture should sound";
    };
    both(std::integral_constant<int, 1>{});
    both(std::integral_constant<int, 2>{});
}

namespace
{
// Steps that rise for longer than the hold, silences, a tone and noise bursts: each follower's counter runs
// far past the hold inside one host block.
std::vector<float> stepsAndBursts(unsigned seed)
{
    std::vector<float> v;
    for (int round = 0; round < 3; ++round)
    {
        v.insert(v.end(), 3000, 0.5f);
        v.insert(v.end(), 4000, 0.0f);
        for (int i = 0; i < 5000; ++i)
            v.push_back(0.7f * std::sin(0.009f * float(i)));
        // A negative level checks that the followers go by magnitude. Its 2500 samples again
        // outlast the hold.
        v.insert(v.end(), 2500, -0.3f);
        // Another seed in each round keeps the noise from repeating, while the steps and the tone
        // stay the same.
        const auto noise = bursts(6000, seed + unsigned(round));
        v.insert(v.end(), noise.begin(), noise.end());
    }
    return v;
}
}

// The host's block size changes nothing but the oscillators' rounding: the followers hold for at most 800
// samples after a change of direction wherever it falls, and blocks of even sizes give the same samples bit for
// bit (the oscillators take their steps in pairs from each block's start).
TEST(Grolt, ARenderDoesNotDependOnTheHostsBlockSize)
{
    const std::vector<float> input = stepsAndBursts(17u);
    const auto both = [&](auto channels) {
        constexpr int N = decltype(channels)::value;
        SCOPED_TRACE(testing::Message() << N << " channel(s)");
        // The reference is the whole signal of 61500 samples in a single block, so no block
        // boundary falls inside it.
        const auto whole = afterSilence<N>({}, input, int(input.size()));
        // With even sizes the blocks start at even samples, so the oscillators' step pairs fall
        // where they do in the single block and the samples must be identical.
        for (int size : {64, 1024, 4096, 10000})
        {
            const auto rendered = afterSilence<N>({}, input, size);
            std::size_t same = 0;
            while (same < input.size() && rendered[same] == whole[same])
                ++same;
            EXPECT_EQ(same, input.size()) << "blocks of " << size << " differ from sample " << same;
        }
        // With odd sizes some pairs are shifted or split, and with size 1 no pair exists. The same
        // rotation is then computed in another grouping, so only rounding may differ.
        for (int size : {1, 333, 4097})
        {
            SCOPED_TRACE(testing::Message() << "blocks of " << size);
            const auto rendered = afterSilence<N>({}, input, size);
            // The loop ends at the first failure, as otherwise one wrong block could report tens
            // of thousands of samples.
            for (std::size_t i = 0; i < input.size() && !testing::Test::HasFailure(); ++i)
                groltTolerance::expectNearUpToRounding(rendered[i], whole[i], "output");
        }
    };
    both(std::integral_constant<int, 1>{});
    both(std::integral_constant<int, 2>{});
}

TEST(Grolt, ResetRestartsTheSignalPathAndKeepsTheRest)
{
    GroltParameters p;
    p.sampleRate = 48000.0f;
    const GroltCoefficients set = designed(p, 4);
    Grolt<1, float> s{};
    s.meterRequest = 2;
    renderMono(s, sine(4000, 90.0, 48000.0, 0.6f), set);
    const Grolt<1, float> before = s;

    GroltState::reset(s);
    // Starts from the state before the reset and changes only what the reset should touch. The
    // byte comparison then also proves that gains, poles, sequence number, counters and snapshot
    // were kept.
    Grolt<1, float> expected = before;
    expected.meters[0].average = expected.meters[0].meanSquare = expected.meters[0].peak = 0.0f;
    // The gains keep their old values, but this flag makes the next block replace them with its
    // targets, so they do not glide after a reset.
    expected.firstBlock = 1;
    expected.osc1Cosine = expected.osc2Cosine = 0.0f;
    expected.osc1.sine = expected.osc2.sine = 0.0f;
    expected.osc1.cosine = expected.osc2.cosine = 1.0f;
    expected.amplitudeFollower = expected.pitchFollower = GroltEnvelopeFollower{};
    EXPECT_TRUE(sameBytes(s, expected));
}

TEST(Grolt, BlockRestoresTheCallersControlWordAndFlushesDenormalsInside)
{
    GroltParameters p;
    p.bypass = true;
    const GroltCoefficients set = designed(p, 1);
    const unsigned saved = _mm_getcsr();
    for (unsigned word : {0x1F80u, 0x3F80u, 0x9FC0u, 0x1F80u | 0x0001u})
    {
        SCOPED_TRACE(word);
        Grolt<1, float> s{};
        // Under bypass the input passes to the output, so the smallest denormal would come through
        // if the block did not treat it as zero.
        std::vector<float> io(64, std::numeric_limits<float>::denorm_min());
        float* ch[1] = {io.data()};
        _mm_setcsr(word);
        Grolt<1, float>::process(s, ch, ch, set, 64);
        // The word is read directly after the call and the saved one is put back before the
        // checks, so the test framework never runs under a case's word.
        const unsigned after = _mm_getcsr();
        _mm_setcsr(saved);
        EXPECT_EQ(after, word);
        EXPECT_EQ(io[10], 0.0f) << "denormal input reads as zero inside the block";
    }
}
