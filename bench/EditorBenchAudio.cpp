#include "bench/EditorBenchAudio.h"

#include "bench/EditorBenchClock.h"

#include <chrono>

namespace
{
double secondsBetween (std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double> (to - from).count();
}
} // namespace

BenchPlayHead::BenchPlayHead (double rate, bool isPlaying)
    : sampleRate (rate), playing (isPlaying)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> BenchPlayHead::getPosition() const
{
    PositionInfo info;
    const double bpm = 120.0;
    const double ppq = (double) position / sampleRate * bpm / 60.0;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setIsPlaying (playing);
    info.setTimeInSamples (position);
    info.setTimeInSeconds ((double) position / sampleRate);
    info.setPpqPosition (ppq);
    info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    return info;
}

RealTimeAudio::RealTimeAudio (VexotuneProcessor& p, std::vector<float> input, bool playing)
    : processor (p), signal (std::move (input)), playHead (sampleRate, playing), buffer (2, blockSize)
{
    processor.setPlayHead (&playHead);
}

RealTimeAudio::~RealTimeAudio()
{
    stop();
    processor.setPlayHead (nullptr);
}

void RealTimeAudio::start()
{
    running.store (true);
    thread = std::thread ([this] { run(); });
}

AudioThreadFigures RealTimeAudio::stop()
{
    running.store (false);
    if (thread.joinable())
        thread.join();
    return figures;
}

void RealTimeAudio::fillBlock (juce::int64 position)
{
    if (signal.empty())
    {
        buffer.clear();
        return;
    }

    // The right channel runs 3 ms behind the left, so the channels differ.
    const auto length = (juce::int64) signal.size();
    const auto offset = (juce::int64) (sampleRate * 0.003);
    for (int i = 0; i < blockSize; ++i)
    {
        buffer.setSample (0, i, signal[(size_t) ((position + i) % length)]);
        buffer.setSample (1, i, signal[(size_t) ((position + i + length - offset) % length)]);
    }
}

void RealTimeAudio::run()
{
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double> (blockSize / sampleRate);
    const auto began = clock::now();
    bool measuring = false;
    double cpuAtStart = 0.0;

    for (juce::int64 block = 0; running.load(); ++block)
    {
        const auto due = began + std::chrono::duration_cast<clock::duration> (period * (double) block);
        std::this_thread::sleep_until (due);

        if (! measuring && measureRequested.load())
        {
            measuring = true;
            cpuAtStart = threadCpuSeconds();
        }

        const auto position = block * blockSize;
        fillBlock (position);
        playHead.advanceTo (position);

        const double cpuStartedAt = threadCpuSeconds();
        const auto startedAt = clock::now();
        processor.processBlock (buffer, midi);
        const auto finishedAt = clock::now();
        const double cpuSeconds = threadCpuSeconds() - cpuStartedAt;

        if (measuring)
        {
            const double seconds = secondsBetween (startedAt, finishedAt);
            figures.blocks += 1;
            figures.processSeconds += seconds;
            figures.processCpuSeconds += cpuSeconds;
            figures.worstBlockSeconds = juce::jmax (figures.worstBlockSeconds, seconds);
            if (secondsBetween (due, startedAt) > period.count())
                figures.lateBlocks += 1;
        }
    }

    if (measuring)
        figures.threadCpuSeconds = threadCpuSeconds() - cpuAtStart;
}
