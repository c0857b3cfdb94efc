#pragma once

#include "displays/maths/CoefficientMatrix.h"

#include <cstdint>

// Direct digital elliptic designs (low-pass, shelf and peak prototypes) and the transforms that move them along the
// frequency axis. A filter is a numerator and a denominator CoefficientMatrix (rows [c1, c2] of z^2 + c1 z + c2)
// and one overall gain. Any single thread; the designs allocate (not for the audio thread).

// Designs a prototype with gain g0 far on the passband side, gainB at the passband edge w (fraction of the sample
// rate), gainS at the stopband edge and gainFar on the other side. order 0 asks for the smallest order reaching the
// stopband edge ratio (below 1 taken as 1.1 and written back); otherwise order is used as given. On return ratio
// holds the reached stopband edge over the passband edge. Returns the number of rows, or 0 when the gains admit no
// design or the result would not be finite (the matrices are then left as they are or resized, gain untouched).
int32_t designEllipticPrototype(double g0, double gainB, double gainS, double gainFar, double w, int32_t& order,
                                double& ratio, double& gain, CoefficientMatrix& numerator,
                                CoefficientMatrix& denominator);

// Substitutes z^-1 -> (z^-1 + alpha) / (1 + alpha z^-1) in the first rows rows of both matrices.
void applyAllpassShift(CoefficientMatrix& numerator, CoefficientMatrix& denominator, double& gain, int32_t rows,
                       double alpha);

// Substitutes z -> z^2 (N rows become up to 2N); rows at the origin are dropped, the shorter side is padded with
// [0, 0]; rows receives the new count.
void applyBandSquare(CoefficientMatrix& numerator, CoefficientMatrix& denominator, int32_t& rows);
