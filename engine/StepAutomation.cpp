// The step automation: wheel plus the current step between the limits, scaled by intensity,
// snapped and glided, becomes one pitch ratio per sample.

#include "engine/VexotuneProcessor.h"

#include "engine/PitchRules.h"
#include "engine/Smoothing.h"

#include <cmath>

namespace
{
// floor() without a library call: the clock is read on every sample.
int64_t floorToInt64 (double value)
{
    const auto truncated = (int64_t) value;
    return truncated - (int64_t) ((double) truncated > value);
}

int wrapStep (int64_t counter, int numSteps)
{
    return (int) (((counter % numSteps) + numSteps) % numSteps);
}

// Whole pattern passes: rounded towards minus infinity.
int patternPasses (int64_t counter, int numSteps)
{
    const auto passes = counter >= 0 ? counter / numSteps : -((-counter + numSteps - 1) / numSteps);
    return (int) passes;
}

} // namespace

VexotuneProcessor::BlockSettings VexotuneProcessor::readBlockSettings (float bpm, double rate) const
{
    BlockSettings s;
    const float lowLimit = lowLimitValue->load(), highLimit = highLimitValue->load();
    s.low = juce::jmin (lowLimit, highLimit);
    s.high = juce::jmax (lowLimit, highLimit);
    s.automationOn = autoValue->load() > 0.5f;
    s.mode = juce::jlimit (0, numPatternModes - 1, (int) modeValue->load());
    s.numSteps = juce::jlimit (1, numStepParameters, (int) std::round (stepsValue->load()));
    s.synced = syncValue->load() > 0.5f;
    s.beats = divisionBeats ((int) divisionValue->load());

    const double seconds = s.synced ? 60.0 / bpm * s.beats : rateMsValue->load() * 0.001;
    s.samplesPerStep = juce::jmax (16.0, seconds * rate);

    s.intensity = juce::jlimit (0.0f, 1.0f, intensityValue->load() * 0.01f);
    s.scaledLow = s.intensity * s.low;
    s.scaledHigh = s.intensity * s.high;
    s.glideSamples = glideSyncValue->load() > 0.5f ? glidePctValue->load() * 0.01 * s.samplesPerStep
                                                   : glideValueParameter->load() * 0.001 * rate;
    s.curve = juce::jlimit (-1.0f, 1.0f, glideCurveValue->load() * 0.01f);
    s.jumpThreshold = juce::jlimit (0.002f, 0.1f, (s.scaledHigh - s.scaledLow) * 0.02f);
    s.snapMode = effectiveSnapMode (s.scaledLow, s.scaledHigh,
                                    juce::jlimit (0, numSnapModes - 1, (int) snapValue->load()));
    s.wheel = wheelValue->load();
    s.wheelCoef = onePoleCoefficient (rate, 0.012);

    s.mix = mixValue->load() / 100.0f;
    s.gain = juce::Decibels::decibelsToGain (outputValue->load());
    s.grainSamples = grainSamplesFor (rate, grainValue->load());
    return s;
}

void VexotuneProcessor::syncStepClock (const BlockSettings& s, bool playing, std::optional<double> ppq)
{
    if (s.synced && playing && ppq.has_value())
        stepClock = *ppq / s.beats; // locked to the host's grid, every block
    else if (playing && ! wasPlaying)
        stepClock = 0.0;            // the transport just started and gives no position
    // otherwise the clock runs freely at its own rate

    wasPlaying = playing;
}

float VexotuneProcessor::stepValue (int index, int numSteps, int mode) const
{
    if (mode == patternSeq)
        return stepValues[(size_t) index]->load();
    if (mode == patternRand)
        return randomStepValues[(size_t) index];
    return patternStepValue (index, numSteps, mode);
}

float VexotuneProcessor::stepDisplayValue (int index) const
{
    const int numSteps = juce::jlimit (1, numStepParameters, (int) std::round (stepsValue->load()));
    const int mode = juce::jlimit (0, numPatternModes - 1, (int) modeValue->load());
    const int clamped = juce::jlimit (0, numStepParameters - 1, index);

    if (mode == patternRand)
        return randomSteps[(size_t) clamped].load();
    return stepValue (clamped, numSteps, mode);
}

