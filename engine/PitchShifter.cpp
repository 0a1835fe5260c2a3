#include "engine/PitchShifter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

int nextPowerOfTwo (int value)
{
    int size = 1;
    while (size < value)
        size <<= 1;
    return size;
}

double fractionalPart (double x)
{
    return x - std::floor (x);
}

float normalisedCorrelation (float sumAB, float sumAA, float sumBB)
{
    return sumAB / std::sqrt (sumAA * sumBB + 1.0e-12f);
}
} // namespace

void PitchShifter::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    baseDelay = std::max (8, (int) std::lround (sampleRate * 0.008));
    fineWindow = std::max (16, (int) std::lround (sampleRate * 0.008));

    // 0.4 s covers the longest read: 220 ms grain + 8 ms base + 8 ms splice offset.
    bufferSize = nextPowerOfTwo ((int) std::ceil (sampleRate * 0.4) + 16);
    bufferMask = bufferSize - 1;

    delayLines.assign ((size_t) std::max (1, numChannels), std::vector<float> ((size_t) bufferSize, 0.0f));
    monoAnalysis.assign ((size_t) bufferSize, 0.0f);
    quarterAnalysis.assign ((size_t) bufferSize / 4, 0.0f);
    quarterMask = bufferSize / 4 - 1;
    quarterWindow = std::max (8, fineWindow / 4);

    targetGrain = sampleRate * 0.06;
    reset();
}

void PitchShifter::reset()
{
    for (auto& line : delayLines)
        std::fill (line.begin(), line.end(), 0.0f);

    std::fill (monoAnalysis.begin(), monoAnalysis.end(), 0.0f);
    std::fill (quarterAnalysis.begin(), quarterAnalysis.end(), 0.0f);
    quarterAccumulator = 0.0f;
    previousPhaseB = 0.5; // so tap B does not count as wrapped on the first sample
    currentGrain = targetGrain;
    writeIndex = 0;
    phaseA = previousPhaseA = 0.0;
    offsetA = offsetB = 0.0;
    wasShifting = false;
    dryBlend = 1.0f;
}

void PitchShifter::setTargetGrain (double samples)
{
    targetGrain = samples;

    if (! (currentGrain > 0.0))
        currentGrain = samples;
}

void PitchShifter::process (float* const* io, float* const* dryOut, int numChannels, int numSamples,
                            const float* ratios, bool needDry)
{
    const double grainCoef = 1.0 - std::exp (-1.0 / (sampleRate * 0.05));
    const auto blendCoef = (float) (1.0 - std::exp (-1.0 / (sampleRate * 0.012)));
    const int base = baseDelay + 2;
    const int channels = std::min (numChannels, (int) delayLines.size());
    const float inverse = 1.0f / (float) std::max (1, channels);

    for (int i = 0; i < numSamples; ++i)
    {
        currentGrain += (targetGrain - currentGrain) * grainCoef;
        const double g = currentGrain;

        float sum = 0.0f;
        for (int ch = 0; ch < channels; ++ch)
        {
            const float in = io[ch][i];
            delayLines[(size_t) ch][(size_t) writeIndex] = in;
            sum += in;
        }

        const float mono = sum * inverse;
        monoAnalysis[(size_t) writeIndex] = mono;

        quarterAccumulator += mono;
        if ((writeIndex & 3) == 3)
        {
            quarterAnalysis[(size_t) ((writeIndex / 4) & quarterMask)] = quarterAccumulator * 0.25f;
            quarterAccumulator = 0.0f;
        }

        // A ratio above 1 makes the phase fall: the tap delay shrinks and the pitch rises.
        const auto ratio = (double) ratios[i];
        phaseA = fractionalPart ((1.0 - ratio) / g + phaseA);
        const double phaseB = fractionalPart (phaseA + 0.5);
        const bool shifting = std::abs (ratio - 1.0) > 0.0008;

        if (shifting && ! wasShifting)
        {
            // Shifting starts: align both taps to the dry position the listener hears now.
            const double dryDelay = g * 0.5 + base;
            offsetA = findSpliceOffset (phaseA * g + base, dryDelay);
            offsetB = findSpliceOffset (phaseB * g + base, dryDelay);
        }
        wasShifting = shifting;

        if (std::abs (phaseA - previousPhaseA) > 0.5)
            offsetA = findSpliceOffset (phaseA * g + base, phaseB * g + base + offsetB);

        if (std::abs (phaseB - previousPhaseB) > 0.5)
            offsetB = findSpliceOffset (phaseB * g + base, phaseA * g + base + offsetA);

        previousPhaseB = phaseB;
        previousPhaseA = phaseA;
        const double delayA = phaseA * g + base + offsetA;
        const double delayB = phaseB * g + base + offsetB;

        // A tap's weight is 0 exactly where its phase wraps, so its jump is never heard.
        const auto weightA = (float) (0.5 - 0.5 * std::cos (twoPi * phaseA));
        const float weightB = 1.0f - weightA;

        dryBlend += ((shifting ? 0.0f : 1.0f) - dryBlend) * blendCoef;
        const bool computeDry = needDry || dryBlend > 0.0005f;
        const double dryDelay = g * 0.5 + base;

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto& line = delayLines[(size_t) ch];
            const float dry = computeDry ? catmullRomRead (line, dryDelay) : 0.0f;
            float out = dry;

            if (dryBlend <= 0.9995f)
            {
                const float wet = catmullRomRead (line, delayB) * weightB + catmullRomRead (line, delayA) * weightA;
                out = wet;

                if (dryBlend > 0.0005f)
                    out = wet + (dry - wet) * dryBlend;
            }

            io[ch][i] = out;
            dryOut[ch][i] = dry;
        }

        writeIndex = (writeIndex + 1) & bufferMask;
    }
}

float PitchShifter::catmullRomRead (const std::vector<float>& line, double delay) const
{
    const double position = (double) writeIndex - delay;
    const double floored = std::floor (position);
    const auto k = (int) floored;
    const auto t = (float) (position - floored);

    // Two's-complement masking wraps negative indices.
    const float xm1 = line[(size_t) ((k - 1) & bufferMask)];
    const float x0 = line[(size_t) (k & bufferMask)];
    const float x1 = line[(size_t) ((k + 1) & bufferMask)];
    const float x2 = line[(size_t) ((k + 2) & bufferMask)];

    return ((xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2 + (1.5f * (x0 - x1) + 0.5f * (x2 - xm1)) * t) * t
            + 0.5f * (x1 - xm1)) * t + x0;
}

double PitchShifter::findSpliceOffset (double candidateDelay, double referenceDelay) const
{
    const auto refD = (int) std::lround (referenceDelay);
    const auto candD = (int) std::lround (candidateDelay);
    const int range = baseDelay;

    // Coarse search on the quarter-rate signal; the bonus keeps the unmoved position unless
    // another one is clearly better.
    float best = coarseCorrelation (0, candD, refD) + 0.02f;
    int bestOffset = 0;

    for (int o = -range; o <= range; o += 4)
    {
        const float score = coarseCorrelation (o, candD, refD);
        if (score > best)
        {
            best = score;
            bestOffset = o;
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
