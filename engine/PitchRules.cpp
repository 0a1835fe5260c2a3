#include "engine/PitchRules.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace
{
using Scale = std::array<bool, 12>;

// Allowed pitch classes above the root, for the modes that use a scale.
const Scale& scaleOf (int mode)
{
    static const std::array<Scale, numSnapModes> scales {{
        { true, true, true, true, true, true, true, true, true, true, true, true },          // FREE (unused)
        { true, true, true, true, true, true, true, true, true, true, true, true },          // SEMI (by rounding)
        { true, false, true, false, true, true, false, true, false, true, false, true },     // MAJOR 0 2 4 5 7 9 11
        { true, false, true, true, false, true, false, true, true, false, true, false },     // MINOR 0 2 3 5 7 8 10
        { true, false, false, true, false, true, false, true, false, false, true, false },   // PENTA 0 3 5 7 10
        { true, false, false, false, false, false, false, true, false, false, false, false }, // OCT+5 0 7
        { true, false, false, false, false, false, false, false, false, false, false, false }, // OCTAVE 0
    }};
    return scales[(size_t) mode];
}

bool insideRange (float note, float low, float high)
{
    return note >= low - 0.001f && note <= high + 0.001f;
}
} // namespace

float snapPitch (float pitch, float low, float high, int mode)
{
    const float confined = pitch < low ? low : std::fmin (high, pitch);

    if (mode == snapFree)
        return confined;

    if (mode >= snapMajor && mode <= snapOctave)
    {
        const auto& scale = scaleOf (mode);
        const int first = (int) std::floor (confined) - 12;
        const int last = (int) std::ceil (confined) + 12;
        float best = confined;
        float bestDistance = -1.0f;

        // In increasing order: a later note wins only when strictly closer, so ties go lower.
        for (int note = first; note <= last; ++note)
        {
            if (! insideRange ((float) note, low, high) || ! scale[(size_t) (((note % 12) + 12) % 12)])
                continue;

            const float distance = std::abs ((float) note - confined);
            if (bestDistance < 0.0f || distance < bestDistance)
            {
                best = (float) note;
                bestDistance = distance;
            }
        }
        return best;
    }

    // SEMI, and any unknown mode: the nearest semitone, halves away from zero.
    const float rounded = std::round (confined);
    return insideRange (rounded, low, high) ? rounded : confined;
}

int effectiveSnapMode (float low, float high, int mode)
{
    if (mode == snapFree)
        return snapFree;

    int notes = 0;
    const int first = (int) std::ceil (low - 0.001f);
    const int last = (int) std::floor (high + 0.001f);

    for (int note = first; note <= last && notes < 2; ++note)
        if (juce::exactlyEqual (snapPitch ((float) note, low, high, mode), (float) note))
            ++notes;

    return notes >= 2 ? mode : snapFree;
}

float glideCurve (float t, float curve)
{
    const float u = std::fmin (1.0f, std::fmax (0.0f, t));
    const float s = u * u * (3.0f - 2.0f * u);

    if (curve < 0.0f)
    {
        const float late = u * u * u * u;
        return s - (late - s) * curve;
    }

    const float v = 1.0f - u;
    const float early = 1.0f - v * v * v * v;
    return s + (early - s) * curve;
}

float patternStepValue (int index, int numSteps, int mode)
{
    const auto i = (float) index;
    const auto n = (float) numSteps;

    switch (mode)
    {
        case patternUp:   return numSteps <= 1 ? 1.0f : i / (n - 1.0f);
        case patternDown: return numSteps <= 1 ? 0.0f : 1.0f - i / (n - 1.0f);
        case patternPing: return numSteps < 2 ? 0.5f : 1.0f - std::abs (2.0f * i / n - 1.0f);
        default:          return 0.5f; // SEQ and RAND take their values from elsewhere
    }
}
