#include "core/framework/ZvFloatingPointGuard.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace
{
constexpr unsigned flushBits = ZvFloatingPointGuard::flushToZeroBit | ZvFloatingPointGuard::denormalsAreZeroBit;

// Keeps the test runner's own control word whatever a case sets.
class ControlWord : public testing::Test
{
protected:
    void TearDown() override { _mm_setcsr(runner); }
    const unsigned runner = _mm_getcsr();
};

// Not folded away by the compiler: the operands come through volatile.
float halve(float x)
{
    volatile float v = x;
    return v * 0.5f;
}
}

TEST_F(ControlWord, FlushesInsideAndRestoresTheWholeWordAfter)
{
    const float tiny = std::numeric_limits<float>::min(); // halving it gives a denormal
    // Default; round toward zero; flags already raised; flush bits already on.
    for (unsigned word : {0x1F80u, 0x7F80u, 0x1F80u | 0x3Fu, 0x1F80u | flushBits})
    {
        SCOPED_TRACE(word);
        _mm_setcsr(word);
        unsigned inside = 0;
        float flushed = -1.0f;
        {
            ZvFloatingPointGuard guard;
            inside = _mm_getcsr();
            flushed = halve(tiny);
            EXPECT_EQ(guard.savedControlWord(), word);
        }
        const unsigned after = _mm_getcsr();
        _mm_setcsr(runner);
        EXPECT_EQ(inside & flushBits, flushBits);
        EXPECT_EQ(inside & ~flushBits & 0xFFC0u, word & ~flushBits & 0xFFC0u) << "other modes are left alone";
        EXPECT_EQ(flushed, 0.0f);
        EXPECT_EQ(after, word) << "modes and sticky flags come back exactly";
    }
}

TEST_F(ControlWord, RestoresOnEveryPathOut)
{
    _mm_setcsr(0x1F80u);
    auto throwing = [] {
        ZvFloatingPointGuard guard;
        throw std::runtime_error("leaving early");
    };
    EXPECT_THROW(throwing(), std::runtime_error);
    EXPECT_EQ(_mm_getcsr() & 0xFFC0u, 0x1F80u);

    {
        ZvFloatingPointGuard outer;
        {
            ZvFloatingPointGuard inner;
        }
        EXPECT_EQ(_mm_getcsr() & flushBits, flushBits) << "an inner guard leaves the outer one's mode";
    }
    EXPECT_EQ(_mm_getcsr() & 0xFFC0u, 0x1F80u);
}
