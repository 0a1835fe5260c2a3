/*
 * Turns finished benchmark measurements into a Markdown page and a JSON file. writeBenchmarkReport
 * is the step that touches the disk; it gets its page from benchmarkMarkdown, which only builds a
 * string and so can be used without a folder. Both outputs take the same rows in the order given
 * and end up naming the machine, because timings mean little without it. Nothing is measured or
 * recomputed here beyond scaling and rounding for display.
 */
#include "bench/Report.h"

// JUCE counts logical cores, so a processor with two threads per core shows twice its physical
// number.
juce::String machineDescription()
{
    return juce::SystemStats::getCpuModel() + ", " + juce::String (juce::SystemStats::getNumCpus()) + " cores, "
         + juce::SystemStats::getOperatingSystemName();
}

// The sample rate, channel count, block size and wheel position in the headings are fixed text.
// Only the duration and the two run counts come from the arguments, so a change to the benchmark's
// setup has to be made here too.
juce::String benchmarkMarkdown (const std::vector<CostRow>& costs, const std::vector<WorstBlockRow>& worst,
                                double audioSeconds, int costRepetitions, int worstBlockRuns)
{
    juce::String md;
    md << "### CPU cost (" << juce::String (audioSeconds, 1) << " s of 48 kHz stereo, 512-sample blocks)\n\n"
       << "| engine | CPU ms per s of audio | real-time factor | cost vs Vexotune |\n|---|---:|---:|---:|\n";
    // Seconds per second become milliseconds: 0.002 prints as 2.000, and its real-time factor of
    // 500 as "500x". An empty list leaves just the table's header.
    for (const auto& row : costs)
        md << "| " << row.engine << " | " << juce::String (row.cpuSecondsPerAudioSecond * 1000.0, 3) << " | "
           << juce::roundToInt (row.realTimeFactor) << "x | " << juce::String (row.ratioToOurs, 2) << "x |\n";

    md << "\nEach engine's CPU time is the least of " << costRepetitions << " repetitions taken in random turns "
       << "with the others, in one run of the benchmark.\n";

    md << "\n### Worst single 512-sample block of Vexotune (wheel +7)\n\n"
       << "| rate | channels | grain | worst block | share of the block's duration | 99.9th percentile share | slowest block of one run |\n"
       << "|---|---:|---:|---:|---:|---:|---:|\n";
    // The percentages arrive already scaled and are only rounded, unlike the CPU seconds above.
    for (const auto& row : worst)
        md << "| " << juce::String (row.sampleRate / 1000.0, 0) << " kHz | " << row.channels << " | "
           << juce::String (row.grainMs, 0) << " ms | " << juce::String (row.worstMs, 3) << " ms | "
           << juce::String (row.percentOfBlock, 2) << " % | " << juce::String (row.percentile999OfBlock, 2) << " % | "
           << juce::String (row.singleRunPercent, 2) << " % |\n";

    md << "\nA block's time is the fastest of " << worstBlockRuns << " identical runs, so that it is the block's own "
       << "cost; the last column is the slowest block of a single run, which also holds whatever time other "
       << "processes took the core away.\n";

    md << "\nMachine: " << machineDescription() << ".\n";
    return md;
}

// Replaces both files on each call, so the folder holds the latest run only.
void writeBenchmarkReport (const juce::File& folder, const std::vector<CostRow>& costs,
                           const std::vector<WorstBlockRow>& worst, double audioSeconds, int costRepetitions,
                           int worstBlockRuns)
{
    folder.getChildFile ("benchmark.md").replaceWithText (benchmarkMarkdown (costs, worst, audioSeconds, costRepetitions, worstBlockRuns));

    juce::Array<juce::var> costList, worstList;
    for (const auto& row : costs)
    {
        // Handed over to the reference-counting `var` at the end of the loop, which frees it with
        // the last reference.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("engine", juce::String (row.engine));
        entry->setProperty ("cpuSecondsPerAudioSecond", row.cpuSecondsPerAudioSecond);
        entry->setProperty ("realTimeFactor", row.realTimeFactor);
        entry->setProperty ("ratioToOurs", row.ratioToOurs);
        costList.add (juce::var (entry));
    }
    for (const auto& row : worst)
    {
        // The values keep their full precision here, so use this file to compare runs. Note that
        // `worstMs` is stored under the key "worstBlockMs".
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("sampleRate", row.sampleRate);
        entry->setProperty ("channels", row.channels);
        entry->setProperty ("grainMs", row.grainMs);
        entry->setProperty ("worstBlockMs", row.worstMs);
        entry->setProperty ("percentOfBlock", row.percentOfBlock);
        entry->setProperty ("percentile999OfBlock", row.percentile999OfBlock);
        entry->setProperty ("singleRunPercent", row.singleRunPercent);
        worstList.add (juce::var (entry));
    }

    // The run's settings stand beside the two lists, so that the numbers can be read without the
    // Markdown page.
    auto* root = new juce::DynamicObject();
    root->setProperty ("machine", machineDescription());
    root->setProperty ("audioSeconds", audioSeconds);
    root->setProperty ("costRepetitions", costRepetitions);
    root->setProperty ("worstBlockRuns", worstBlockRuns);
    root->setProperty ("cost", costList);
    root->setProperty ("worstBlock", worstList);
    folder.getChildFile ("benchmark.json").replaceWithText (juce::JSON::toString (juce::var (root)));
}
