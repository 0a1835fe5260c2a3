#pragma once

#include <vector>

namespace test
{
std::vector<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude = 0.5f);

// Deterministic white noise in -amplitude … amplitude.
std::vector<float> makeNoise (int numSamples, float amplitude = 0.5f, unsigned seed = 1);

// Frequency from the interpolated rising zero crossings of a stretch of signal.
double measureFrequency (const float* samples, int numSamples, double sampleRate);

double centsBetween (double frequency, double reference);

float maxAbsDifference (const float* a, const float* b, int numSamples);
float peak (const float* samples, int numSamples);
} // namespace test
