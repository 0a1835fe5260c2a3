#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexotune::host
{
// The plug-in's own state chunk, as a VST3 host stores it (the component state), or as an LV2
// host stores it (the plug-in's state string inside the host's Turtle state).
juce::MemoryBlock readPluginChunk (juce::AudioPluginInstance& plugin);

// Hands a chunk back to the plug-in, as a host restores a project.
void writePluginChunk (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk);

// The XML inside a Vexotune chunk ("VC2!" + length + XML), or nullptr.
std::unique_ptr<juce::XmlElement> chunkXml (const juce::MemoryBlock& chunk);
} // namespace vexotune::host
