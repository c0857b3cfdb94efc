#pragma once

#include "displays/maths/FilterDesignRecords.h"

#include <cstdint>

// Second-order section designs and the frequency helpers of the multi-section designs. Pure functions; any thread,
// no allocation except designFirBand resizing its output.

// The process-wide design sample rate of the filter-type table.
inline constexpr double filterDesignSampleRate = 44100.0;

// 10^(dB / 20).
double dbToGain(double dB) noexcept;

// Peaking section at normalised centre w0 with normalised bandwidth bw and gain in dB.
void designPeakingSection(double w0, double bw, double gainDb, double& b0, double& b1, double& b2, double& a1,
                          double& a2) noexcept;

// Low shelf with normalised edge w and gain in dB (mirror w about 0.25 and negate b1, a1 for a high shelf).
void designShelfSection(double w, double gainDb, double& b0, double& b1, double& b2, double& a1, double& a2) noexcept;

// First-order all-pass coefficient that maps normalised frequency a onto b.
double allpassShiftCoefficient(double a, double b) noexcept;

// The prototype band edge (fraction of the sample rate) for a band of normalised width bw moved by alpha.
double prototypeBandwidth(double alpha, double bw) noexcept;

// Coefficients and counts of the record by its kind; kinds outside 0..7 leave the coefficients unchanged.
void designVekSection(VekSectionRecord& record) noexcept;

// Windowed-sinc band: 2n + 1 taps from frequency - half to frequency + 1.5 half; taps is resized to 2n + 1.
void designFirBand(int32_t n, double sampleRate, float shape, float frequency, float bandwidth,
                   std::vector<float>& taps);
