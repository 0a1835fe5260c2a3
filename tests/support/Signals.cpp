#include "tests/support/Signals.h"

#include <algorithm>
#include <cmath>

namespace test
{
std::vector<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (2.0 * 3.14159265358979323846 * frequency * i / sampleRate);
    return out;
}

std::vector<float> makeNoise (int numSamples, float amplitude, unsigned seed)
{
    std::vector<float> out ((size_t) numSamples);
    unsigned state = seed;
    for (auto& sample : out)
    {
        state = state * 1664525u + 1013904223u;
        sample = amplitude * ((float) (state >> 8) / (float) (1u << 23) - 1.0f);
    }
    return out;
}

double measureFrequency (const float* samples, int numSamples, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = 1; i < numSamples; ++i)
    {
        const float a = samples[i - 1], b = samples[i];
        if (a < 0.0f && b >= 0.0f)
        {
            const double t = (i - 1) + (double) (-a / (b - a));
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }

    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * sampleRate / (last - first);
}

double centsBetween (double frequency, double reference)
{
    return 1200.0 * std::log2 (frequency / reference);
}

float maxAbsDifference (const float* a, const float* b, int numSamples)
{
    float worst = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

float peak (const float* samples, int numSamples)
{
    float worst = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        worst = std::max (worst, std::abs (samples[i]));
    return worst;
}
} // namespace test
