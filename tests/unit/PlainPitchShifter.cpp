/*
 * Shifts pitch by reading a delay line through two taps half a cycle apart, whose raised-cosine
 * weights add up to one. prepare sizes the rings and has to run before process, which for each
 * sample writes the input, moves the phase by the ratio, picks splice offsets and blends the
 * shifted sound with a dry one delayed by half a grain. When a tap wraps, findSpliceOffset
 * searches a quarter-rate mono copy, then the full-rate one, for the best match near the nominal
 * delay. All rings share writeIndex.
 */
#include "tests/unit/PlainPitchShifter.h"

#include <algorithm>
#include <cmath>

namespace test
{
namespace
{
double frac (double x) { return x - std::floor (x); }
} // namespace

void PlainPitchShifter::prepare (double rate, int numChannels)
{
    sampleRate = rate;
    baseDelay = std::max (8, (int) std::lround (rate * 0.008));
    fineWindow = std::max (16, (int) std::lround (rate * 0.008));
    int size = 1;
    // A power of two lets & mask wrap indices, negative ones too. At 48000 Hz the loop has to
    // reach 19216 and stops at 32768, so the quarter ring gets 8192 entries.
    while (size < (int) std::ceil (rate * 0.4) + 16)
        size <<= 1;
    mask = size - 1;
    lines.assign ((size_t) std::max (1, numChannels), std::vector<float> ((size_t) size, 0.0f));
    mono.assign ((size_t) size, 0.0f);
    quarter.assign ((size_t) size / 4, 0.0f);
    quarterMask = size / 4 - 1;
    quarterWindow = std::max (8, fineWindow / 4);
    targetGrain = grain = rate * 0.06;
}

void PlainPitchShifter::setTargetGrain (double samples) { targetGrain = samples; }

void PlainPitchShifter::process (float* const* io, float* const* dryOut, int numChannels, int numSamples,
                                 const float* ratios, bool needDry)
{
    const double grainCoef = 1.0 - std::exp (-1.0 / (sampleRate * 0.05));
    const auto blendCoef = (float) (1.0 - std::exp (-1.0 / (sampleRate * 0.012)));
    // Offsets go down to -baseDelay, so the two extra samples keep the shortest delay at 2 and the
    // newest neighbour that read touches, k + 2, no later than writeIndex.
    const int base = baseDelay + 2;
    const int n = std::min (numChannels, (int) lines.size());
    const float inverse = 1.0f / (float) std::max (1, n);

    for (int i = 0; i < numSamples; ++i)
    {
        grain += (targetGrain - grain) * grainCoef;
        const double g = grain;

        float sum = 0.0f;
        for (int j = 0; j < n; ++j)
        {
            lines[(size_t) j][(size_t) writeIndex] = io[j][i];
            sum += io[j][i];
        }
        mono[(size_t) writeIndex] = sum * inverse;

        quarterSum += sum * inverse;
        if (writeIndex % 4 == 3)
        {
            // Each entry is the mean of four mono samples: at writeIndex 7, entry 1 is filled from
            // samples 4 to 7.
            quarter[(size_t) ((writeIndex / 4) & quarterMask)] = quarterSum * 0.25f;
            quarterSum = 0.0f;
        }

        const auto r = (double) ratios[i];
        // With a steady grain the tap delay phaseA * g changes by 1 - r per sample, so the read
        // position advances by r: at r = 2 the delay shrinks by one sample each time.
        phaseA = frac ((1.0 - r) / g + phaseA);
        const double phaseB = frac (phaseA + 0.5);
        const bool shifting = std::abs (r - 1.0) > 0.0008;

        // As shifting begins, both taps are matched to the dry signal the output is fading away
        // from, so the fade blends similar waveforms.
        if (shifting && ! wasShifting)
        {
            const double dryDelay = g * 0.5 + base;
            offsetA = findSpliceOffset (phaseA * g + base, dryDelay);
            offsetB = findSpliceOffset (phaseB * g + base, dryDelay);
        }
        wasShifting = shifting;

        // A jump of more than half a cycle is a wrap, say from 0.999 to 0.001. The tap's weight is
        // near zero there, so it can move unheard, matched to the tap that now carries the sound.
        if (std::abs (phaseA - previousA) > 0.5)
            offsetA = findSpliceOffset (phaseA * g + base, phaseB * g + base + offsetB);
        if (std::abs (phaseB - previousB) > 0.5)
            offsetB = findSpliceOffset (phaseB * g + base, phaseA * g + base + offsetA);

        previousB = phaseB;
        previousA = phaseA;
        const double delayA = phaseA * g + base + offsetA;
        const double delayB = phaseB * g + base + offsetB;

        const auto weightA = (float) (0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * phaseA));
        const float weightB = 1.0f - weightA;

        dryBlend += ((shifting ? 0.0f : 1.0f) - dryBlend) * blendCoef;
        const bool computeDry = needDry || dryBlend > 0.0005f;

        for (int j = 0; j < n; ++j)
        {
            const auto& line = lines[(size_t) j];
            const float dry = computeDry ? read (line, g * 0.5 + base) : 0.0f;
            float out = dry;

            if (dryBlend <= 0.9995f)
            {
                const float wet = read (line, delayB) * weightB + read (line, delayA) * weightA;
                out = dryBlend > 0.0005f ? wet + (dry - wet) * dryBlend : wet;
            }

            io[j][i] = out;
            dryOut[j][i] = dry;
        }

        writeIndex = (writeIndex + 1) & mask;
    }
}

