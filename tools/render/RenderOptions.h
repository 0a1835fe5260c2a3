#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

struct RenderOptions
{
    juce::File input;
    juce::File output;
    juce::File plugin;
    std::vector<std::pair<juce::String, juce::String>> settings; // --set ID=VALUE, in order
    int blockSize = 512;
    int bitsPerSample = 32;
    std::optional<double> bpm;     // the host tempo; none: the plug-in sees no play head
    bool play = false;             // transport playing from ppq 0
    bool compensateLatency = true;
    juce::String preset;           // factory name or number, or a user preset file
    juce::File stateFile;          // a host state chunk to start from
    juce::File saveStateFile;      // where to save the state used for the render
    bool listParameters = false;
    bool listPresets = false;
    bool quiet = false;            // nothing but errors: no progress bar, no summary
    bool showHelp = false;
    bool showVersion = false;
};

// Parses the command line (without the program name). On failure returns nothing and says why.
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& arguments, juce::String& error);

juce::String renderUsage();

// Where the plug-in bundle is looked for when --plugin is not given, in order: beside the program
// (an unpacked archive), the build's own (a developer's build), then the folders the VST3 format
// names for one user and for all users.
std::vector<juce::File> pluginBundleCandidates();

// The first of those that exists; the last (the all-users folder) when none does.
juce::File defaultPluginBundle();
