#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

struct CostRow
{
    std::string engine;
    double cpuSecondsPerAudioSecond;
    double realTimeFactor;
    double ratioToOurs; // cost relative to Vexotune's processBlock (1 = ours)
};

struct WorstBlockRow
{
    double sampleRate;
    int channels;
    float grainMs;
    double worstMs;              // each block's time is the fastest of several identical runs
    double percentOfBlock;       // the worst block's time over the block's duration
    double percentile999OfBlock; // the same for the 99.9th percentile block
    double singleRunPercent;     // the slowest block of one run, preemptions by other processes included
};

juce::String benchmarkMarkdown (const std::vector<CostRow>& costs, const std::vector<WorstBlockRow>& worst,
                                double audioSeconds, int costRepetitions, int worstBlockRuns);

// benchmark.md and benchmark.json in `folder`.
void writeBenchmarkReport (const juce::File& folder, const std::vector<CostRow>& costs,
                           const std::vector<WorstBlockRow>& worst, double audioSeconds, int costRepetitions,
                           int worstBlockRuns);

// A short description of this machine for the reports.
juce::String machineDescription();
