// vexotune-bench: CPU cost of Vexotune against the pitch shifters users pick instead, on the
// same 10 s of 48 kHz audio in 512-sample blocks; and the worst single block of ours.

#include "bench/Engines.h"
#include "bench/Report.h"
#include "tools/demo/DemoSignal.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

namespace
{
constexpr int blockSize = 512;

struct BenchSettings
{
    double seconds = 10.0;
    double minTime = 0.5;
    int repetitions = 5; // interleaved in random order; each engine keeps its fastest
    int worstBlockRuns = 5;
    juce::File outputFolder;
    bool smoke = false;
};

// The test phrase as `numChannels` channels (the right one a little later, so they differ).
std::vector<std::vector<float>> makeInput (double sampleRate, int numChannels, double seconds)
{
    const auto mono = makeDemoPhrase (sampleRate, seconds + 0.01);
    std::vector<std::vector<float>> channels;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto offset = (size_t) (ch * (int) (sampleRate * 0.003));
        channels.emplace_back (mono.begin() + (long) offset, mono.begin() + (long) offset + (long) (seconds * sampleRate));
    }
    return channels;
}

// Processes the whole input once, block by block; with `blockTimes`, records each block's time.
void processAll (ShiftEngine& engine, const std::vector<std::vector<float>>& input,
                 std::vector<std::vector<float>>& work, std::vector<double>* blockTimes = nullptr)
{
    const int numChannels = (int) input.size();
    const auto total = input[0].size();
    float* pointers[2] = { work[0].data(), work[(size_t) (numChannels - 1)].data() };

    for (size_t start = 0; start + blockSize <= total; start += blockSize)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            std::copy (input[(size_t) ch].begin() + (long) start, input[(size_t) ch].begin() + (long) start + blockSize,
                       work[(size_t) ch].begin());

        const auto began = std::chrono::steady_clock::now();
        engine.process (pointers, numChannels, blockSize);
        if (blockTimes != nullptr)
            blockTimes->push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count());
        benchmark::DoNotOptimize (work[0][0]);
    }
}

// Keeps each engine's least CPU time per iteration over its repetitions for the report.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
            const auto [entry, isNew] = cpuSeconds.try_emplace (run.run_name.function_name, seconds);
            if (! isNew)
                entry->second = std::min (entry->second, seconds);
        }
        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> cpuSeconds;
};

std::vector<std::pair<std::string, EngineKind>> costEngines()
{
    return { { "Vexotune processBlock (wheel +7)", EngineKind::vexotune },
             { "Vexotune processBlock (8-step pattern, glide)", EngineKind::vexotuneSequence },
             { "PitchShifter alone (+7)", EngineKind::pitchShifter },
             { "Rubber Band R2 faster (+7)", EngineKind::rubberBandFaster },
             { "Rubber Band R3 finer (+7)", EngineKind::rubberBandFiner },
             { "SoundTouch (+7)", EngineKind::soundTouch },
             { "copy (floor)", EngineKind::copy } };
}

std::vector<CostRow> measureCosts (const BenchSettings& settings)
{
    const auto input = makeInput (48000.0, 2, settings.seconds);

    for (const auto& [label, kind] : costEngines())
    {
        benchmark::RegisterBenchmark (label.c_str(), [&input, kind = kind] (benchmark::State& state)
        {
            auto engine = makeEngine (kind);
            engine->prepare (48000.0, 2, blockSize, 7.0);
            auto work = input;
            for (auto _ : state)
                processAll (*engine, input, work);
        })->Unit (benchmark::kMillisecond)->MinTime (settings.minTime)->Repetitions (settings.repetitions);
    }

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    std::vector<CostRow> rows;
    const double ours = reporter.cpuSeconds[costEngines().front().first];
    for (const auto& [label, kind] : costEngines())
    {
        const double cpu = reporter.cpuSeconds[label];
        rows.push_back ({ label, cpu / settings.seconds, settings.seconds / cpu, cpu / ours });
    }
    return rows;
}

std::vector<WorstBlockRow> measureWorstBlocks (const BenchSettings& settings)
{
    std::vector<WorstBlockRow> rows;
    for (const double rate : { 48000.0, 96000.0 })
    {
        for (const int channels : { 1, 2 })
        {
            const auto input = makeInput (rate, channels, settings.seconds);
            for (const float grain : { 15.0f, 60.0f, 200.0f })
            {
                auto engine = makeEngine (EngineKind::vexotune);
                setEngineGrain (*engine, grain);
                engine->prepare (rate, channels, blockSize, 7.0);
                auto work = input;
                processAll (*engine, input, work); // warm up

                // The same audio from the same start, several times: a block's least time is its
                // own cost, free of whatever else the machine did meanwhile.
                std::vector<double> fastest, singleRun;
                for (int run = 0; run < settings.worstBlockRuns; ++run)
                {
                    engine->prepare (rate, channels, blockSize, 7.0);
                    std::vector<double> times;
                    times.reserve (input[0].size() / blockSize);
                    processAll (*engine, input, work, &times);
                    if (run == 0)
                        fastest = singleRun = times;
                    for (size_t b = 0; b < times.size(); ++b)
                        fastest[b] = std::min (fastest[b], times[b]);
                }

                std::sort (fastest.begin(), fastest.end());
                const double blockSeconds = blockSize / rate;
                const double worst = fastest.back();
                const double p999 = fastest[(size_t) ((double) (fastest.size() - 1) * 0.999)];
                const double singleRunWorst = *std::max_element (singleRun.begin(), singleRun.end());
                rows.push_back ({ rate, channels, grain, worst * 1000.0, worst / blockSeconds * 100.0,
                                  p999 / blockSeconds * 100.0, singleRunWorst / blockSeconds * 100.0 });
            }
        }
    }
    return rows;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // the processor's parameter tree wants a message manager

    BenchSettings settings;
    settings.outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile ("bench/results");
    // Engines take turns, so that a slow spell of a shared machine does not fall on one of them.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> benchmarkArguments { argv[0], interleave.data() };

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument == "--smoke")
        {
            settings.smoke = true;
            settings.seconds = 0.5;
            settings.minTime = 0.01;
            settings.repetitions = 1;
            settings.worstBlockRuns = 2;
        }
        else if (argument == "--out" && i + 1 < argc)
            settings.outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else
            benchmarkArguments.push_back (argv[i]);
    }

    int benchmarkArgc = (int) benchmarkArguments.size();
    benchmark::Initialize (&benchmarkArgc, benchmarkArguments.data());

    const auto costs = measureCosts (settings);
    const auto worst = measureWorstBlocks (settings);

    if (! settings.outputFolder.createDirectory())
    {
        std::fprintf (stderr, "vexotune-bench: cannot create %s\n", settings.outputFolder.getFullPathName().toRawUTF8());
        return 2;
    }
    writeBenchmarkReport (settings.outputFolder, costs, worst, settings.seconds, settings.repetitions, settings.worstBlockRuns);
    std::printf ("%s", benchmarkMarkdown (costs, worst, settings.seconds, settings.repetitions, settings.worstBlockRuns).toRawUTF8());
    return 0;
}
