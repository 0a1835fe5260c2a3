#include "engine/PitchShifter.h"

#include "engine/Sse2.h"

#include <algorithm>
#include <cmath>

// The splice search: where a wrapping tap's new read position lines up best with the other tap.

namespace
{
float normalisedCorrelation (float sumAB, float sumAA, float sumBB)
{
    return sumAB / std::sqrt (sumAA * sumBB + 1.0e-12f);
}

// For the candidates c = 0 … count - 1: sumAB[c] = Σ candidate[c + k] · reference[k] and
// sumAA[c] = Σ candidate[c + k]², each summed over k = 0 … window - 1 in increasing order.
// Sixteen neighbouring candidates at a time share every reference value; `count` must be a
// multiple of 16 and `candidate` must hold count + window + 3 values.
void slidingSums (const float* candidate, const float* reference, int window, int count,
                  float* sumAB, float* sumAA) noexcept
{
#if VEXOTUNE_SSE2
    for (int c = 0; c < count; c += 16)
    {
        __m128 ab[4], aa[4];
        for (int v = 0; v < 4; ++v)
            ab[v] = aa[v] = _mm_setzero_ps();

        for (int k = 0; k < window; ++k)
        {
            const __m128 r = _mm_set1_ps (reference[k]);
            for (int v = 0; v < 4; ++v)
            {
                const __m128 x = _mm_loadu_ps (candidate + c + k + 4 * v);
                ab[v] = _mm_add_ps (ab[v], _mm_mul_ps (x, r));
                aa[v] = _mm_add_ps (aa[v], _mm_mul_ps (x, x));
            }
        }

        for (int v = 0; v < 4; ++v)
        {
            _mm_storeu_ps (sumAB + c + 4 * v, ab[v]);
            _mm_storeu_ps (sumAA + c + 4 * v, aa[v]);
        }
    }
#else
    for (int c = 0; c < count; ++c)
    {
        float ab = 0.0f, aa = 0.0f;
        for (int k = 0; k < window; ++k)
        {
            ab += candidate[c + k] * reference[k];
            aa += candidate[c + k] * candidate[c + k];
        }
        sumAB[c] = ab;
        sumAA[c] = aa;
    }
#endif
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

    const float* reference = coarseReference.data();
    float sumBB = 0.0f;
    for (int k = 0; k < quarterWindow; ++k)
        sumBB += reference[k] * reference[k];

    slidingSums (coarseCandidate.data(), reference, quarterWindow, (candidates + 15) & ~15,
                 coarseSumAB.data(), coarseSumAA.data());

    for (int c = 0; c < candidates; ++c)
    {
        const float score = normalisedCorrelation (coarseSumAB[(size_t) c], coarseSumAA[(size_t) c], sumBB);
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
