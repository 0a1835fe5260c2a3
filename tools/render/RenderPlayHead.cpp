#include "tools/render/RenderPlayHead.h"

RenderPlayHead::RenderPlayHead (double tempo, bool isPlaying, double rate)
    : bpm (tempo), playing (isPlaying), sampleRate (rate)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    PositionInfo info;
    const double seconds = (double) samplePosition / sampleRate;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setIsPlaying (playing);
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (seconds * bpm / 60.0);
    info.setPpqPositionOfLastBarStart (std::floor (seconds * bpm / 60.0 / 4.0) * 4.0);
    return info;
}