float PlainPitchShifter::read (const std::vector<float>& line, double delay) const
{
    const double position = writeIndex - delay;
    const auto k = (int) std::floor (position);
    const auto t = (float) (position - k);
    const float xm1 = line[(size_t) ((k - 1) & mask)], x0 = line[(size_t) (k & mask)];
    const float x1 = line[(size_t) ((k + 1) & mask)], x2 = line[(size_t) ((k + 2) & mask)];
    // At t = 0 this returns x0 exactly, so a whole-number delay copies samples unchanged.
    return ((xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2 + (1.5f * (x0 - x1) + 0.5f * (x2 - xm1)) * t) * t
            + 0.5f * (x1 - xm1)) * t + x0;
}

float PlainPitchShifter::correlation (const std::vector<float>& data, int dataMask, int candidateStart,
                                      int referenceStart, int step, int count) const
{
    float sumAA = 0.0f, sumBB = 0.0f, sumAB = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        const float a = data[(size_t) ((candidateStart - step * k) & dataMask)];
        const float b = data[(size_t) ((referenceStart - step * k) & dataMask)];
        sumAA += a * a;
        sumBB += b * b;
        sumAB += a * b;
    }
    return sumAB / std::sqrt (sumAA * sumBB + 1.0e-12f);
}

double PlainPitchShifter::findSpliceOffset (double candidateDelay, double referenceDelay) const
{
    const auto refD = (int) std::lround (referenceDelay);
    const auto candD = (int) std::lround (candidateDelay);
    const int range = baseDelay;

    const auto coarse = [&] (int o)
    {
        // Both sides step back one entry, off any entry still being summed: at writeIndex 6 and
        // delay 2, entry 1 still waits for sample 7.
        const int q = ((writeIndex - candD - o) >> 2) & quarterMask;
        const int p = (((writeIndex - refD) >> 2) & quarterMask) - 1;
        return correlation (quarter, quarterMask, q - 1, p, 1, quarterWindow);
    };
    const auto fine = [&] (int o)
    {
        return correlation (mono, mask, writeIndex - candD - o, writeIndex - refD, 2, (fineWindow + 1) / 2);
    };

    // Another offset has to beat staying put by more than 0.02, so near-ties leave the tap at its
    // nominal delay.
    float best = coarse (0) + 0.02f;
    int bestOffset = 0;
    for (int o = -range; o <= range; o += 4)
    {
        const float s = coarse (o);
        if (s > best)
        {
            best = s;
            bestOffset = o;
        }
    }

    float bestScore = fine (bestOffset);
    int result = bestOffset;
    for (int o = bestOffset - 3; o <= bestOffset + 3; ++o)
    {
        if (o == bestOffset || o < -range || o > range)
            continue;
        const float s = fine (o);
        if (s > bestScore)
        {
            bestScore = s;
            result = o;
        }
    }
    return result;
}
} // namespace test
