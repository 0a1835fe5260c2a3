#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

struct SpectrumPlot
{
    std::string engine;
    std::vector<float> db; // bins from 0 Hz to sampleRate / 2
};

// One panel per engine: level (dB) over log frequency, with the target frequency marked.
juce::Image plotSpectra (const std::vector<SpectrumPlot>& spectra, double sampleRate, double targetHz,
                         const juce::String& title);

// Grouped bars: one group per label, one bar per series.
juce::Image plotBars (const juce::StringArray& groups, const std::vector<std::string>& series,
                      const std::vector<std::vector<double>>& values, const juce::String& title,
                      const juce::String& unit);

bool writePng (const juce::Image& image, const juce::File& file);
