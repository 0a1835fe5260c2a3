#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The renderer's transport: a fixed tempo, optionally playing from the start of the file
// (ppq 0), advanced by the renderer after every block.
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double bpm, bool playing, double sampleRate);

    juce::Optional<PositionInfo> getPosition() const override;
    void advance (int numSamples) { samplePosition += numSamples; }

private:
    double bpm;
    bool playing;
    double sampleRate;
    int64_t samplePosition = 0;
};
