#pragma once

// The per-instance record the AAX host hands to the algorithm: one pointer per field, in field order. The
// host owns every block a field points to; its sizes are those the effect description declares.
// Read on the host's audio thread.

#include <cstdint>

class IVekPlugIn;

struct ZvShellAlgorithmContext
{
    float* const* inputs;           // 0: input channels
    float* const* sidechain;        // 1: side-chain input (only for a type that has one)
    float* const* outputs;          // 2: output channels
    const std::int32_t* bufferLength; // 3: the block length
    const void* coefficients;       // 4: the latest 72-byte coefficient packet (nullptr before the first)
    void* dspState;                 // 5: private data: the DSP state (176 bytes mono, 216 stereo)
    IVekPlugIn* const* plugIn;      // 6: private data: 8 bytes holding the plug-in
    void* scratch;                  // 7: private data: 28 x (channels + 1) bytes, zero-filled by the reset
    float* const* meterTaps;        // 8: one tap per meter of the type
};

enum : std::int32_t
{
    kZvAlgorithmFieldInputs = 0,
    kZvAlgorithmFieldSidechain = 1,
    kZvAlgorithmFieldOutputs = 2,
    kZvAlgorithmFieldBufferLength = 3,
    kZvAlgorithmFieldCoefficients = 4,
    kZvAlgorithmFieldDspState = 5,
    kZvAlgorithmFieldPlugIn = 6,
    kZvAlgorithmFieldScratch = 7,
    kZvAlgorithmFieldMeters = 8,
};
