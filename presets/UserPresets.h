#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One line of the preset bar's list: a factory preset or a user preset file.
struct PresetEntry
{
    bool isUser = false;
    int factoryIndex = -1;
    juce::File file;
    juce::String name;
};

inline constexpr const char* userPresetExtension = ".vexotune";

// <Documents>/Vexotune/Presets (not created here).
juce::File getUserPresetFolder();

// The *.vexotune files of the folder in file-name order; empty when the folder is missing.
juce::Array<juce::File> listUserPresets();

// A typed name made safe as a file name inside the preset folder: no path separators or other
// characters that are illegal in file names, no leading "~", at most 128 characters and 224 bytes
// in UTF-8 (a file name holds 255), and no Windows device name.
juce::String legalPresetFileName (const juce::String& typed);

// The factory presets, then the user files.
std::vector<PresetEntry> buildPresetEntries();

// Opens the preset folder (created if missing) in the system's file browser.
void openUserPresetFolder();
