#include "displays/maths/RealFft.h"

#include <cmath>
#include <complex>
#include <utility>

namespace
{
using Complex = std::complex<double>;

// Radix-2 transform of count complex values z[0..count-1], kernel e^(sign j 2 pi i k / count).
void complexFft(Complex* z, int32_t count, int sign) noexcept
{
    // Bit-reversal permutation.
    for (int32_t i = 0, j = 0; i < count; ++i)
    {
        if (j > i)
            std::swap(z[i], z[j]);
        int32_t bit = count >> 1;
        while (bit >= 1 && (j & bit) != 0)
        {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }
    // Butterflies over spans of 2, 4, ...; twiddles by the recurrence w += w (cos step - 1 + j sin step), with
    // cos step - 1 = -2 sin^2(step / 2) for accuracy.
    for (int32_t half = 1; half < count; half *= 2)
    {
        const double step = sign * 6.28318530717959 / (2 * half);
        const double s = std::sin(step / 2.0);
        const Complex rotation(-2.0 * s * s, std::sin(step));
        Complex w(1.0, 0.0);
        for (int32_t k = 0; k < half; ++k)
        {
            for (int32_t i = k; i < count; i += 2 * half)
            {
                const Complex t = w * z[i + half];
                z[i + half] = z[i] - t;
                z[i] += t;
            }
            w += w * rotation;
        }
    }
}
}

void realFft(double* data, int32_t n, int direction) noexcept
{
    // data[1..n] viewed as n/2 complex values (even samples real, odd samples imaginary).
    auto* z = reinterpret_cast<Complex*>(data + 1);
    const int32_t m = n / 2;
    const double theta = direction * std::acos(-1.0) / m;
    const double s = std::sin(theta / 2.0);
    const Complex rotation(-2.0 * s * s, std::sin(theta));

    if (direction > 0)
        complexFft(z, m, 1);
    else
    {
        // Undo the packing of bins 0 and n/2.
        const double x0 = z[0].real(), xm = z[0].imag();
        z[0] = Complex(0.5 * (x0 + xm), 0.5 * (x0 - xm));
    }

    // Bins k and m - k from the transform of the even and odd samples: X_k = E_k + w^k O_k.
    Complex w = Complex(1.0, 0.0) + rotation;
    for (int32_t k = 1; k <= m / 2; ++k, w += w * rotation)
    {
        const Complex a = z[k];
        const Complex b = std::conj(z[m - k]);
        const Complex even = 0.5 * (a + b);
        const Complex odd = direction > 0 ? Complex(0.0, -0.5) * (a - b) : Complex(0.0, 0.5) * (a - b);
        z[k] = even + w * odd;
        z[m - k] = std::conj(even - w * odd);
    }

    if (direction > 0)
    {
        const double even = z[0].real(), odd = z[0].imag();
        z[0] = Complex(even + odd, even - odd);
    }
    else
        complexFft(z, m, -1);
}
