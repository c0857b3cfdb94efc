#pragma once

#include "displays/maths/FilterDesignRecords.h"

#include <complex>
#include <cstdint>
#include <numbers>
#include <span>

// Response evaluation of the EQ display's bands at a normalised frequency x = frequency / sample rate.
// Message thread (paint path); pure, no allocation except designFirBandRecord.

// z^0, z^-1, z^-2 at one frequency, computed once per frequency for every band.
struct EqZPowers
{
    explicit EqZPowers(double x) noexcept
        : z{std::complex<double>(1.0, 0.0), std::polar(1.0, -2.0 * std::numbers::pi * x),
            std::polar(1.0, -4.0 * std::numbers::pi * x)}
    {
    }
    std::complex<double> z[3];
};

// Numerator and denominator of one band (its counts clamped to the 3 feed-forward and 2 feedback coefficients).
void sectionTerms(const EqZPowers& powers, const VekSectionRecord& band, std::complex<double>& numerator,
                  std::complex<double>& denominator) noexcept;

// Product of the enabled bands' responses; filterOf(i) gives band i's record (i < count). Disabled bands add nothing.
template <typename FilterOf>
std::complex<double> bandResponse(double x, int32_t count, FilterOf&& filterOf) noexcept
{
    const EqZPowers powers(x);
    std::complex<double> numerator(1.0, 0.0), denominator(1.0, 0.0);
    for (int32_t i = 0; i < count; ++i)
    {
        const VekSectionRecord& band = filterOf(i);
        if (band.enabled == 0)
            continue;
        std::complex<double> nb, db;
        sectionTerms(powers, band, nb, db);
        numerator *= nb;
        denominator *= db;
    }
    return numerator / denominator;
}

std::complex<double> bandResponse(double x, std::span<const VekSectionRecord> bands) noexcept;
double bandMagnitude(double x, std::span<const VekSectionRecord> bands) noexcept;

// Response of the FIR band's taps (tapCount of them, never more than the taps held); 0 for no taps. The enabled
// flag is not consulted.
std::complex<double> firResponse(double x, const FirBandRecord& band) noexcept;
double firMagnitude(double x, const FirBandRecord& band) noexcept;

// designFirBand with half length tapCount / 2 from the record's rate, shape, frequency and bandwidth.
void designFirBandRecord(FirBandRecord& band);
