#pragma once

#include "displays/maths/FilterDesignRecords.h"

#include <cstdint>

// Two-state realisations r1..r8 of a section's coefficients. Each returns the shift count (0..4): 4 minus the
// scaling steps that double the outputs and halve the inputs while both outputs stay below 8 in magnitude.
// Any thread, no allocation. formReal prints its two diagnostics to the standard output.

// Complex poles (real poles go to formReal).
int32_t formSection(FilterSection& section);
// Normal form of the multi-section designs and the notch.
int32_t formNormal(FilterSection& section);
// Real poles and first-order sections.
int32_t formReal(FilterSection& section);
