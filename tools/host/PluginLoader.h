#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vexotune::host
{
// Loads the VST3 bundle at `bundle` through JUCE's VST3 hosting, as a DAW would.
// Call on the message thread. Returns nullptr and sets `error` on failure.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate,
                                                       int blockSize, juce::String& error);

// Asks for a mono or stereo layout on both sides; false when the plug-in refuses it.
bool setChannelCount (juce::AudioPluginInstance& plugin, int numChannels);
} // namespace vexotune::host
