/*
 * Computes second-order filter coefficients in two separate groups, plus a windowed-sinc band.
 * designVekSection reads kind, frequency, gain and bandwidth from a record, picks a design and
 * writes coefficients and counts back; the peaking and shelf sections take normalised frequencies
 * and dB and return through references. Both groups scale the denominator's leading coefficient to
 * 1 and leave it implied. bandAngle links designPeakingSection to prototypeBandwidth.
 */
#include "displays/maths/SectionDesigns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double pi = std::numbers::pi;
constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr double tiny = 1.65436e-24;
const double sqrt2 = std::sqrt(2.0);

// Gain at the band edges: half the dB gain for small gains, 3 dB inside the gain otherwise.
double edgeGain(double gainDb, double d) noexcept
{
    if (gainDb > -6.0 && gainDb < 6.0)
        return std::sqrt(d);
    // At 12 dB d = 3.98 gives 2.82, about 9 dB; at -12 dB the result is about -9 dB. The edge
    // stays between unity and d, which keeps the ratios under the callers' roots positive.
    return d > 1.0 ? d / 1.41421356237 : d * 1.41421356237;
}

// The half-bandwidth angle shared by the peaking section and the prototype bandwidth.
double bandAngle(double g, double bw) noexcept
{
    // The cap keeps theta just under pi, so its sine stays positive for any positive bw.
    const double theta = std::min(0.49999, bw) * twoPi;
    const double y = (g * g + 1.0) * std::sin(theta);
    const double x = std::cos(theta) * (1.0 - g * g);
    const double phi = std::atan2(y, x);
    const double psi = std::asin(2.0 * g * std::sin(theta) / std::sqrt(x * x + y * y));
    const double d1 = (psi - phi) / 2.0;
    const double d2 = (pi - psi - phi) / 2.0;
    // With g = 0 and bw = 0.1, phi = 0.628 and psi = 0: d1 = -0.314 is rejected and d2 = 1.257
    // returned.
    return (d1 > 0.0 && d1 < d2) ? d1 : d2;
}

void designPeaking(VekSectionRecord& r, double bandwidth) noexcept
{
    const double c = std::pow(2.0, bandwidth);
    const double d = std::sqrt(c);
    const double theta = twoPi * r.frequency / r.sampleRate;
    const double g = r.gain;
    // Splits the gain so that (a + 1/6) / (1 - a + 1/6) equals g at the centre: g = 2 gives a =
    // 0.722 and 0.889 / 0.444. At g = 1, a = 0.5 makes numerator and denominator equal, which
    // disabled bands rely on.
    const double a = (7.0 * g - 1.0) / (6.0 * (g + 1.0));
    double e = std::sin(theta) * (d - 1.0 / d) / 2.0;
    e = (1.0 - e) / 2.0 / (1.0 + e);
    const double f = (1.0 - a) * (0.5 - e);
    const double n = 0.5 / (f + 1.0 / 6.0);
    r.a2 = (4.0 * e / 6.0 - 2.0 * f) * n;
    r.a1 = -std::cos(theta) * (e + 0.5) * 4.0 * n / 6.0;
    r.b1 = r.a1;
    r.b0 = 2.0 * ((0.5 - e) * a + 1.0 / 6.0) * n;
    r.b2 = (4.0 * e / 6.0 - 2.0 * (0.5 - e) * a) * n;
}

