#pragma once

// Catmull-Rom reads of a delay line at many fractional positions. A read is four weights
// (the tap's gain folded in) on line[index … index + 3], where index is the sample before the
// read position. The line carries three guard samples past its end, copies of its first
// three, so that no read has to wrap. Every read sums its four products in the same order,
// (x0 w0 + x2 w2) + (x1 w1 + x3 w3), however many are done at once.
namespace delayreads
{
// The 4-point Catmull-Rom (cubic Hermite) weights for fraction t, times gain.
inline void catmullRomWeights (float t, float gain, float* w) noexcept
{
    const float t2 = t * t, t3 = t2 * t;
    w[0] = gain * (-0.5f * t3 + t2 - 0.5f * t);
    w[1] = gain * (1.5f * t3 - 2.5f * t2 + 1.0f);
    w[2] = gain * (-1.5f * t3 + 2.0f * t2 + 0.5f * t);
    w[3] = gain * (0.5f * t3 - 0.5f * t2);
}

// Plans the reads at writeIndex - delays[i] for the samples of a chunk (sample i is written at
// (firstWrite + i) & mask): index[i] and weights[4i … 4i + 3], times gains[i] (1 without
// gains). Works in fours: the arrays must have room for n rounded up to a multiple of 4.
void planReads (const double* delays, const float* gains, int firstWrite, int mask, int n,
                int* index, float* weights) noexcept;

// out[i] = the read at index[i] with weights[4i … 4i + 3].
void readOne (const float* line, const int* index, const float* weights, float* out, int n) noexcept;

// out[i] = the sum of two reads (the two taps), each with its own indices and weights.
void readTwo (const float* line, const int* indexA, const float* weightsA,
              const int* indexB, const float* weightsB, float* out, int n) noexcept;

// out[i] = the read at firstIndex + i, all with the same weights: a settled delay.
void readSliding (const float* line, int firstIndex, const float* weights, float* out, int n) noexcept;
} // namespace delayreads
