/*
 * Compares the spectrum window, the power spectrum sink and the in-place real transform with
 * stored reference tables and with values that can be worked out by hand. Tolerances are mostly
 * scaled to the size of the expected result. The replaced global allocator feeds one counter,
 * which the allocation test reads around repeated calls. The window type is a global setting, so
 * the test that changes it puts it back.
 */
#include "displays/maths/RealFft.h"
#include "displays/maths/TezDComplexFourierSink.h"
#include "tests/displays/maths/MathsFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <vector>

// Counts every allocation of the binary; the replacement pair is malloc/free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace
{
std::atomic<long> allocations{0};
}

// Containers get here through std::allocator, so their storage is counted too. malloc(0) may
// return null, which would look like a failure, so a zero size asks for one byte.
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(FourierWindow, ShapesMatchReferenceWindowsAtMeanOne)
{
    for (const auto& w : loadMathsFixture("fourier.json")["windows"])
    {
        FourierWindow window;
        window.prepare(64, 2, w["type"]);
        // The shift sets the padding: 64 >> 2 leaves 16 window values, and the other 48 must be
        // exactly zero.
        ASSERT_EQ(window.windowLength(), 16);
        const auto& ref = w["values"];
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(window.values()[i], ref[static_cast<size_t>(i)].get<double>(), 2e-7) << w["name"] << " " << i;
        for (int i = 16; i < 64; ++i)
            ASSERT_EQ(window.values()[i], 0.0f);
        EXPECT_EQ(window.gain(), 1.0f);
    }
    FourierWindow none;
    none.prepare(16, 0, 42);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(none.values()[i], 0.0f);
}

TEST(FourierSink, SizesAndSmallRequests)
{
    // Lengths go down to a power of two but not below 4: 3000 becomes 2048, while 3 and 0 become
    // 4. The transform is length << shift, so 2048 with shift 2 gives 8192; a shift of -1 counts
    // as 0.
    const struct { uint32_t requested; int32_t shift; uint32_t length; int32_t size; } cases[] = {
        {3000, 2, 2048, 8192}, {4096, 0, 4096, 4096}, {2048, 2, 2048, 8192}, {3, 2, 4, 16}, {0, 0, 4, 4}, {1, -1, 4, 4},
    };
    for (const auto& c : cases)
    {
        TezDComplexFourierSink sink(c.requested, 44100.0f, c.shift);
        EXPECT_EQ(sink.windowLength(), c.length) << c.requested;
        EXPECT_EQ(sink.transformSize(), c.size) << c.requested;
        std::vector<float> in(sink.windowLength(), 1.0f), out(static_cast<size_t>(sink.transformSize() / 2 + 1));
        sink.computePowerSpectrum(in.data(), out.data());
        const double m = sink.windowLength();
        // Bin 0 is the squared sum of the windowed input. Ones under a window of mean one sum to
        // M, hence M * M.
        EXPECT_NEAR(out[0], m * m, 1e-5 * m * m) << c.requested;
        for (float v : out)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(FourierSink, ConstantInputGivesSquaredLengthForEveryWindow)
{
    const int saved = fourierWindowType;
    for (int type = 0; type <= 6; ++type)
    {
        fourierWindowType = type;
        TezDComplexFourierSink sink(2048, 44100.0f, 2);
        std::vector<float> in(2048, 1.0f), out(4097);
        sink.computePowerSpectrum(in.data(), out.data());
        EXPECT_NEAR(out[0], 4194304.0, 4194304.0 * 1e-6) << type;
    }
    fourierWindowType = saved;
}

TEST(FourierSink, SpectrumMatchesReferenceTransform)
{
    const auto s = loadMathsFixture("fourier.json")["spectrum"];
    const std::vector<float> samples = s["samples"].get<std::vector<float>>();
    const std::vector<double> ref = s["power"].get<std::vector<double>>();
    TezDComplexFourierSink sink(s["size"].get<uint32_t>(), 44100.0f, s["shift"].get<int32_t>());
    std::vector<float> out(ref.size());
    sink.computePowerSpectrum(samples.data(), out.data());
    const double peak = *std::max_element(ref.begin(), ref.end());
    // The share of the peak in the tolerance covers bins near zero, where float rounding from the
    // strong bins dominates.
    for (size_t k = 0; k < ref.size(); ++k)
        EXPECT_NEAR(out[k], ref[k], 1e-6 * peak + 1e-6 * ref[k]) << "bin " << k;

    // A full-scale sine at the centre of bin 512 of 8192: (M / 2)^2 there.
    TezDComplexFourierSink big(2048, 44100.0f, 2);
    std::vector<float> sine(2048), spectrum(4097);
    // 2048 samples at 512 / 8192 cycles each hold exactly 128 periods.
    for (int i = 0; i < 2048; ++i)
        sine[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 512.0 * i / 8192.0));
    big.computePowerSpectrum(sine.data(), spectrum.data());
    EXPECT_NEAR(spectrum[512], 1048576.0, 1.0);
    EXPECT_EQ(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin(), 512);
}

TEST(FourierSink, RepeatedCallsDoNotAllocate)
{
    TezDComplexFourierSink sink(2048, 48000.0f, 2);
    std::vector<float> in(2048, 0.25f), out(4097);
    // A first call before the count is taken lets the sink set up whatever it creates on first
    // use.
    sink.computePowerSpectrum(in.data(), out.data());
    const long before = allocations.load();
    for (int i = 0; i < 3; ++i)
        sink.computePowerSpectrum(in.data(), out.data());
    EXPECT_EQ(allocations.load(), before);
    EXPECT_EQ(sink.sampleRate(), 48000.0f);
}

TEST(RealFft, InverseRestoresHalfLengthTimesTheSignal)
{
    const int n = 64;
    // The transform counts from 1, so the buffer has one spare element and index 0 stays unused.
    std::vector<double> data(static_cast<size_t>(n) + 1), original(data.size());
    for (int i = 1; i <= n; ++i)
        original[static_cast<size_t>(i)] = data[static_cast<size_t>(i)] = std::sin(0.37 * i) + 0.1 * (i % 7);
    realFft(data.data(), n, 1);
    realFft(data.data(), n, -1);
    for (int i = 1; i <= n; ++i)
        EXPECT_NEAR(data[static_cast<size_t>(i)], original[static_cast<size_t>(i)] * n / 2, 1e-11) << i;
}