// Places a pole pair at w +- jv and a zero pair at a +- ju, then scales the numerator. The gain
// must be positive for the logarithm.
void designLowShelf(VekSectionRecord& r) noexcept
{
    const double fs = r.sampleRate;
    const double bb = std::sqrt(r.gain);
    const double e = (7.0 * bb - 1.0) / (6.0 * (bb + 1.0));
    const double fc = std::min(r.frequency, 1000.0);
    const double phi = fc * pi / (2.0 * fs);
    const double g = (7.0 / 6.0 - e) * phi;
    const double h = g + 1.0 / 12.0;
    // Spread of the pairs off the real axis: a gain of 6.31 (16 dB) gives 1, while unity gives 0
    // and lays the zeros exactly on the poles.
    const double l = std::sqrt(std::abs(std::log10(r.gain) / 0.8));
    const double beta = l * ((1000.0 - fc / 2.0) / 1000.0) * pi / 3.0 * (2.5 - r.bandwidth) / 2.4;
    const double beta2 = 0.1 * beta;
    const double e2 = (e + 1.0 / 6.0) * phi;
    const double rr = std::abs(-((e2 - 1.0 / 12.0) / h) / ((e2 + 1.0 / 12.0) / h) - 1.0);
    const double t = std::abs(-((g - 1.0 / 12.0) / h) - 1.0);
    double a, w, v, u;
    // A boost gives the zeros the full angle and the poles a tenth of it. A cut swaps the roles,
    // so gain 1/G is the exact inverse of gain G.
    if (bb >= 1.0)
    {
        a = 1.0 - rr * std::cos(beta);
        w = 1.0 - t * std::cos(beta2);
        v = -t * std::sin(beta2);
        u = -rr * std::sin(beta);
    }
    else
    {
        a = 1.0 - rr * std::cos(beta2);
        w = 1.0 - t * std::cos(beta);
        v = -t * std::sin(beta);
        u = -rr * std::sin(beta2);
    }
    r.a1 = -2.0 * w;
    r.a2 = v * v + w * w;
    const double cc = u * u + a * a;
    // Sets the response to 1 at half the sample rate (z = -1), so the shelf acts on the low end.
    const double k = (1.0 + 2.0 * w + r.a2) / (1.0 + 2.0 * a + cc);
    r.b0 = k;
    r.b1 = -2.0 * a * k;
    r.b2 = k * cc;
}

void designHighShelf(VekSectionRecord& r) noexcept
{
    const double fs = r.sampleRate;
    const double bb = std::sqrt(r.gain);
    // Above a gain of about 3.98 (12 dB) the pole and zero radii stop changing; only the angle
    // beta still grows, as it uses the uncapped gain.
    const double m = std::min(bb, 1.995262315);
    const double e = (7.0 * m - 1.0) / (6.0 * (m + 1.0));
    const double phi = std::max(r.frequency, 100.0) * pi / (2.0 * fs);
    const double g = (phi + 0.5) / 6.0;
    const double h = (1.0 - e) / 2.0;
    const double l = g + h;
    const double ll = std::sqrt(std::abs(std::log10(r.gain) / 0.8));
    const double beta = ll * pi / 3.0 * (2.5 - r.bandwidth) / 2.4;
    const double beta2 = 0.1 * beta;
    const double phi2 = (phi - 0.5) / 6.0;
    const double e2 = e / 2.0;
    const double t = std::abs(-((phi2 - e2) / l) / ((g + e2) / l) - 1.0);
    const double u = std::abs(-((phi2 - h) / l) - 1.0);
    double bz, a, w, v;
    if (m >= 1.0)
    {
        bz = 1.0 - t * std::cos(beta);
        a = 1.0 - u * std::cos(beta2);
        w = -u * std::sin(beta2);
        v = -t * std::sin(beta);
    }
    else
    {
        bz = 1.0 - t * std::cos(beta2);
        a = 1.0 - u * std::cos(beta);
        w = -u * std::sin(beta);
        v = -t * std::sin(beta2);
    }
    r.a1 = -2.0 * a;
    r.a2 = w * w + a * a;
    const double d = -2.0 * bz;
    const double e3 = v * v + bz * bz;
    // Here the response is pinned to 1 at 0 Hz (z = 1) instead.
    const double k = (1.0 - 2.0 * a + r.a2) / (1.0 + d + e3);
    r.b0 = k;
    r.b1 = d * k;
    r.b2 = k * e3;
}

void designButterworth(VekSectionRecord& r, bool lowPass) noexcept
{
    // Bilinear transform with the cut-off prewarped; the frequency must lie strictly between 0 and
    // half the sample rate. At a quarter of the rate a = 1, c = 0.293, a1 = 0 and a2 = 0.172.
    const double a = 1.0 / std::tan(pi * r.frequency / r.sampleRate);
    const double c = 1.0 / (1.0 + sqrt2 * a + a * a);
    r.a1 = (2.0 - 2.0 * a * a) * c;
    r.a2 = (1.0 - sqrt2 * a + a * a) * c;
    if (lowPass)
    {
        r.b0 = c;
        r.b1 = 2.0 * c;
        r.b2 = c;
    }
    else
    {
        r.b0 = a * a * c;
        r.b1 = -2.0 * a * a * c;
        r.b2 = a * a * c;
    }
}

