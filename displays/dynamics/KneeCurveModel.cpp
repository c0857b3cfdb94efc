/*
 * Turns compressor or gate settings into a level curve. recompute() stores the derived threshold,
 * knee point and make-up gain, and transfer() reads only those, so a changed compressor setting
 * counts after the next recompute().
 */
#include "displays/dynamics/KneeCurveModel.h"

#include <algorithm>
#include <cmath>

void KneeCurveModel::recompute()
{
    if (mode == 2 || mode == 3)
    {
        T = std::min(threshold, 1.0);
        G = outputGain;
        if (autoMakeUp)
        {
            // d is the power-law gain at input 1.0; dividing by the blend there makes full scale
            // come out at outputGain. T 0.25, R 2 and K 0 give d 0.5, so G doubles.
            const double d = std::pow(1.0 / T, 1.0 / R - 1.0);
            G = outputGain / ((K + 1.0 - K * d) * d);
        }
    }
    else if (mode == 0)
    {
        T = std::min(threshold, 1.0);
        T0 = (R - 1.0) * T;
        const double F = autoMakeUp ? std::pow(1.0 / T0, 1.0 / R - 1.0) / R * std::pow(10.0, 0.35) : 1.0;
        G = outputGain / F;
    }
}

double KneeCurveModel::transfer(double x) const
{
    switch (mode)
    {
    case 0:
    {
        const double g = x < T0 ? T * 0.9999 / (T + x) : std::pow(x / T0, 1.0 / R - 1.0) / R;
        return g * x * G;
    }
    case 1:
        return x < T ? (2.0 - x / T) * (x / T) * x : x;
    case 2:
    case 3:
    {
        if (x < T)
            return x * G;
        const double b = std::pow(x / T, 1.0 / R - 1.0);
        return (K + 1.0 - K * b) * b * x * G;
    }
    default:
        return 0.0;
    }
}

KneeCurveModel KneeCurveModel::gate()
{
    KneeCurveModel m;
    m.mode = 1;
    m.T = 0.00001;
    m.thresholdDb = -100.0;
    return m;
}
