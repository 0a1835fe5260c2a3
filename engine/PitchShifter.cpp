#include "engine/PitchShifter.h"

#include <algorithm>
#include <cmath>

namespace
{
int nextPowerOfTwo (int value)
{
    int size = 1;
    while (size < value)
        size <<= 1;
    return size;
}

// floor() for values well inside the int range, without a library call or a branch.
int floorToInt (double x) noexcept
{
    const auto truncated = (int) x;
    return truncated - (int) ((double) truncated > x);
}

double fractionalPart (double x) noexcept
{
    return x - (double) floorToInt (x);
}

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

float PitchShifter::raisedCosine (double phase) noexcept
{
    // 0.5 - 0.5 cos (2 pi p) = sin² (pi p); sin is symmetric about p = 0.5, and on 0 … pi/2 an
    // odd polynomial to the 13th power is exact to about 6e-8.
    const double p = phase > 0.5 ? 1.0 - phase : phase;
    const double x = 3.14159265358979323846 * p;
    const double x2 = x * x;
    const double s = x * (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0
                         + x2 * (1.0 / 362880.0 + x2 * (-1.0 / 39916800.0 + x2 * (1.0 / 6227020800.0)))))));
    return (float) (s * s);
}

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
    coarseCandidate.assign ((size_t) (quarterWindow + baseDelay / 2 + 8), 0.0f);
    coarseReference.assign ((size_t) quarterWindow, 0.0f);
    plan.assign ((size_t) maxChunk, {});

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
    const int channels = std::min (numChannels, (int) delayLines.size());

    // In chunks: the per-sample tap state is planned for a chunk first, then every channel is
    // rendered from the plan in a tight loop. A chunk is far shorter than the ring's spare room,
    // so writing a whole chunk ahead never overwrites anything a read of that chunk needs.
    for (int start = 0; start < numSamples; start += maxChunk)
    {
        const int n = std::min (maxChunk, numSamples - start);
        planChunk (io, channels, start, n, ratios + start, needDry);

        for (int ch = 0; ch < channels; ++ch)
            renderChunk (delayLines[(size_t) ch].data(), io[ch] + start, dryOut[ch] + start, n);
    }
}

void PitchShifter::planChunk (float* const* io, int channels, int start, int n, const float* ratios, bool needDry)
{
    const double grainCoef = 1.0 - std::exp (-1.0 / (sampleRate * 0.05));
    const auto blendCoef = (float) (1.0 - std::exp (-1.0 / (sampleRate * 0.012)));
    const int base = baseDelay + 2;
    const float inverse = 1.0f / (float) std::max (1, channels);

    for (int i = 0; i < n; ++i)
    {
        currentGrain += (targetGrain - currentGrain) * grainCoef;
        const double g = currentGrain;

        float sum = 0.0f;
        for (int ch = 0; ch < channels; ++ch)
        {
            const float in = io[ch][start + i];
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

        // A tap's weight is 0 exactly where its phase wraps, so its jump is never heard.
        const float weightA = raisedCosine (phaseA);
        const float weightB = 1.0f - weightA;

        dryBlend += ((shifting ? 0.0f : 1.0f) - dryBlend) * blendCoef;

        auto& step = plan[(size_t) i];
        step.computeDry = needDry || dryBlend > 0.0005f;
        step.readTaps = dryBlend <= 0.9995f;  // else only the dry position is read
        step.blend = dryBlend > 0.0005f ? dryBlend : 0.0f;
        if (step.computeDry)
            step.dry = prepareRead (g * 0.5 + base, 1.0f);
        if (step.readTaps)
        {
            step.tapA = prepareRead (phaseA * g + base + offsetA, weightA);
            step.tapB = prepareRead (phaseB * g + base + offsetB, weightB);
        }

        writeIndex = (writeIndex + 1) & bufferMask;
    }
}

void PitchShifter::renderChunk (const float* line, float* out, float* dryOut, int n) const noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const auto& step = plan[(size_t) i];
        const float dry = step.computeDry ? apply (line, step.dry) : 0.0f;
        float value = dry;

        if (step.readTaps)
        {
            const float wet = apply (line, step.tapB) + apply (line, step.tapA);
            value = step.blend > 0.0f ? wet + (dry - wet) * step.blend : wet;
        }

        out[i] = value;
        dryOut[i] = dry;
    }
}

PitchShifter::Read PitchShifter::prepareRead (double delay, float gain) const noexcept
{
    // 4-point Catmull-Rom (cubic Hermite) at position writeIndex - delay, as weights on
    // x[k-1], x[k], x[k+1], x[k+2]; `gain` (the tap's crossfade weight) is folded in.
    const double position = (double) writeIndex - delay;
    Read read;
    read.k = floorToInt (position);
    const auto t = (float) (position - (double) read.k);
    const float t2 = t * t, t3 = t2 * t;
    read.w[0] = gain * (-0.5f * t3 + t2 - 0.5f * t);
    read.w[1] = gain * (1.5f * t3 - 2.5f * t2 + 1.0f);
    read.w[2] = gain * (-1.5f * t3 + 2.0f * t2 + 0.5f * t);
    read.w[3] = gain * (0.5f * t3 - 0.5f * t2);
    return read;
}

float PitchShifter::apply (const float* line, const Read& read) const noexcept
{
    // Two's-complement masking wraps negative indices.
    const int k = read.k;
    return line[(k - 1) & bufferMask] * read.w[0] + line[k & bufferMask] * read.w[1]
         + line[(k + 1) & bufferMask] * read.w[2] + line[(k + 2) & bufferMask] * read.w[3];
}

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
