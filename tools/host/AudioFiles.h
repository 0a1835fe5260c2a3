#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace vexotune::host
{
// Opens WAV, AIFF, FLAC or Ogg Vorbis for reading; nullptr and a reason otherwise.
std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, juce::String& error);

// A WAV writer on `file` (16 or 24 bit integer, or 32 bit float).
std::unique_ptr<juce::AudioFormatWriter> createWavWriter (const juce::File& file, int numChannels,
                                                          double sampleRate, int bitsPerSample,
                                                          juce::String& error);

// Reads a whole file (for tests and small tools).
bool readWholeFile (const juce::File& file, juce::AudioBuffer<float>& destination, double& sampleRate,
                    juce::String& error);

// Writes a whole buffer as WAV; nothing is left behind on failure.
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& source, double sampleRate,
                   int bitsPerSample, juce::String& error);
} // namespace vexotune::host