void designBandPass(VekSectionRecord& r) noexcept
{
    const double fs = r.sampleRate;
    const double fs2 = fs * fs;
    const double x = r.frequency / fs;
    // The bandwidth counts octaves to each side: x = 0.1 with bandwidth 1 gives edges 0.2 and
    // 0.05. The upper edge stops at half the sample rate.
    const double e = std::tan(std::min(0.5, x * std::pow(2.0, r.bandwidth)) * pi);
    const double g = std::tan(std::max(0.0, x * std::pow(2.0, -r.bandwidth)) * pi);
    const double h = (e - g) * fs2;
    const double q = e * g * fs2;
    // The factor fs2 is in every term and cancels in the divisions below.
    const double l = h + fs2 + q;
    r.b0 = h / l;
    r.b1 = 0.0;
    r.b2 = -h / l;
    r.a1 = 2.0 * (q - fs2) / l;
    r.a2 = (l - 2.0 * h) / l;
}

void designRiaaDecode(VekSectionRecord& r) noexcept
{
    const double fs = r.sampleRate;
    const double p1 = std::exp(-1.0 / (fs * 0.00318));
    const double p2 = std::exp(-1.0 / (fs * 0.000075));
    const double z = std::exp(-1.0 / (fs * 0.000318));
    // Makes the gain at 0 Hz exactly 10 (20 dB); the record's own gain and frequency play no part.
    const double e = 10.0 * (1.0 - p1) * (1.0 - p2) / (1.0 - z);
    r.b0 = e;
    r.b1 = -e * z;
    r.b2 = 0.0;
    r.a1 = -(p1 + p2);
    r.a2 = p1 * p2;
}

void designEnabled(VekSectionRecord& r) noexcept
{
    // Returns before the counts and a0 are touched, so the record stays wholly as it was.
    if (r.kind < 0 || r.kind > 7)
        return;
    r.denominatorCount = 2;
    r.numeratorCount = 3;
    r.a0 = 0.0;
    switch (r.kind)
    {
    case 0: designPeaking(r, r.bandwidth); break;
    case 1: designLowShelf(r); break;
    case 2: designHighShelf(r); break;
    case 3: designButterworth(r, true); break;
    case 4: designButterworth(r, false); break;
    case 5: designBandPass(r); break;
    case 6:
        designRiaaDecode(r);
        r.numeratorCount = 2;
        break;
    // Uses a fixed width, wider for a boost than for a cut or unity, and ignores the record's
    // bandwidth.
    case 7: designPeaking(r, r.gain > 1.0 ? 0.1 : 0.026); break;
    default: break;
    }
}
}

double dbToGain(double dB) noexcept
{
    return std::exp(dB * 0.05 * std::numbers::ln10);
}

void designPeakingSection(double w0, double bw, double gainDb, double& b0, double& b1, double& b2, double& a1,
                          double& a2) noexcept
{
    // Warps a prototype centred on a quarter of the sample rate to w0: w0 = 0.25 gives c = 0, and
    // so b1 = a1 = 0.
    const double c = std::tan((w0 - 0.25) * pi);
    const double d = std::pow(10.0, gainDb / 20.0);
    const double e = edgeGain(gainDb, d);
    const double g = c * c;
    const double m = std::tan(bandAngle(g, bw));
    const double o = d * d - e * e;
    double t = 1.0 / m;
    // At 0 dB, d and e are both 1 and the ratio would be 0 / 0. Keeping t as it is then yields b0
    // = 1 and b2 = a2, a section that passes the signal unchanged.
    if (!(std::abs(o) <= tiny))
        t = std::sqrt(t * t * (e * e - 1.0) / o);
    const double u = 1.0 - g;
    const double v = 1.0 + g;
    const double n = 1.0 / (u * t + v);
    b0 = (t * d * u + v) * n;
    b1 = 4.0 * c * n;
    b2 = (v - t * d * u) * n;
    a1 = b1;
    a2 = (v - u * t) * n;
}

void designShelfSection(double w, double gainDb, double& b0, double& b1, double& b2, double& a1, double& a2) noexcept
{
    const double c = std::tan((w - 0.25) * pi);
    const double d = std::pow(10.0, gainDb / 20.0);
    const double e = edgeGain(gainDb, d);
    const double dd = d * d - e * e;
    // The value 1 at 0 dB avoids 0 / 0 and makes the numerator equal the denominator. Otherwise h
    // sets the denominator and ee the numerator, with ee * ee / (h * h) = d as the gain at 0 Hz.
    const double h = std::abs(dd) <= tiny ? 1.0 : std::pow((e * e - 1.0) / dd, 0.25);
    const double ee = std::sqrt(d) * h;
    const double l = ee * ee;
    const double m = -2.0 * (1.0 - l);
    const double ep = 1.41421356237 * ee;
    const double ll = l + 1.0;
    const double o = c * c;
    const double n0 = m * c + (ep + ll) + (ll - ep) * o;
    const double n1 = 2.0 * ll * 2.0 * c + (o + 1.0) * m;
    const double n2 = (ep + ll) * o + m * c + (ll - ep);
    const double t = h * h + 1.0;
    const double u = 1.41421356237 * h;
    const double v = -2.0 * (1.0 - h * h);
    const double d1 = 2.0 * t * 2.0 * c + (o + 1.0) * v;
    const double d2 = (u + t) * o + v * c + (t - u);
    const double norm = 1.0 / ((u + t) + v * c + (t - u) * o);
    b0 = n0 * norm;
    b1 = n1 * norm;
    b2 = n2 * norm;
    a1 = d1 * norm;
    a2 = d2 * norm;
}

