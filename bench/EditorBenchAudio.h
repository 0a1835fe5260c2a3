#pragma once

#include "engine/VexotuneProcessor.h"

#include <atomic>
#include <thread>
#include <vector>

// A host's transport: 120 BPM in 4/4, playing from the start or stopped at the start. The audio
// thread moves it before each block; the processor reads it on that same thread.
class BenchPlayHead : public juce::AudioPlayHead
{
public:
    BenchPlayHead (double sampleRate, bool playing);

    void advanceTo (juce::int64 samplePosition) noexcept { position = samplePosition; }
    juce::Optional<PositionInfo> getPosition() const override;

private:
    double sampleRate;
    bool playing;
    juce::int64 position = 0;
};

// The audio thread's figures for the measured part of a scene.
struct AudioThreadFigures
{
    juce::int64 blocks = 0;
    double processSeconds = 0.0;    // inside processBlock, steady clock
    double processCpuSeconds = 0.0; // the same, the audio thread's CPU time
    double worstBlockSeconds = 0.0;
    double threadCpuSeconds = 0.0; // the whole audio thread, from its own CPU clock
    juce::int64 lateBlocks = 0;    // blocks that started more than one block period late
};

// Calls processBlock in real time like a host: 512-sample stereo blocks, each started when its
// samples are due (the thread sleeps in between), looping `signal` (silence when empty).
class RealTimeAudio
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    RealTimeAudio (VexotuneProcessor&, std::vector<float> signal, bool playing);
    ~RealTimeAudio();

    void start();
    // From the next block on, the figures count.
    void beginMeasuring() noexcept { measureRequested.store (true); }
    AudioThreadFigures stop();

private:
    void run();
    void fillBlock (juce::int64 position);

    VexotuneProcessor& processor;
    std::vector<float> signal;
    BenchPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::atomic<bool> running { false };
    std::atomic<bool> measureRequested { false };
    AudioThreadFigures figures;
    std::thread thread;
};
