/*
 * Builds the phrase sample by sample: the time picks a note, vibrato bends its frequency, and the
 * phase advanced by that frequency drives the sawtooth, which the envelope shapes before the noise
 * burst is added. Phase and noise state start afresh in each call, so equal arguments give equal
 * output.
 */
#include "tools/demo/DemoSignal.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Band-limited sawtooth: the harmonics below 0.45 × sample rate.
double sawtooth (double phase, double frequency, double sampleRate)
{
    // For a 220 Hz note at 8000 Hz the limit is 3600 Hz, so 16 harmonics are summed; at 48000 Hz
    // the cap of 60 ends the loop first.
    double value = 0.0;
    for (int harmonic = 1; harmonic * frequency < 0.45 * sampleRate && harmonic <= 60; ++harmonic)
        value += std::sin (2.0 * pi * harmonic * phase) / harmonic;
    return value * (2.0 / pi) * 0.5;
}

double envelope (double t, double length)
{
    // Both ramps are zero at the note's ends, which hides the frequency jump between notes.
    const double attack = std::fmin (1.0, t / 0.04);
    const double release = std::fmin (1.0, (length - t) / 0.08);
    return std::fmax (0.0, std::fmin (attack, release));
}
} // namespace

std::vector<float> makeDemoPhrase (double sampleRate, double seconds)
{
    // A minor-pentatonic phrase around A3, in half-second notes.
    static constexpr int melody[] = { 0, 3, 5, 7, 10, 7, 5, 3 };
    constexpr double noteLength = 0.5;
    constexpr double beatLength = 0.5;

    const auto total = (size_t) std::llround (seconds * sampleRate);
    std::vector<float> out (total, 0.0f);

    uint32_t noise = 0x1234567u;
    double phase = 0.0;

    for (size_t i = 0; i < total; ++i)
    {
        const double t = (double) i / sampleRate;
        const auto note = (size_t) (t / noteLength);
        const double tInNote = t - (double) note * noteLength;
        const double vibrato = 0.15 * std::sin (2.0 * pi * 5.5 * t) * std::fmin (1.0, tInNote / 0.2);
        const double frequency = 220.0 * std::pow (2.0, (melody[note % 8] + vibrato) / 12.0);

        // Adding up increments keeps the waveform continuous while vibrato moves the frequency;
        // frequency times t would make the phase jump.
        phase += frequency / sampleRate;
        phase -= std::floor (phase);
        double sample = 0.5 * sawtooth (phase, frequency, sampleRate) * envelope (tInNote, noteLength);

        // A 30 ms noise burst with a fast decay on every beat.
        const double tInBeat = std::fmod (t, beatLength);
        if (tInBeat < 0.03)
        {
            noise = noise * 1664525u + 1013904223u;
            const double white = (double) (noise >> 8) / (double) (1u << 24) * 2.0 - 1.0;
            sample += 0.3 * white * std::exp (-tInBeat / 0.006);
        }

        out[i] = (float) sample;
    }

    return out;
}
