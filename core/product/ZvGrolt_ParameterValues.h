#pragma once

// The product's parameter values: every flush designs one 72-byte coefficient set.
// Thread contract: core/parameters/IZvParameterValues.h (message thread; never the audio thread).

#include "core/parameters/ZvParameterValues.h"
#include "core/product/GroltCoefficients.h"

namespace Zv
{
// Plain values of the parameter table, in its order (groltParameters).
inline constexpr int kGroltValueCount = 15;

// The design record of plain values in table order. A switch is on unless its value is exactly 0 (an unordered
// value counts as on). Thread: any; no allocation.
GroltParameters groltParametersFromValues(const double (&plain)[kGroltValueCount], float sampleRate) noexcept;

class ZvGrolt_ParameterValues : public ZvParameterValues
{
public:
    static constexpr std::uint64_t kCoefficientBlockSize = 72;

    // configurationIndex: 1 mono, 2 stereo. Preset records carry the ids 'ZVL ' and 'GRLT'.
    ZvGrolt_ParameterValues(IZvParameterSet* parameterSet, double sampleRate, int configurationIndex);
    ~ZvGrolt_ParameterValues() override;

    int getConfigurationIndex() const { return configurationIndex; }

    // Empties the list and appends one coefficient block (kind 0) designed from the current values.
    void computeCoefficients(DspMessageList& messages) override;
    // One set flushes once, after any link group moved its members.
    void setParameterValue(int index, double value, ParameterChangeList* changes) override;

private:
    int configurationIndex;
};
}
