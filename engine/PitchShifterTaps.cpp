#include "engine/PitchShifter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The tap state of a chunk, sample by sample: grain length, phases, splices and the dry blend.
// Only the phases are a true per-sample chain; the smoothers run in loops of their own and
// stop once settled, and whatever does not depend on the previous sample is left to loops
// the compiler vectorises.

namespace
{
// x - floor (x). Phases move by far less than one window per sample, so the loop-carried case
// is a compare; the subtraction is the same operation as x - floor (x).
double fractionalPart (double x) noexcept
{
    if (x >= 0.0 && x < 1.0)
        return x;
    return x - std::floor (x);
}

// True when a smoother's next value is its current one: it stays there from now on.
template <typename Value>
bool settled (Value current, Value next) noexcept
{
    return ! (next < current) && ! (next > current);
}

// frac (x) for x in 0 … 2, as the same subtraction.
double wrapBelowTwo (double x) noexcept
{
    return x >= 1.0 ? x - 1.0 : x;
}

// True when all n values have the same bits: an integer loop the compiler vectorises.
bool allEqual (const float* values, int n) noexcept
{
    uint32_t first = 0, differences = 0;
    std::memcpy (&first, values, sizeof (first));
    for (int i = 1; i < n; ++i)
    {
        uint32_t bits = 0;
        std::memcpy (&bits, values + i, sizeof (bits));
        differences |= bits ^ first;
    }
    return differences == 0;
}

// delay = phase × grain + base + splice offset, for a chunk.
void tapDelays (const double* phase, const double* grain, const double* offset, double base, double* delay, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        delay[i] = phase[i] * grain[i] + base + offset[i];
}

bool isShifting (float ratio) noexcept
{
    return std::abs ((double) ratio - 1.0) > 0.0008;
}
} // namespace

void PitchShifter::advanceTaps (const float* ratios, int n)
{
    const int firstWrite = writeIndex;
    smoothGrain (n);

    // A held pitch (the usual case) divides once and settles shifting with one sample.
    const double* grain = chunkGrain.data();
    const bool heldRatio = allEqual (ratios, n);
    if (grainSettled && heldRatio)
        std::fill (chunkIncrement.begin(), chunkIncrement.begin() + n, (1.0 - (double) ratios[0]) / grain[0]);
    else
        for (int i = 0; i < n; ++i)
            chunkIncrement[(size_t) i] = (1.0 - (double) ratios[i]) / grain[i];

    bool shiftingChanges = isShifting (ratios[0]) != wasShifting;
    for (int i = 1; i < n && ! heldRatio && ! shiftingChanges; ++i)
        shiftingChanges = isShifting (ratios[i]) != wasShifting;

    if (shiftingChanges)
    {
        advanceEachSample (ratios, firstWrite, n);
    }
    else
    {
        smoothBlend (n);
        advancePhases (firstWrite, n);
    }

    writeIndex = (firstWrite + n) & bufferMask;

    // The read delays, from the state above.
    const double base = baseDelay + 2;
    tapDelays (chunkPhase.data(), chunkGrain.data(), chunkOffsetA.data(), base, chunkDelayA.data(), n);
    tapDelays (chunkPhaseB.data(), chunkGrain.data(), chunkOffsetB.data(), base, chunkDelayB.data(), n);
}

void PitchShifter::smoothGrain (int n)
{
    const double grainCoef = 1.0 - std::exp (-1.0 / (sampleRate * 0.05));
    grainSettled = settled (currentGrain, currentGrain + (targetGrain - currentGrain) * grainCoef);

    for (int i = 0; i < n; ++i)
    {
        if (! grainSettled)
            currentGrain += (targetGrain - currentGrain) * grainCoef;
        chunkGrain[(size_t) i] = currentGrain;
    }
}

