#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Loads a host state chunk saved by --save-state (or by a host) into the plug-in.
bool applyStateFile (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error);

// Selects a factory preset by name or program number, or loads a user preset file (a path).
// `defaults` is the chunk of a fresh instance: a user file's missing parameters take those values.
bool applyPreset (juce::AudioPluginInstance& plugin, const juce::String& preset,
                  const juce::MemoryBlock& defaults, juce::String& error);

// Prints the factory presets (the plug-in's programs) and the user preset files.
void printPresets (juce::AudioPluginInstance& plugin);

// <Documents>/Vexotune/Presets, where the plug-in keeps its user preset files.
juce::File userPresetFolder();
