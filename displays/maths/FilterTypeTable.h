#pragma once

#include "displays/maths/FilterDesignRecords.h"

#include <cstdint>

// Design entry: fills the record's sections (the first one for single-section types). Returns 0, -1 (no design:
// the sections keep what they held) or -826 (no section list, or too few sections: nothing written).
using FilterDesignEntry = int32_t (*)(FilterDesignRecord&);

// One row of the filter-type table. Flag bytes: 0 order adjustable, 1 uses frequency, 2 gain, 3 Q, 4 attenuation,
// 5 ripple, 6 and 7 always 0.
struct FilterTypeRow
{
    const char* name;
    uint8_t flags[8];
    int32_t zero;
    FilterDesignEntry entryA; // single-section design
    FilterDesignEntry entryB; // multi-section design
    int32_t minSections;
    int32_t maxSections;
};

inline constexpr int32_t filterTypeCount = 21;
extern const FilterTypeRow filterTypeTable[filterTypeCount];

// The row for a type index, or null outside 0..20. Any thread.
const FilterTypeRow* findFilterType(int32_t type) noexcept;

// Runs entry A or B of the record's type; -1 for a type outside the table. Designs allocate scratch: not for the
// audio thread. Not reentrant per thread only through the elliptic tables, which are per thread.
int32_t designFilter(FilterDesignRecord& record, bool multiSection);
