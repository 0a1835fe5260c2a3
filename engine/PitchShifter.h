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
    double getSampleRate() const noexcept { return sampleRate; }
    int getBufferSize() const noexcept { return bufferSize; }
    int getQuarterWindow() const noexcept { return quarterWindow; }
    int getFineWindow() const noexcept { return fineWindow; }

    // Splice offsets of the two taps, in whole samples.
    double getOffsetA() const noexcept { return offsetA; }
    double getOffsetB() const noexcept { return offsetB; }

    // Whole-sample offset within ±baseDelay at which the stretch before candidateDelay best
    // matches the stretch before referenceDelay. Public for testing.
    double findSpliceOffset (double candidateDelay, double referenceDelay);


    // The crossfade weight of a tap at `phase`: 0.5 - 0.5 cos (2 pi phase), within 1e-7.
    static float raisedCosine (double phase) noexcept;

private:
    // A Catmull-Rom read at a fractional delay, as four weights on line[k - 1 … k + 2]; the
    // position and weights are worked out once and applied to every channel.
    struct Read
    {
        int k = 0;
        float w[4] {};
    };

    // What one sample of a chunk reads: the dry position and the two weighted taps.
    struct PlannedSample
    {
        Read dry, tapA, tapB;
        float blend = 0.0f;      // share of the dry signal mixed over the taps (0: none)
        bool computeDry = true;
        bool readTaps = false;
    };

    static constexpr int maxChunk = 128;

    void planChunk (float* const* io, int channels, int start, int n, const float* ratios, bool needDry);
    void renderChunk (const float* line, float* out, float* dryOut, int n) const noexcept;
    Read prepareRead (double delay, float gain) const noexcept;
    float apply (const float* line, const Read& read) const noexcept;

    float coarseCorrelation (int offset, int candidateDelay, int referenceDelay) const;
    float fineCorrelation (int offset, int candidateDelay, int referenceDelay) const;

    std::vector<std::vector<float>> delayLines;
    std::vector<float> monoAnalysis;
    std::vector<float> quarterAnalysis;
    std::vector<float> coarseCandidate, coarseReference; // unwrapped stretches for the search
    std::vector<PlannedSample> plan;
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
