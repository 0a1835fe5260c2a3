#include "displays/RealFft.h"

#include <cmath>

RealFft::RealFft (int order)
    : size (1 << order), half (size / 2), reversed ((size_t) half), twiddleRe ((size_t) (half / 2)), twiddleIm ((size_t) (half / 2)),
      splitRe ((size_t) (half / 2 + 1)), splitIm ((size_t) (half / 2 + 1)), re ((size_t) half), im ((size_t) half)
{
    const double twoPi = 6.283185307179586476925286766559;
    for (int i = 0, bits = order - 1; i < half; ++i)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        reversed[(size_t) i] = r;
    }
    for (int k = 0; k < half / 2; ++k)
    {
        twiddleRe[(size_t) k] = (float) std::cos (twoPi * k / half);
        twiddleIm[(size_t) k] = (float) -std::sin (twoPi * k / half);
    }
    for (int k = 0; k <= half / 2; ++k)
    {
        splitRe[(size_t) k] = (float) std::cos (twoPi * k / size);
        splitIm[(size_t) k] = (float) -std::sin (twoPi * k / size);
    }
}

void RealFft::perform (float* data) noexcept
{
    // Samples 2n and 2n + 1 as one complex number, in bit-reversed order.
    for (int i = 0; i < half; ++i)
    {
        const int from = reversed[(size_t) i];
        re[(size_t) i] = data[2 * from];
        im[(size_t) i] = data[2 * from + 1];
    }

    // Radix-2 butterflies, decimation in time.
    float* const xr = re.data();
    float* const xi = im.data();
    for (int length = 2, stride = half / 2; length <= half; length *= 2, stride /= 2)
    {
        const int span = length / 2;
        for (int start = 0; start < half; start += length)
        {
            for (int k = 0; k < span; ++k)
            {
                const int a = start + k, b = a + span;
                const float wr = twiddleRe[(size_t) (k * stride)], wi = twiddleIm[(size_t) (k * stride)];
                const float tr = wr * xr[b] - wi * xi[b], ti = wr * xi[b] + wi * xr[b];
                xr[b] = xr[a] - tr;
                xi[b] = xi[a] - ti;
                xr[a] += tr;
                xi[a] += ti;
            }
        }
    }

    // Bin k of the real signal from bins k and half - k of the packed one: with E and O the
    // transforms of the even and odd samples, X[k] = E + w O and X[half - k] = conj (E - w O).
    data[0] = std::abs (xr[0] + xi[0]);
    data[half] = std::abs (xr[0] - xi[0]);
    for (int k = 1; k <= half / 2; ++k)
    {
        const int m = half - k;
        const float evenRe = 0.5f * (xr[k] + xr[m]), evenIm = 0.5f * (xi[k] - xi[m]);
        const float oddRe = 0.5f * (xi[k] + xi[m]), oddIm = -0.5f * (xr[k] - xr[m]);
        const float wr = splitRe[(size_t) k], wi = splitIm[(size_t) k];
        const float turnedRe = wr * oddRe - wi * oddIm, turnedIm = wr * oddIm + wi * oddRe;
        const float sumRe = evenRe + turnedRe, sumIm = evenIm + turnedIm;
        const float differenceRe = evenRe - turnedRe, differenceIm = evenIm - turnedIm;
        data[k] = std::sqrt (sumRe * sumRe + sumIm * sumIm);
        data[m] = std::sqrt (differenceRe * differenceRe + differenceIm * differenceIm);
    }
}
