#pragma once

#include <vector>

// The magnitudes of a real signal's FFT: a complex FFT of half the length over the samples taken
// in pairs, then each bin separated from its mirror image. Twice as fast as transforming the
// samples as complex numbers with zero imaginary values, as JUCE's own FFT does when no FFT
// library is linked in; the same unnormalised magnitudes.
class RealFft
{
public:
    explicit RealFft (int order); // 2^order samples, order 2 or more

    int getSize() const noexcept { return size; }

    // `data` holds getSize() samples; afterwards its first getSize() / 2 + 1 values are the
    // magnitudes of bins 0 (DC) to getSize() / 2 (Nyquist).
    void perform (float* data) noexcept;

private:
    int size, half;
    std::vector<int> reversed;                       // bit-reversed order of half's indices
    std::vector<float> twiddleRe, twiddleIm;          // e^(-2 pi i k / half), k < half / 2
    std::vector<float> splitRe, splitIm;              // e^(-2 pi i k / size), k <= half / 2
    std::vector<float> re, im;                        // the packed transform under way
};
