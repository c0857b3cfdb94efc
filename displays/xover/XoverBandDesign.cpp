/*
 * Computes biquad coefficients for one crossover band and evaluates the response of the resulting
 * cascade. designCrossoverBand limits the edges and stores sections, which cascadeResponse
 * multiplies together. Coefficients are worked out in double and stored as float.
 */
#include "displays/xover/XoverBandDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
}

ButterworthPair designButterworthPair(double f, double fs)
{
    // Bilinear transform with the edge prewarped, so it lands exactly on f, which must lie between
    // 0 and fs / 2. At f = fs / 4, a is 1, e about 0.293, d1 0 and d2 about 0.172.
    const double a = 1.0 / std::tan(kPi * f / fs);
    const double a2 = a * a;
    const double e = 1.0 / (1.0 + std::sqrt(2.0) * a + a2);
    const float d1 = float((2.0 - 2.0 * a2) * e), d2 = float((1.0 - std::sqrt(2.0) * a + a2) * e);
    ButterworthPair pair;
    pair.lowPass = { float(e), float(2.0 * e), float(e), d1, d2 };
    pair.highPass = { float(a2 * e), float(-2.0 * a2 * e), float(a2 * e), d1, d2 };
    return pair;
}

void designCrossoverBand(const XoverBand& band, XoverSectionSet& out)
{
    const double lower = std::max(20.0, band.lower);
    // At 44100 Hz the top edge stops at 20947.5 Hz, short of fs / 2, where the tangent diverges.
    const double upper = std::min(band.upper, 0.95 * band.sampleRate / 2.0);
    out = XoverSectionSet{};
    // Doubling a section turns its 3 dB loss at the edge into 6 dB. A middle band fills all four
    // places.
    const auto add = [&](const XoverSection& s) {
        out.sections[out.count++] = s;
        out.sections[out.count++] = s;
    };
    switch (band.kind)
    {
    case 0:
        add(designButterworthPair(upper, band.sampleRate).lowPass);
        break;
    case 1:
        add(designButterworthPair(lower, band.sampleRate).highPass);
        add(designButterworthPair(upper, band.sampleRate).lowPass);
        break;
    case 2:
        add(designButterworthPair(lower, band.sampleRate).highPass);
        break;
    default:
        break;
    }
}

std::complex<double> cascadeResponse(const XoverSectionSet& set, double x)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * x), z2 = std::polar(1.0, -4.0 * kPi * x);
    std::complex<double> h = 1.0;
    const int count = std::clamp(int(set.count), 0, XoverSectionSet::kMaxSections);
    for (int i = 0; i < count; ++i)
    {
        const XoverSection& s = set.sections[i];
        h *= (double(s.b0) + double(s.b1) * z1 + double(s.b2) * z2) / (1.0 + double(s.a1) * z1 + double(s.a2) * z2);
    }
    return h;
}
