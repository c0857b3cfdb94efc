#pragma once

// The product's entry into the framework: the module hooks that every shell and the AAX description call.

#include <cstddef>
#include <cstdint>

// Any thread: the size in bytes of the coefficient packet of a configuration code (0 mono, 1 stereo; the
// upper 16 bits of the AAX stem format): 72 for both, 0 for any other code.
std::size_t groltCoefficientBlockSize(std::uint32_t configurationCode);

// Any thread: the size in bytes of the DSP state of a configuration code: 176 mono, 216 stereo, 0 else.
std::size_t groltDspStateSize(std::uint32_t configurationCode);