double allpassShiftCoefficient(double a, double b) noexcept
{
    const double c = std::sin(twoPi * (a + b));
    const double d = 2.0 * std::sin(twoPi * a);
    // Discriminant of c g^2 + d g + sin(2 pi (a - b)) = 0; it equals (2 sin(2 pi b))^2, so apart
    // from rounding it is not negative.
    const double e = d * d - 4.0 * c * std::sin(twoPi * (a - b));
    const double g = (std::sqrt(e) - d) / (2.0 * c);
    // Takes the root inside -1..1, which a stable all-pass needs: a = 0.25 and b = 0.1 give -0.51.
    return std::abs(g) < 1.0 ? g : (-d - std::sqrt(e)) / (2.0 * c);
}

double prototypeBandwidth(double alpha, double bw) noexcept
{
    // For alpha = 0 this is 0.25 - bw / 2, so bw = 0.1 gives 0.2.
    return bandAngle(alpha * alpha, bw) / twoPi;
}

void designVekSection(VekSectionRecord& record) noexcept
{
    if (record.enabled != 0)
    {
        designEnabled(record);
        return;
    }
    // A disabled band: its own shelf, or a bell, at unity gain.
    VekSectionRecord copy = record;
    // Works on a copy so that the record keeps its own gain and kind for when the band is enabled
    // again.
    copy.gain = 1.0;
    if (copy.kind != 1 && copy.kind != 2)
        copy.kind = 0;
    designEnabled(copy);
    record.denominatorCount = copy.denominatorCount;
    record.numeratorCount = copy.numeratorCount;
    record.a0 = copy.a0;
    record.a1 = copy.a1;
    record.a2 = copy.a2;
    record.b0 = copy.b0;
    record.b1 = copy.b1;
    record.b2 = copy.b2;
}

namespace
{
void windowedSinc(int32_t n, double cutoff, float shape, std::vector<double>& kernel)
{
    double sum = 0.0;
    for (int32_t i = -n; i <= n; ++i)
    {
        // The end taps are set to 0 directly, which also avoids dividing by zero when n is 0.
        const double window = std::abs(i) < n ? std::pow(std::cos(pi * i / (2.0 * n)), 1.0 / shape) : 0.0;
        const double arg = twoPi * i * cutoff;
        // The limit 1 also where the cut-off is exactly 0, which would otherwise divide 0 by 0.
        const double sinc = (i == 0 || arg == 0.0) ? 1.0 : std::sin(arg) / arg;
        kernel[static_cast<size_t>(i + n)] = window * sinc;
        sum += window * sinc;
    }
    // Unit sum gives each low-pass a gain of 1 at 0 Hz, so the difference of two cancels there.
    const double scale = sum == 0.0 ? 1.0 : 1.0 / sum;
    for (auto& tap : kernel)
        tap *= scale;
}
}

void designFirBand(int32_t n, double sampleRate, float shape, float frequency, float bandwidth,
                   std::vector<float>& taps)
{
    n = std::max<int32_t>(n, 0);
    const auto count = static_cast<size_t>(2 * n + 1);
    const float span = frequency * bandwidth;
    // At 48000 Hz, frequency 1000 and bandwidth 0.5 give half = 0.0052, a band from 750 to 1375
    // Hz. The floor of 0.002 keeps narrow bands from vanishing.
    const double half = std::max(0.002, span * 0.5 / sampleRate);
    const double centre = frequency / sampleRate;
    const double lo = centre - half;
    const double hi = std::min(0.5, centre + 1.5 * half);
    std::vector<double> upper(count), lower(count);
    windowedSinc(n, hi, shape, upper);
    windowedSinc(n, lo, shape, lower);
    taps.resize(count);
    for (size_t i = 0; i < count; ++i)
        taps[i] = static_cast<float>(upper[i] - lower[i]);
}