void PitchShifter::smoothBlend (int n)
{
    if (blendSettled)
    {
        std::fill (chunkBlend.begin(), chunkBlend.begin() + n, dryBlend);
        return;
    }

    const auto blendCoef = (float) (1.0 - std::exp (-1.0 / (sampleRate * 0.012)));
    float* blends = chunkBlend.data();
    float blend = dryBlend, previous = blend;

    // The same steps as blend += (target - blend) * coef: toward 0 that is exactly
    // blend - blend * coef, a shorter chain.
    if (wasShifting)
    {
        for (int i = 0; i < n; ++i)
        {
            previous = blend;
            blend -= blend * blendCoef;
            blends[i] = blend;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            previous = blend;
            blend += (1.0f - blend) * blendCoef;
            blends[i] = blend;
        }
    }

    dryBlend = blend;
    blendSettled = settled (previous, blend);
}

void PitchShifter::advancePhases (int firstWrite, int n)
{
    const double* increment = chunkIncrement.data();
    double* phases = chunkPhase.data();
    double* phasesB = chunkPhaseB.data();
    double* offsetsA = chunkOffsetA.data();
    double* offsetsB = chunkOffsetB.data();

    // The chain in locals: members would go through memory on every sample.
    double a = phaseA, previousA = previousPhaseA, previousB = previousPhaseB;
    double spliceA = offsetA, spliceB = offsetB;

    for (int i = 0; i < n; ++i)
    {
        // A ratio above 1 makes the phase fall: the tap delay shrinks and the pitch rises.
        a = fractionalPart (increment[i] + a);
        const double b = wrapBelowTwo (a + 0.5);

        if (std::abs (a - previousA) > 0.5 || std::abs (b - previousB) > 0.5)
        {
            writeIndex = (firstWrite + i) & bufferMask;
            spliceWrappedTaps ({ a, b }, { previousA, previousB }, chunkGrain[(size_t) i], spliceA, spliceB);
        }

        previousA = a;
        previousB = b;
        phases[i] = a;
        phasesB[i] = b;
        offsetsA[i] = spliceA;
        offsetsB[i] = spliceB;
    }

    phaseA = a;
    previousPhaseA = previousA;
    previousPhaseB = previousB;
    offsetA = spliceA;
    offsetB = spliceB;
}

void PitchShifter::spliceWrappedTaps (TapPhases now, TapPhases before, double g, double& spliceA, double& spliceB)
{
    // A tap wrapped when its phase jumped by more than half a window. Tap A goes first: tap B's
    // search compares with A's new position.
    const int base = baseDelay + 2;
    if (std::abs (now.a - before.a) > 0.5)
        spliceA = findSpliceOffset (now.a * g + base, now.b * g + base + spliceB);
    if (std::abs (now.b - before.b) > 0.5)
        spliceB = findSpliceOffset (now.b * g + base, now.a * g + base + spliceA);
}

void PitchShifter::advanceEachSample (const float* ratios, int firstWrite, int n)
{
    // Shifting starts or stops within the chunk: everything in the plain per-sample order.
    const auto blendCoef = (float) (1.0 - std::exp (-1.0 / (sampleRate * 0.012)));
    const int base = baseDelay + 2;

    for (int i = 0; i < n; ++i)
    {
        const double g = chunkGrain[(size_t) i];
        writeIndex = (firstWrite + i) & bufferMask;

        phaseA = fractionalPart (chunkIncrement[(size_t) i] + phaseA);
        const double phaseB = fractionalPart (phaseA + 0.5);
        const bool shifting = isShifting (ratios[i]);

        if (shifting && ! wasShifting)
        {
            // Shifting starts: align both taps to the dry position the listener hears now.
            const double dryDelay = g * 0.5 + base;
            offsetA = findSpliceOffset (phaseA * g + base, dryDelay);
            offsetB = findSpliceOffset (phaseB * g + base, dryDelay);
        }
        wasShifting = shifting;

        spliceWrappedTaps ({ phaseA, phaseB }, { previousPhaseA, previousPhaseB }, g, offsetA, offsetB);
        previousPhaseB = phaseB;
        previousPhaseA = phaseA;
        dryBlend += ((shifting ? 0.0f : 1.0f) - dryBlend) * blendCoef;

        chunkPhase[(size_t) i] = phaseA;
        chunkPhaseB[(size_t) i] = phaseB;
        chunkOffsetA[(size_t) i] = offsetA;
        chunkOffsetB[(size_t) i] = offsetB;
        chunkBlend[(size_t) i] = dryBlend;
    }
    blendSettled = false;
}
