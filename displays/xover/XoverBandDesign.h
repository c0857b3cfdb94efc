#pragma once

// Bands of an n-band crossover as fourth-order Linkwitz-Riley filters: each edge is two equal second-order
// Butterworth sections; a middle band is its high-pass pair followed by its low-pass pair.
//
// Thread: any (pure functions).

#include <complex>
#include <cstdint>

struct XoverBand
{
    std::int32_t kind = 1; // 0 lowest band (low-pass), 1 middle band, 2 highest band (high-pass)
    double lower = 20.0;   // Hz
    double upper = 20000.0;
    double sampleRate = 44100.0;
};

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2); starts as a pass-through.
struct XoverSection
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

struct XoverSectionSet
{
    static constexpr int kMaxSections = 4;
    std::int32_t count = 0;
    XoverSection sections[kMaxSections];
};

struct ButterworthPair
{
    XoverSection lowPass, highPass;
};

// The second-order Butterworth low-pass and high-pass at f Hz for the rate fs.
ButterworthPair designButterworthPair(double f, double fs);

// The band's sections: edges limited to at least 20 Hz below and at most 0.95 x fs / 2 above. An unknown kind
// gives no sections (a pass-through).
void designCrossoverBand(const XoverBand& band, XoverSectionSet& out);

// The complex response of the sections in order at the normalised frequency x = f / fs.
std::complex<double> cascadeResponse(const XoverSectionSet& set, double x);
inline double cascadeMagnitude(const XoverSectionSet& set, double x) { return std::abs(cascadeResponse(set, x)); }
