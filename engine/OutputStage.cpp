// The end of every block: dry/wet mix and output gain, then the output meter and the editor's
// feeds of the output (the time-glass ring and the scope frames).

#include "engine/VexotuneProcessor.h"

#include "engine/Smoothing.h"

#include <algorithm>

float VexotuneProcessor::mixOutput (juce::AudioBuffer<float>& buffer, int numCh, int numSamples, const BlockSettings& s,
                                     bool bypassed)
{
    const float k = onePoleCoefficient (sampleRate, 0.02);
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto* const* dryChannels = dryBuffer.getArrayOfReadPointers();

    if (hasSettled (smoothedMix, s.mix, k) && hasSettled (smoothedGain, s.gain, k))
    {
        // Both smoothers have arrived: a plain loop per channel.
        const float mix = smoothedMix, gain = smoothedGain;
        for (int ch = 0; ch < numCh; ++ch)
        {
            float* out = channels[ch];
            const float* dry = dryChannels[ch];
            for (int i = 0; i < numSamples; ++i)
                out[i] = (dry[i] + (out[i] - dry[i]) * mix) * gain;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            smoothedMix += (s.mix - smoothedMix) * k;
            smoothedGain += (s.gain - smoothedGain) * k;
            for (int ch = 0; ch < numCh; ++ch)
            {
                const float dry = dryChannels[ch][i];
                channels[ch][i] = (dry + (channels[ch][i] - dry) * smoothedMix) * smoothedGain;
            }
        }
    }

    applyBypass (buffer, numCh, numSamples, bypassed);

    // The mono output, for the meter and the editor.
    float* mono = monoBuffer.data();
    const float monoScale = 1.0f / (float) juce::jmax (1, numCh);
    std::fill (mono, mono + numSamples, 0.0f);
    for (int ch = 0; ch < numCh; ++ch)
        juce::FloatVectorOperations::add (mono, channels[ch], numSamples);
    juce::FloatVectorOperations::multiply (mono, monoScale, numSamples);

    const auto range = juce::FloatVectorOperations::findMinAndMax (mono, numSamples);
    return juce::jmax (-range.getStart(), range.getEnd());
}

void VexotuneProcessor::applyBypass (juce::AudioBuffer<float>& buffer, int numCh, int numSamples, bool bypassed)
{
    const float target = bypassed ? 1.0f : 0.0f;
    if (! bypassed && bypassAmount <= 0.0f)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto* const* dryChannels = dryBuffer.getArrayOfReadPointers();
    if (bypassed && bypassAmount >= 1.0f)
    {
        // Fully bypassed: the input, delayed by the latency, at unity gain.
        for (int ch = 0; ch < numCh; ++ch)
            std::copy (dryChannels[ch], dryChannels[ch] + numSamples, channels[ch]);
        return;
    }

    // A linear fade over a few milliseconds between the effect's output and the aligned input.
    const float step = (float) (1.0 / juce::jmax (1.0, bypassFadeSeconds * sampleRate));
    for (int i = 0; i < numSamples; ++i)
    {
        bypassAmount = target > bypassAmount ? juce::jmin (target, bypassAmount + step) : juce::jmax (target, bypassAmount - step);
        for (int ch = 0; ch < numCh; ++ch)
            channels[ch][i] += (dryChannels[ch][i] - channels[ch][i]) * bypassAmount;
    }
}

void VexotuneProcessor::feedOutputToEditor (int numSamples, bool feedEditor, const RingRegions& ring)
{
    const float* mono = monoBuffer.data();

    if (feedEditor)
    {
        std::copy (mono, mono + ring.size1, outputRing.begin() + ring.start1);
        std::copy (mono + ring.size1, mono + ring.size1 + ring.size2, outputRing.begin() + ring.start2);
    }

    // A scope frame (the span of the output and the pitch) every scopeInterval samples, taken
    // at the sample where the countdown runs out; without an editor the countdown rests at 0.
    for (int i = 0; i < numSamples;)
    {
        const int end = feedEditor ? juce::jmin (numSamples, i + juce::jmax (1, scopeCountdown)) : numSamples;
        const auto range = juce::FloatVectorOperations::findMinAndMax (mono + i, end - i);
        scopeMin = juce::jmin (scopeMin, range.getStart());
        scopeMax = juce::jmax (scopeMax, range.getEnd());
        scopeCountdown = juce::jmax (0, scopeCountdown - (end - i));
        i = end;

        if (scopeCountdown <= 0 && feedEditor)
        {
            scopeCountdown = scopeInterval;
            int s1 = 0, n1 = 0, s2 = 0, n2 = 0;
            scopeFifo.prepareToWrite (1, s1, n1, s2, n2);
            if (n1 + n2 == 1)
            {
                scopeFrames[(size_t) (n1 == 1 ? s1 : s2)] = { scopeMin, scopeMax,
                                                              12.0f * std::log2 (ratioBuffer[(size_t) (end - 1)]) };
                scopeFifo.finishedWrite (1);
            }
            scopeMin = scopeMax = 0.0f;
        }
    }
}
