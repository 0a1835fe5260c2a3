#pragma once

#include <vector>

// Time-domain pitch shifter: every channel is written into a circular delay line and read
// back by two taps whose delays sweep through one grain window, half a window apart, with
// raised-cosine crossfades. When a tap wraps, its new read position is moved by up to ±8 ms to
// where the signal best correlates with what the other tap plays. The dry signal, delayed by
// exactly the nominal latency (half a grain + 8 ms + 2 samples), is handed back for mixing.
//
// Depends on nothing but the standard library, so it can be tested and benchmarked alone.
class PitchShifter
{
public:
    // Sizes and clears everything; allocates.
    void prepare (double sampleRate, int numChannels);

    // Clears the buffers and the tap state.
    void reset();

    // Grain window length in samples; the used length follows it with a 50 ms smoother.
    void setTargetGrain (double samples);

    // Shifts `io` in place by ratios[i] (2^(semitones/12)) per sample and writes the
    // delay-aligned dry signal into `dryOut`. Channels beyond the prepared ones are untouched.
    void process (float* const* io, float* const* dryOut, int numChannels, int numSamples,
                  const float* ratios, bool needDry);

    int getBaseDelay() const noexcept { return baseDelay; }
    double getGrainLength() const noexcept { return currentGrain; }
    double getTargetGrain() const noexcept { return targetGrain; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumPreparedChannels() const noexcept { return (int) delayLines.size(); }
    int getBufferSize() const noexcept { return bufferSize; }
    int getQuarterWindow() const noexcept { return quarterWindow; }
    int getFineWindow() const noexcept { return fineWindow; }

    // Splice offsets of the two taps, in whole samples.
    double getOffsetA() const noexcept { return offsetA; }
    double getOffsetB() const noexcept { return offsetB; }

    // Whole-sample offset within ±baseDelay at which the stretch before candidateDelay best
    // matches the stretch before referenceDelay. Public for testing.
    double findSpliceOffset (double candidateDelay, double referenceDelay) const;

private:
    float coarseCorrelation (int offset, int candidateDelay, int referenceDelay) const;
    float fineCorrelation (int offset, int candidateDelay, int referenceDelay) const;
    float catmullRomRead (const std::vector<float>& line, double delay) const;

    std::vector<std::vector<float>> delayLines;
    std::vector<float> monoAnalysis;
    std::vector<float> quarterAnalysis;
    int quarterMask = 0;
    int quarterWindow = 96;
    float quarterAccumulator = 0.0f;
    double sampleRate = 44100.0;
    int bufferSize = 0;
    int bufferMask = 0;
    int writeIndex = 0;
    int baseDelay = 384;
    int fineWindow = 384;
    double phaseA = 0.0;
    double previousPhaseA = 0.0;
    double previousPhaseB = 0.5;
    double offsetA = 0.0, offsetB = 0.0;
    bool wasShifting = false;
    double targetGrain = 0.0;
    double currentGrain = 0.0;
    float dryBlend = 1.0f;
};
