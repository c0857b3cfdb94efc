#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#include <xmmintrin.h>
#else
#error "ZvFloatingPointGuard: no flush-to-zero control for this processor"
#endif

// Switches on flush-to-zero and denormals-are-zero for its scope and puts back the caller's whole
// control word (modes and sticky flags) when it goes, on every path out of the scope.
// Thread: any; it changes only the calling thread's state. No allocation, no system call.
class ZvFloatingPointGuard
{
public:
    static constexpr std::uint32_t flushToZeroBit = 0x8000;
    static constexpr std::uint32_t denormalsAreZeroBit = 0x0040;

    ZvFloatingPointGuard() noexcept : saved(_mm_getcsr())
    {
        _mm_setcsr(saved | flushToZeroBit | denormalsAreZeroBit);
    }

    ~ZvFloatingPointGuard() { _mm_setcsr(saved); }

    ZvFloatingPointGuard(const ZvFloatingPointGuard&) = delete;
    ZvFloatingPointGuard& operator=(const ZvFloatingPointGuard&) = delete;

    // The caller's control word, as it will be restored.
    std::uint32_t savedControlWord() const noexcept { return saved; }

private:
    std::uint32_t saved;
};
