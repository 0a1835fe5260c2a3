#include "engine/PitchShifter.h"

#include <cmath>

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

bool isShifting (float ratio) noexcept
{
    return std::abs ((double) ratio - 1.0) > 0.0008;
}
} // namespace

void PitchShifter::advanceTaps (const float* ratios, int n)
{
    const int firstWrite = writeIndex;
    smoothGrain (n);

    for (int i = 0; i < n; ++i)
        chunkIncrement[(size_t) i] = (1.0 - (double) ratios[i]) / chunkGrain[(size_t) i];

    bool shiftingChanges = false;
    for (int i = 0; i < n; ++i)
        shiftingChanges |= isShifting (ratios[i]) != wasShifting;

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
    for (int i = 0; i < n; ++i)
    {
        const double g = chunkGrain[(size_t) i];
        chunkDelayA[(size_t) i] = chunkPhase[(size_t) i] * g + base + chunkOffsetA[(size_t) i];
        chunkDelayB[(size_t) i] = chunkPhaseB[(size_t) i] * g + base + chunkOffsetB[(size_t) i];
    }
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
    const float target = wasShifting ? 0.0f : 1.0f;
    float previous = dryBlend;
    for (int i = 0; i < n; ++i)
    {
        previous = dryBlend;
        dryBlend += (target - dryBlend) * blendCoef;
        chunkBlend[(size_t) i] = dryBlend;
    }
    blendSettled = settled (previous, dryBlend);
}

void PitchShifter::advancePhases (int firstWrite, int n)
{
    const int base = baseDelay + 2;

    for (int i = 0; i < n; ++i)
    {
        // A ratio above 1 makes the phase fall: the tap delay shrinks and the pitch rises.
        phaseA = fractionalPart (chunkIncrement[(size_t) i] + phaseA);
        const double phaseB = fractionalPart (phaseA + 0.5);

        if (std::abs (phaseA - previousPhaseA) > 0.5 || std::abs (phaseB - previousPhaseB) > 0.5)
        {
            const double g = chunkGrain[(size_t) i];
            writeIndex = (firstWrite + i) & bufferMask;

            if (std::abs (phaseA - previousPhaseA) > 0.5)
                offsetA = findSpliceOffset (phaseA * g + base, phaseB * g + base + offsetB);
            if (std::abs (phaseB - previousPhaseB) > 0.5)
                offsetB = findSpliceOffset (phaseB * g + base, phaseA * g + base + offsetA);
        }

        previousPhaseA = phaseA;
        previousPhaseB = phaseB;
        chunkPhase[(size_t) i] = phaseA;
        chunkPhaseB[(size_t) i] = phaseB;
        chunkOffsetA[(size_t) i] = offsetA;
        chunkOffsetB[(size_t) i] = offsetB;
    }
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

        if (std::abs (phaseA - previousPhaseA) > 0.5)
            offsetA = findSpliceOffset (phaseA * g + base, phaseB * g + base + offsetB);

        if (std::abs (phaseB - previousPhaseB) > 0.5)
            offsetB = findSpliceOffset (phaseB * g + base, phaseA * g + base + offsetA);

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
