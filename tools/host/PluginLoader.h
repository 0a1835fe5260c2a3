#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vexotune::host
{
// Loads the plug-in bundle at `bundle` as a DAW would: a ".lv2" bundle through JUCE's LV2
// hosting, anything else (a ".vst3" bundle) through its VST3 hosting.
// Call on the message thread. Returns nullptr and sets `error` on failure.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate,
                                                       int blockSize, juce::String& error);

// True when `plugin` was loaded through LV2 hosting.
bool isLv2 (const juce::AudioPluginInstance& plugin);

// Asks for a mono or stereo layout on both sides; false when the plug-in refuses it.
bool setChannelCount (juce::AudioPluginInstance& plugin, int numChannels);
} // namespace vexotune::host
