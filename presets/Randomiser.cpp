// The dice: each writes a group of parameters with values drawn from weighted tables.
// Mix, output, intensity, wheel, spring and fine are never touched. The writes are ordinary
// edits, so they mark the preset as edited; a roll that happens to land on the values already
// there marks it too, so a click on a die always shows the edited mark.

#include "engine/VexotuneProcessor.h"

#include "engine/ParameterIDs.h"
#include "engine/PitchRules.h"

#include <array>
#include <cmath>

namespace
{
// Repeated entries weight the choices.
constexpr std::array<float, 11> lowChoices { -24, -12, -12, -7, -7, -5, -5, -3, -2, -1, 0 };
constexpr std::array<float, 11> highChoices { 1, 2, 3, 5, 5, 7, 7, 12, 12, 19, 24 };
constexpr std::array<int, 13> stepCountChoices { 2, 3, 4, 4, 6, 8, 8, 8, 12, 16, 16, 24, 32 };
constexpr std::array<int, 12> divisionChoices { 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 12 };

float draw (juce::Random& random)
{
    return juce::jmin (random.nextFloat(), 0.9999999f);
}

template <typename Table>
auto pick (juce::Random& random, const Table& table)
{
    return table[(size_t) random.nextInt ((int) table.size())];
}

float logUniform (juce::Random& random, float a, float b)
{
    return std::exp (std::log (a) + (std::log (b) - std::log (a)) * draw (random));
}

// Index of the first threshold above `value`, or the count of thresholds.
template <size_t N>
int bandOf (float value, const std::array<float, N>& thresholds)
{
    int band = 0;
    while ((size_t) band < N && value >= thresholds[(size_t) band])
        ++band;
    return band;
}
} // namespace

void VexotuneProcessor::randomiseRange()
{
    const float low = pick (diceRandom, lowChoices);
    float high = pick (diceRandom, highChoices);
    if (high - low < 3.0f)
        high = juce::jmin (low + 7.0f, 24.0f);

    setParameterPlain (ParameterIDs::lowLimit, low);
    setParameterPlain (ParameterIDs::highLimit, high);
    dirty.store (true);
}

void VexotuneProcessor::randomiseTime()
{
    namespace id = ParameterIDs;
    setParameterPlain (id::steps, (float) pick (diceRandom, stepCountChoices));
    setParameterPlain (id::sync, draw (diceRandom) < 0.8f ? 1.0f : 0.0f);
    setParameterPlain (id::division, (float) pick (diceRandom, divisionChoices));
    setParameterPlain (id::rateMs, logUniform (diceRandom, 30.0f, 900.0f));

    {
        // Short glides (up to 15 ms) in 45 % of the draws, else 15 … 700 ms log-uniform.
        const float t = draw (diceRandom), u = draw (diceRandom);
        const float glide = t < 0.45f ? u * 15.0f : std::exp (std::log (15.0f) + (std::log (700.0f) - std::log (15.0f)) * u);
        setParameterPlain (id::glide, glide);
    }

    setParameterPlain (id::glideSync, draw (diceRandom) < 0.7f ? 1.0f : 0.0f);

    {
        const float t = draw (diceRandom), u = draw (diceRandom);
        setParameterPlain (id::glidePct, t < 0.3f ? u * 8.0f : u * 75.0f + 10.0f);
    }

    // Squared around the middle: most curves land near NATURAL.
    const float x = 2.0f * draw (diceRandom) - 1.0f;
    setParameterPlain (id::glideCurve, std::round (std::abs (x) * x * 100.0f));
    dirty.store (true);
}

void VexotuneProcessor::randomiseSteps()
{
    const auto limits = [this]
    {
        const float a = lowLimitValue->load(), b = highLimitValue->load();
        return std::pair { juce::jmin (a, b), juce::jmax (a, b) };
    };

    const auto [lo, hi] = limits();
    int snap = (int) snapValue->load();
    if (snap == snapFree)
        snap = snapSemi; // dice steps always land on semitones or the chosen scale

    const float home = juce::jlimit (lo, hi, 0.0f);
    float v = home;

    for (int step = 0; step < numStepParameters; ++step)
    {
        // After the first step: repeat (22 %), home (16 %) or a uniform pitch (62 %).
        const float f = draw (diceRandom);
        if (step == 0 || f >= 0.22f)
            v = f < 0.38f ? home : lo + draw (diceRandom) * (hi - lo);

        v = snapPitch (v, lo, hi, snap);

        const auto [low, high] = limits();
        const float fraction = high - low < 0.001f ? 0.5f : juce::jlimit (0.0f, 1.0f, (v - low) / (high - low));
        setParameterPlain (stepParameterID (step), fraction);
    }

    setParameterPlain (ParameterIDs::mode, (float) patternSeq); // so the drawn steps are heard
    dirty.store (true);
}

void VexotuneProcessor::randomiseAll()
{
    namespace id = ParameterIDs;
    randomiseRange();

    static constexpr std::array<float, 6> snapBands { 0.12f, 0.45f, 0.6f, 0.75f, 0.87f, 0.95f };
    setParameterPlain (id::snap, (float) bandOf (draw (diceRandom), snapBands));

    randomiseTime();
    setParameterPlain (id::grain, logUniform (diceRandom, 18.0f, 160.0f));
    randomiseSteps();

    static constexpr std::array<float, 4> modeBands { 0.45f, 0.57f, 0.69f, 0.82f };
    setParameterPlain (id::mode, (float) bandOf (draw (diceRandom), modeBands));
    setParameterPlain (id::automation, 1.0f);
    dirty.store (true);
}
