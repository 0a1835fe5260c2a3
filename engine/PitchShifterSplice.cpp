#include "engine/PitchShifter.h"

#include <algorithm>
#include <cmath>

// The splice search: where a wrapping tap's new read position lines up best with the other tap.

namespace
{
float normalisedCorrelation (float sumAB, float sumAA, float sumBB)
{
    return sumAB / std::sqrt (sumAA * sumBB + 1.0e-12f);
}

// Σab over n values, four lanes at a time.
float dotProduct (const float* a, const float* b, int n) noexcept
{
    float lanes[4] {};
    int k = 0;
    for (; k + 4 <= n; k += 4)
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] += a[k + lane] * b[k + lane];
    for (; k < n; ++k)
        lanes[0] += a[k] * b[k];
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}
} // namespace

double PitchShifter::findSpliceOffset (double candidateDelay, double referenceDelay)
{
    const auto refD = (int) std::lround (referenceDelay);
    const auto candD = (int) std::lround (candidateDelay);
    const int range = baseDelay;

    // Coarse search on the quarter-rate signal; the bonus keeps the unmoved position unless
    // another one is clearly better.
    float best = coarseCorrelation (0, candD, refD) + 0.02f;
    int bestOffset = 0;

    // The candidates' stretches slide by one quarter-rate value per 4-sample step of the offset:
    // unwrap the ring once, then every candidate is a plain run of memory.
    const int candidates = (2 * range) / 4 + 1;
    const int firstStart = (writeIndex - candD + range) >> 2; // the stretch of o = -range
    for (int j = 0; j < quarterWindow + candidates - 1; ++j)
        coarseCandidate[(size_t) j] = quarterAnalysis[(size_t) ((firstStart - 1 - j) & quarterMask)];

    const int referenceStart = (((writeIndex - refD) >> 2) & quarterMask) - 1;
    for (int k = 0; k < quarterWindow; ++k)
        coarseReference[(size_t) k] = quarterAnalysis[(size_t) ((referenceStart - k) & quarterMask)];

    // The reference's energy is the same for every candidate, and each candidate's energy is
    // its neighbour's with one value in and one out.
    const float* candidate = coarseCandidate.data();
    const float* reference = coarseReference.data();
    const float sumBB = dotProduct (reference, reference, quarterWindow);
    float sumAA = dotProduct (candidate, candidate, quarterWindow);

    for (int c = 0; c < candidates; ++c)
    {
        if (c > 0)
        {
            const float in = candidate[c + quarterWindow - 1], out = candidate[c - 1];
            sumAA = std::max (0.0f, sumAA + in * in - out * out);
        }

        const float score = normalisedCorrelation (dotProduct (candidate + c, reference, quarterWindow), sumAA, sumBB);
        if (score > best)
        {
            best = score;
            bestOffset = -range + 4 * c;
        }
    }

    // Fine search at full rate around the coarse winner.
    float bestScore = fineCorrelation (bestOffset, candD, refD);
    int result = bestOffset;

    for (int o = bestOffset - 3; o <= bestOffset + 3; ++o)
    {
        if (o == bestOffset || o < -range || o > range)
            continue;

        const float score = fineCorrelation (o, candD, refD);
        if (score > bestScore)
        {
            bestScore = score;
            result = o;
        }
    }

    return (double) result;
}

float PitchShifter::coarseCorrelation (int offset, int candidateDelay, int referenceDelay) const
{
    // Arithmetic shifts round negative positions down.
    const int q = ((writeIndex - candidateDelay - offset) >> 2) & quarterMask;
    const int p = (((writeIndex - referenceDelay) >> 2) & quarterMask) - 1;
    const float* data = quarterAnalysis.data();

    float sumAA = 0.0f, sumBB = 0.0f, sumAB = 0.0f;
    for (int k = 0; k < quarterWindow; ++k)
    {
        const float a = data[(q - 1 - k) & quarterMask];
        const float b = data[(p - k) & quarterMask];
        sumAA += a * a;
        sumBB += b * b;
        sumAB += a * b;
    }

    return normalisedCorrelation (sumAB, sumAA, sumBB);
}

float PitchShifter::fineCorrelation (int offset, int candidateDelay, int referenceDelay) const
{
    const int count = (fineWindow + 1) / 2;
    const int candidateStart = writeIndex - candidateDelay - offset;
    const int referenceStart = writeIndex - referenceDelay;
    const float* data = monoAnalysis.data();

    float sumAA = 0.0f, sumBB = 0.0f, sumAB = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        const float a = data[(candidateStart - 2 * k) & bufferMask];
        const float b = data[(referenceStart - 2 * k) & bufferMask];
        sumAA += a * a;
        sumBB += b * b;
        sumAB += a * b;
    }

    return normalisedCorrelation (sumAB, sumAA, sumBB);
}
