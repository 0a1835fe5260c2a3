#pragma once

#include <vector>

namespace test
{
// The shifter written the plain way: one sample at a time, the crossfade from std::cos, the
// Catmull-Rom read in its textbook form and every correlation summed straight through. The
// optimised PitchShifter must sound the same as this.
class PlainPitchShifter
{
public:
    void prepare (double sampleRate, int numChannels);
    void setTargetGrain (double samples);
    void process (float* const* io, float* const* dryOut, int numChannels, int numSamples,
                  const float* ratios, bool needDry);

private:
    double findSpliceOffset (double candidateDelay, double referenceDelay) const;
    float correlation (const std::vector<float>& data, int mask, int candidateStart,
                       int referenceStart, int step, int count) const;
    float read (const std::vector<float>& line, double delay) const;

    std::vector<std::vector<float>> lines;
    std::vector<float> mono, quarter;
    int mask = 0, quarterMask = 0, quarterWindow = 0, baseDelay = 0, fineWindow = 0, writeIndex = 0;
    float quarterSum = 0.0f, dryBlend = 1.0f;
    double sampleRate = 0.0, phaseA = 0.0, previousA = 0.0, previousB = 0.5;
    double offsetA = 0.0, offsetB = 0.0, targetGrain = 0.0, grain = 0.0;
    bool wasShifting = false;
};
} // namespace test
