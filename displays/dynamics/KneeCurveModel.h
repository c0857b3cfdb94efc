#pragma once

// The static transfer curve of a dynamics processor (output level against input level, both linear):
// mode 0 a soft compressor, mode 1 a gate (expander below T), modes 2 and 3 a compressor with a knee blend.
// recompute() derives T, T0 and the make-up gain G from the settings.
//
// Thread: any (plain value type; the knee diagrams use it on the message thread).

#include <cstdint>

struct KneeCurveModel
{
    std::int32_t mode = 2;
    double threshold = 1.0;   // linear
    double T = 1.0;           // effective threshold
    double T0 = 0.0;          // knee point of mode 0
    double thresholdDb = 0.0;
    double G = 1.0;           // make-up gain, linear
    double R = 2.0;           // ratio
    double K = 0.0;           // knee blend
    std::int32_t levelDotEnabled = 1;
    std::int32_t autoMakeUp = 0;
    double outputGain = 1.0;  // linear
    bool onePointPerPixel = true;

    void recompute();
    // The output level for input level x.
    double transfer(double x) const;

    // The gate's start values.
    static KneeCurveModel gate();
};
