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
    // The same without the smoother, for when nothing has sounded yet.
    void jumpToGrain (double samples) noexcept { targetGrain = currentGrain = samples; }

    // Shifts `io` in place by ratios[i] (2^(semitones/12)) per sample and writes the
    // delay-aligned dry signal into `dryOut`. Channels beyond the prepared ones are untouched.
    void process (float* const* io, float* const* dryOut, int numChannels, int numSamples,
                  const float* ratios, bool needDry);

    int getBaseDelay() const noexcept { return baseDelay; }
    static int baseDelayFor (double sampleRate) noexcept; // 8 ms, at least 8 samples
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

    // The crossfade weight of a tap at `phase`: 0.5 - 0.5 cos (2 pi phase), within 1e-6.
    static float raisedCosine (float phase) noexcept
    {
        // = sin² (pi p); sin is symmetric about p = 0.5, and on 0 … pi/2 its series to the
        // 11th power is exact to 6e-8. Branch-free, so that a loop of it vectorises.
        const float p = phase < 1.0f - phase ? phase : 1.0f - phase;
        const float x = 3.14159265f * p;
        const float x2 = x * x;
        const float s = x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f
                             + x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f))))));
        return s * s;
    }

private:
    static constexpr int maxChunk = 128; // samples planned at once, far less than the ring's spare room
    static constexpr int guardSamples = 3; // copies of a line's first samples past its end

    void writeInputs (float* const* io, int channels, int start, int n);
    void advanceTaps (const float* ratios, int n);
    void smoothGrain (int n);
    void smoothBlend (int n);
    void advancePhases (int firstWrite, int n);
    void advanceEachSample (const float* ratios, int firstWrite, int n);

    struct TapPhases
    {
        double a, b;
    };
    void spliceWrappedTaps (TapPhases now, TapPhases before, double g, double& spliceA, double& spliceB);
    void planReads (int firstWrite, int n, bool needDry);
    void readDry (const float* line, float* dry, int n) const noexcept;
    void renderChannel (const float* line, float* out, float* dryOut, int n, bool needDry);

    float coarseCorrelation (int offset, int candidateDelay, int referenceDelay) const;
    float fineCorrelation (int offset, int candidateDelay, int referenceDelay) const;

    std::vector<std::vector<float>> delayLines;
    std::vector<float> monoAnalysis;
    std::vector<float> quarterAnalysis;
    std::vector<float> coarseCandidate, coarseReference; // unwrapped stretches for the search
    std::vector<float> coarseSumAB, coarseSumAA;         // the search's sums, per candidate

    // The current chunk, sample by sample: the tap state, then the reads planned from it
    // (an index and four weights per read) and the reads themselves, shared by all channels.
    std::vector<double> chunkGrain, chunkIncrement, chunkPhase, chunkPhaseB, chunkOffsetA, chunkOffsetB;
    std::vector<double> chunkDelayA, chunkDelayB, chunkDryDelay;
    std::vector<float> chunkBlend, gainA, gainB;
    std::vector<int> dryIndex, tapIndexA, tapIndexB;
    std::vector<float> dryWeights, tapWeightsA, tapWeightsB;
    std::vector<float> monoScratch, wetScratch;
    enum class ChunkMode { dryOnly, wetOnly, blended };
    ChunkMode chunkMode = ChunkMode::dryOnly;
    bool chunkReadsDry = false;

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
    bool blendSettled = false; // dryBlend has stopped moving toward its current target
    bool grainSettled = false; // so had currentGrain at the start of the chunk
};
