#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexotune::host
{
// The plug-in's own state chunk, as a VST3 host stores it (the component state).
juce::MemoryBlock readPluginChunk (juce::AudioPluginInstance& plugin);

// Hands a component state back to the plug-in, as a VST3 host restores a project.
void writePluginChunk (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk);

// The XML inside a Vexotune chunk ("VC2!" + length + XML), or nullptr.
std::unique_ptr<juce::XmlElement> chunkXml (const juce::MemoryBlock& chunk);
} // namespace vexotune::host
