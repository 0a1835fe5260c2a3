#include "engine/VexotuneProcessor.h"

#include <cmath>

// Turns the parameters into one pitch ratio per sample: for now the smoothed wheel alone.
void VexotuneProcessor::renderPitchTargets (const BlockSettings& settings, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        smoothedWheel += (settings.wheel - smoothedWheel) * settings.wheelCoef;
        glideValue = smoothedWheel;

        // exp2 only when the pitch moved: a held note costs nothing.
        if (! juce::exactlyEqual (glideValue, lastRatioPitch))
        {
            lastRatioPitch = glideValue;
            currentRatio = std::exp2 (glideValue * (1.0f / 12.0f));
        }

        ratioBuffer[(size_t) i] = currentRatio;
    }

    targetPitch.store (settings.wheel);
}
