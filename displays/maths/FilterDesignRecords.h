#pragma once

#include <cstdint>
#include <vector>

// One second-order section: coefficients of H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) and a
// two-state realisation r1..r8 (r1 the state matrix's lower-left entry, r2 both diagonal entries, r3 the upper-right
// entry, r4 r5 the input vector, r6 r7 the output vector, r8 the direct term). Sections form a singly linked list
// owned by the caller. Starts as a pass-through.
struct FilterSection
{
    FilterSection* next = nullptr;
    double realisation[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// The argument of every design entry of the filter-type table.
struct FilterDesignRecord
{
    int32_t type = 0;           // row of the filter-type table
    float frequency = 1000.0f;  // Hz
    float gain = 0.0f;          // dB
    float q = 1.0f;             // Q; bandwidth in octaves for the Vek rows
    float attenuation = 60.0f;  // dB
    float ripple = 0.5f;        // dB
    int32_t enabled = 0;
    FilterSection* sections = nullptr;
};

// Common leading fields of the EQ display's band records.
struct VekBandFields
{
    int32_t kind = 0;           // 0 peaking, 1 low shelf, 2 high shelf, 3 high cut, 4 low cut, 5 band-pass,
                                // 6 RIAA decode, 7 notch
    double frequency = 10000.0; // Hz
    double gain = 1.0;          // linear
    double bandwidth = 1.0;     // octaves
    double shape = 0.5;
    double spare = 0.0;
    int32_t enabled = 0;
    float sampleRate = 44100.0f;
};

// A second-order band; the counts say how many feedback (0..2) and feed-forward (0..3) coefficients are used.
struct VekSectionRecord : VekBandFields
{
    int32_t denominatorCount = 0;
    int32_t numeratorCount = 1;
    double a1 = 0.0;
    double a2 = 0.0;
    double a0 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
};

// An FIR band: tapCount taps (the design writes 2 * (tapCount / 2) + 1 of them into taps, resized to hold them).
struct FirBandRecord : VekBandFields
{
    int32_t tapCount = 0;
    std::vector<float> taps;
};
