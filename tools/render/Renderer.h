#pragma once

#include "tools/render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

struct RenderSummary
{
    double audioSeconds = 0.0;
    int latencySamples = 0;
    double realTimeFactor = 0.0;
};

// Streams `reader` through a prepared plug-in in blocks of options.blockSize and writes the
// result as WAV to options.output. With latency compensation the first `latency` output samples
// (the plug-in's reported latency) are dropped and the input is padded with as many zeros, so
// output and input line up. The output appears only when complete; on failure nothing is left
// behind.
bool renderFile (juce::AudioFormatReader& reader, juce::AudioPluginInstance& plugin, const RenderOptions& options,
                 int latency, RenderSummary& summary, juce::String& error);
