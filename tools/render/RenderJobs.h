#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// One input file and the WAV it renders to.
struct RenderJob
{
    juce::File input;
    juce::File output;
};

// A file and its output as one job, or a folder of audio files (WAV, AIFF, FLAC, Ogg Vorbis; not
// its sub-folders) as one job each, sorted by name: each renders to the output folder under the
// same name, with the extension .wav. Nothing when the folders cannot be used, with the reason.
std::optional<std::vector<RenderJob>> listRenderJobs (const juce::File& input, const juce::File& output,
                                                      juce::String& error);