void VexotuneProcessor::renderPitchTargets (const BlockSettings& s, int numSamples)
{
    const int n = s.numSteps;
    const double clockIncrement = 1.0 / s.samplesPerStep;
    int stepIndex = wrapStep (floorToInt64 (stepClock), n);
    float currentStepValue = stepValue (stepIndex, n, s.mode);
    float target = 0.0f, previousX = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto counter = floorToInt64 (stepClock);
        if (counter != lastStepCounter)
        {
            lastStepCounter = counter;
            stepIndex = wrapStep (counter, n);

            if (s.mode == patternRand)
            {
                const float drawn = patternRandom.nextFloat();
                randomStepValues[(size_t) stepIndex] = drawn;
                randomSteps[(size_t) stepIndex].store (drawn);
            }
            currentStepValue = stepValue (stepIndex, n, s.mode);
        }

        smoothedWheel += (s.wheel - smoothedWheel) * s.wheelCoef;

        float x = smoothedWheel;
        if (s.automationOn)
            x += s.low + currentStepValue * (s.high - s.low); // the unscaled limits
        x *= s.intensity;

        // The snap searches up to 25 notes: only when its input moved.
        if (i == 0 || ! juce::exactlyEqual (x, previousX))
            target = snapPitch (x, s.scaledLow, s.scaledHigh, s.snapMode);
        previousX = x;

        if (std::abs (target - glideTarget) > s.jumpThreshold)
        {
            glideStart = glideValue;
            glideTarget = target;
            glidePosition = 0.0;
            glideLength = s.glideSamples;
        }
        else if (! juce::exactlyEqual (target, glideTarget))
        {
            // A small move shifts the running segment: it keeps its position and shape.
            const float d = target - glideTarget;
            glideStart += d;
            glideTarget += d;
        }

        if (glidePosition >= glideLength)
        {
            glideValue = glideTarget;
        }
        else
        {
            const auto progress = glideCurve ((float) (glidePosition / glideLength), s.curve);
            glideValue = glideStart + progress * (glideTarget - glideStart);
            glidePosition += 1.0;
        }

        // exp2 only when the pitch moved: a held note costs nothing.
        if (! juce::exactlyEqual (glideValue, lastRatioPitch))
        {
            lastRatioPitch = glideValue;
            currentRatio = std::exp2 (glideValue * (1.0f / 12.0f));
        }

        ratioBuffer[(size_t) i] = currentRatio;
        stepClock += clockIncrement;

        // A held pitch (wheel arrived, glide over, ratio up to date): until the next step only
        // the clock moves, and every sample gets the same ratio.
        if (hasSettled (smoothedWheel, s.wheel, s.wheelCoef) && glidePosition >= glideLength
            && juce::exactlyEqual (target, glideTarget) && juce::exactlyEqual (glideValue, lastRatioPitch))
        {
            while (i + 1 < numSamples && floorToInt64 (stepClock) == lastStepCounter)
            {
                ratioBuffer[(size_t) ++i] = currentRatio;
                stepClock += clockIncrement;
            }
        }
    }

    lastTarget = target;
}

void VexotuneProcessor::publishRestingFeeds()
{
    // The message thread: the rate as the audio thread last prepared it, not its own copy.
    const double rate = preparedRate.load();
    const float bpm = hostBpm.load();
    const auto s = readBlockSettings (bpm > 0.0f ? bpm : 120.0f, rate);
    const int step = wrapStep (currentStep.load(), s.numSteps);

    float x = s.wheel;
    if (s.automationOn)
        x += s.low + stepDisplayValue (step) * (s.high - s.low);
    const float pitch = snapPitch (x * s.intensity, s.scaledLow, s.scaledHigh, s.snapMode);

    currentPitch.store (pitch);
    targetPitch.store (pitch);
    currentStep.store (step);
    stepCount.store (s.numSteps);
    stepLengthMs.store ((float) (s.samplesPerStep / rate * 1000.0));
    intensityScale.store (s.intensity);
}

void VexotuneProcessor::publishBlockFeeds (const BlockSettings& s, bool playing, float bpm)
{
    const auto counter = floorToInt64 (stepClock);
    currentPitch.store (glideValue);
    targetPitch.store (lastTarget);
    currentStep.store (wrapStep (counter, s.numSteps));
    stepCount.store (s.numSteps);
    patternCycle.store (patternPasses (counter, s.numSteps));
    stepPhase.store ((float) (stepClock - std::floor (stepClock)));
    stepLengthMs.store ((float) (s.samplesPerStep / sampleRate * 1000.0));
    hostPlaying.store (playing);
    hostBpm.store (bpm);
    intensityScale.store (s.intensity);
    blockCounter.fetch_add (1);
}
