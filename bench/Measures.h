#pragma once

#include <vector>

// Signal measurements of the quality sheet. Signals are mono, at `sampleRate`.
namespace measure
{
// Fundamental near `expectedHz` (within ±100 cents) from a windowed FFT with interpolation.
double fundamentalHz (const float* samples, int numSamples, double sampleRate, double expectedHz);

// Energy within ±3 % of `frequency` over all other energy above 20 Hz, in dB.
double purityDb (const float* samples, int numSamples, double sampleRate, double frequency);

// std / mean of the 10 ms RMS envelope, in percent.
double warblePercent (const float* samples, int numSamples, double sampleRate);

// The lag (0 … maxLag) at which `output` best matches `input` (cross-correlation).
int bestLag (const std::vector<float>& input, const std::vector<float>& output, int maxLag);

// Magnitude spectrum in dB (Blackman-Harris window) of `numSamples` samples; bins of sampleRate / fftSize.
std::vector<float> spectrumDb (const float* samples, int numSamples, int fftSize);

double cents (double frequency, double reference);

// Clicks every `period` samples from `first`: focus of each click's energy within ±2 ms of where it
// should appear, and how many clicks came out doubled.
struct ClickFocus
{
    double focusDb = 0.0;   // energy near the expected clicks over the rest of the gaps
    int doubled = 0;        // clicks with a second peak above 30 % of the first, more than 2 ms away
    int clicks = 0;
};
ClickFocus clickFocus (const std::vector<float>& output, int first, int period, int count, int expectedDelay,
                       double sampleRate);
} // namespace measure
