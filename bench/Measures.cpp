/*
 * Turns recorded samples into figures for pitch, purity, steadiness of level, delay, spectrum
 * shape and the smearing of clicks. The spectral measures share powerSpectrum, which windows the
 * samples and squares the FFT magnitudes; bestLag runs its own FFTs, and the level and click
 * measures work on the samples directly. Nothing is kept between calls. Small constants added
 * inside the decibel formulas keep silence from giving an infinite result.
 */
#include "bench/Measures.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace measure
{
namespace
{
// Smallest order whose power of two is at least n: 1000 and 1024 both give 10, 1025 gives 11, and
// 1 or less gives 0.
int ceilPowerOfTwoOrder (int n)
{
    int order = 0;
    while ((1 << order) < n)
        ++order;
    return order;
}

// Power spectrum (|X|^2) of a Blackman-Harris windowed stretch, zero-padded to 2^order.
std::vector<float> powerSpectrum (const float* samples, int numSamples, int order)
{
    const int size = 1 << order;
    // JUCE's frequency-only transform works in place and needs twice the FFT size as room,
    // although only the first half of the spectrum is read afterwards.
    std::vector<float> data ((size_t) size * 2, 0.0f);
    std::copy (samples, samples + std::min (numSamples, size), data.begin());

    // The window spans only the copied samples, not the zeros after them; spread over the full
    // size it would not fall to its edge value where the signal stops.
    juce::dsp::WindowingFunction<float> window ((size_t) std::min (numSamples, size),
                                                juce::dsp::WindowingFunction<float>::blackmanHarris, false);
    window.multiplyWithWindowingTable (data.data(), (size_t) std::min (numSamples, size));

    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    std::vector<float> power ((size_t) size / 2 + 1);
    for (size_t i = 0; i < power.size(); ++i)
        power[i] = data[i] * data[i];
    return power;
}
} // namespace

double cents (double frequency, double reference)
{
    return 1200.0 * std::log2 (frequency / reference);
}

double fundamentalHz (const float* samples, int numSamples, double sampleRate, double expectedHz)
{
    const int order = std::max (16, ceilPowerOfTwoOrder (numSamples) + 2); // zero-padded 4x or more
    const auto power = powerSpectrum (samples, numSamples, order);
    const double binHz = sampleRate / (1 << order);

    // The search covers one semitone either way, so 440 Hz is looked for between about 415.3 and
    // 466.2 Hz. The interpolation below reads both neighbours of the peak, so lowBin must be at
    // least 1 and highBin stops one short of the last bin.
    const auto lowBin = (size_t) std::floor (expectedHz * std::exp2 (-100.0 / 1200.0) / binHz);
    const auto highBin = std::min (power.size() - 2, (size_t) std::ceil (expectedHz * std::exp2 (100.0 / 1200.0) / binHz));
    size_t peak = lowBin;
    for (size_t i = lowBin; i <= highBin; ++i)
        if (power[i] > power[peak])
            peak = i;

    // Parabolic interpolation on the log magnitude around the peak.
    const double a = std::log (power[peak - 1] + 1e-30), b = std::log (power[peak] + 1e-30), c = std::log (power[peak + 1] + 1e-30);
    const double denominator = a - 2.0 * b + c;
    // Shift of the true peak in bins. Logs of 1, 3 and 2 give 0.5 * (1 - 2) / -3, about 0.17 of a
    // bin towards the louder neighbour. A flat top would divide by nearly zero, so it gives no
    // shift.
    const double offset = std::abs (denominator) > 1e-12 ? 0.5 * (a - c) / denominator : 0.0;
    return ((double) peak + offset) * binHz;
}

double purityDb (const float* samples, int numSamples, double sampleRate, double frequency)
{
    const int order = ceilPowerOfTwoOrder (numSamples);
    // The order is capped at 18, so only the first 262144 samples of a longer recording are
    // analysed.
    const auto power = powerSpectrum (samples, numSamples, std::min (order, 18));
    const double binHz = sampleRate / (1 << std::min (order, 18));

    // Energy within 3 percent of the frequency counts as near, for 1000 Hz from 970 to 1030. All
    // else from 20 Hz up is the rest, and lower bins, DC among them, are ignored.
    double near = 0.0, rest = 0.0;
    for (size_t i = 0; i < power.size(); ++i)
    {
        const double hz = (double) i * binHz;
        if (hz < 20.0)
            continue;
        (std::abs (hz - frequency) <= frequency * 0.03 ? near : rest) += power[i];
    }
    return 10.0 * std::log10 ((near + 1e-30) / (rest + 1e-30));
}

double warblePercent (const float* samples, int numSamples, double sampleRate)
{
    // The level is taken in windows of 10 ms, 480 samples at 48 kHz; an incomplete window at the
    // end is dropped.
    const int window = (int) (sampleRate * 0.01);
    std::vector<double> envelope;
    for (int start = 0; start + window <= numSamples; start += window)
    {
        double sum = 0.0;
        for (int i = 0; i < window; ++i)
            sum += (double) samples[start + i] * samples[start + i];
        envelope.push_back (std::sqrt (sum / window));
    }
    if (envelope.empty())
        return 0.0;

    const double mean = std::accumulate (envelope.begin(), envelope.end(), 0.0) / (double) envelope.size();
    double variance = 0.0;
    for (const double e : envelope)
        variance += (e - mean) * (e - mean);
    variance /= (double) envelope.size();
    // The spread is relative to the mean, so overall gain does not matter: levels of 0.9 and 1.1
    // give 10 percent. Silence gives 0.
    return mean > 0.0 ? std::sqrt (variance) / mean * 100.0 : 0.0;
}

int bestLag (const std::vector<float>& input, const std::vector<float>& output, int maxLag)
{
    // Cross-correlation through the FFT: corr[lag] = sum input[i] * output[i + lag].
    const auto length = std::min (input.size(), output.size());
    // The FFT correlation is circular. Padding by maxLag + 1 keeps the end of one signal from
    // wrapping round onto the start of the other at the lags searched.
    const int order = ceilPowerOfTwoOrder ((int) length + maxLag + 1);
    const size_t size = (size_t) 1 << order;
    juce::dsp::FFT fft (order);

    std::vector<std::complex<float>> a (size), b (size), spectrumA (size), spectrumB (size), product (size), result (size);
    for (size_t i = 0; i < length; ++i)
    {
        a[i] = input[i];
        b[i] = output[i];
    }
    fft.perform (a.data(), spectrumA.data(), false);
    fft.perform (b.data(), spectrumB.data(), false);
    for (size_t i = 0; i < size; ++i)
        product[i] = std::conj (spectrumA[i]) * spectrumB[i];
    fft.perform (product.data(), result.data(), true);

    int best = 0;
    // Only delays of 0 or more are considered, and on a tie the smaller lag wins.
    for (int lag = 0; lag <= maxLag; ++lag)
        if (result[(size_t) lag].real() > result[(size_t) best].real())
            best = lag;
    return best;
}

std::vector<float> spectrumDb (const float* samples, int numSamples, int fftSize)
{
    // fftSize is rounded up to a power of two, and samples beyond that are not used. Levels are
    // relative to the strongest bin, which reads 0 dB; a hundredth of its power reads -20.
    const auto power = powerSpectrum (samples, numSamples, ceilPowerOfTwoOrder (fftSize));
    const float peak = *std::max_element (power.begin(), power.end());
    std::vector<float> db (power.size());
    for (size_t i = 0; i < power.size(); ++i)
        db[i] = 10.0f * std::log10 ((power[i] + 1e-30f) / (peak + 1e-30f));
    return db;
}

ClickFocus clickFocus (const std::vector<float>& output, int first, int period, int count, int expectedDelay,
                       double sampleRate)
{
    ClickFocus focus;
    const int halfWidth = (int) (sampleRate * 0.002);
    double nearTotal = 0.0, restTotal = 0.0;

    for (int k = 0; k < count; ++k)
    {
        // Each click gets a window one period long, centred on where it should arrive. With first
        // 1000, period 4800 and delay 200, click 1 is expected at 6000 and its window runs from
        // 3600 up to 8400. Windows that do not fit in the output are skipped and not counted.
        const int gapStart = first + k * period + expectedDelay - period / 2;
        const int expected = first + k * period + expectedDelay;
        if (gapStart < 0 || gapStart + period > (int) output.size())
            continue;

        double nearEnergy = 0.0, restEnergy = 0.0;
        int mainPeak = gapStart;
        for (int i = gapStart; i < gapStart + period; ++i)
        {
            const double e = (double) output[(size_t) i] * output[(size_t) i];
            (std::abs (i - expected) <= halfWidth ? nearEnergy : restEnergy) += e;
            if (std::abs (output[(size_t) i]) > std::abs (output[(size_t) mainPeak]))
                mainPeak = i;
        }
        nearTotal += nearEnergy;
        restTotal += restEnergy;

        // A second peak well away from the first: the click was heard twice.
        const float threshold = 0.3f * std::abs (output[(size_t) mainPeak]);
        for (int i = gapStart; i < gapStart + period; ++i)
        {
            if (std::abs (i - mainPeak) > halfWidth && std::abs (output[(size_t) i]) > threshold)
            {
                ++focus.doubled;
                // One far peak is enough, so a click adds at most 1 to doubled however many echoes
                // it has.
                break;
            }
        }
        ++focus.clicks;
    }

    // Energies are summed over all counted clicks before the ratio is taken, so louder clicks
    // weigh more. If none was counted, the result is 0 dB.
    focus.focusDb = 10.0 * std::log10 ((nearTotal + 1e-20) / (restTotal + 1e-20));
    return focus;
}
} // namespace measure
