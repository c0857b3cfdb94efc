/*
 * Evaluates the frequency response of second-order and FIR bands. The section path multiplies the
 * numerators and denominators from sectionTerms separately and divides once at the end, while the
 * FIR path sums its taps directly; the magnitude functions take the absolute value of either.
 */
#include "displays/maths/EqBandResponse.h"

#include "displays/maths/SectionDesigns.h"

#include <algorithm>
#include <cmath>

void sectionTerms(const EqZPowers& powers, const VekSectionRecord& band, std::complex<double>& numerator,
                  std::complex<double>& denominator) noexcept
{
    const double b[3] = {band.b0, band.b1, band.b2};
    const double a[2] = {band.a1, band.a2};
    // The clamps keep k within the local arrays and the three stored powers. A numerator count of
    // 0 leaves the numerator at 0, which silences the whole product.
    const int32_t q = std::clamp<int32_t>(band.numeratorCount, 0, 3);
    const int32_t p = std::clamp<int32_t>(band.denominatorCount, 0, 2);
    numerator = 0.0;
    for (int32_t k = 0; k < q; ++k)
        numerator += b[k] * powers.z[k];
    denominator = 1.0;
    // Feedback starts at z^-1 because the leading coefficient is taken as 1; band.a0 is not read.
    for (int32_t k = 0; k < p; ++k)
        denominator += a[k] * powers.z[k + 1];
}

std::complex<double> bandResponse(double x, std::span<const VekSectionRecord> bands) noexcept
{
    return bandResponse(x, static_cast<int32_t>(bands.size()),
                        [&](int32_t i) -> const VekSectionRecord& { return bands[static_cast<size_t>(i)]; });
}

double bandMagnitude(double x, std::span<const VekSectionRecord> bands) noexcept
{
    return std::abs(bandResponse(x, bands));
}

std::complex<double> firResponse(double x, const FirBandRecord& band) noexcept
{
    // The smaller count bounds the reads, and a negative tapCount gives an empty sum.
    const auto count = std::min<int64_t>(band.tapCount, static_cast<int64_t>(band.taps.size()));
    // Accumulated directly: no scratch array per call.
    std::complex<double> sum(0.0, 0.0);
    // Phase per tap: x = 0 sums the taps as they are, x = 0.5 alternates their signs.
    const double step = -2.0 * std::numbers::pi * x;
    for (int64_t i = 0; i < count; ++i)
        sum += static_cast<double>(band.taps[static_cast<size_t>(i)]) * std::polar(1.0, step * static_cast<double>(i));
    return sum;
}

double firMagnitude(double x, const FirBandRecord& band) noexcept
{
    return std::abs(firResponse(x, band));
}

void designFirBandRecord(FirBandRecord& band)
{
    // Integer division gives a half length of 5 for a tapCount of 10 or 11; tapCount itself is not
    // changed here.
    designFirBand(band.tapCount / 2, band.sampleRate, static_cast<float>(band.shape),
                  static_cast<float>(band.frequency), static_cast<float>(band.bandwidth), band.taps);
}
