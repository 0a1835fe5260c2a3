#include "engine/Parameters.h"

#include <array>
#include <cmath>

const juce::StringArray& patternModeNames()
{
    static const juce::StringArray names { "SEQ", "UP", "DOWN", "PING", "RAND" };
    return names;
}

const juce::StringArray& snapModeNames()
{
    static const juce::StringArray names { "FREE", "SEMI", "MAJOR", "MINOR", "PENTA", "OCT+5", "OCTAVE" };
    return names;
}

const juce::StringArray& divisionNames()
{
    static const juce::StringArray names { "1/64", "1/32T", "1/32", "1/16T", "1/16", "1/16D",
                                           "1/8T", "1/8", "1/8D", "1/4T", "1/4", "1/4D",
                                           "1/2", "1/2D", "1 BAR", "2 BARS", "4 BARS" };
    return names;
}

double divisionBeats (int index)
{
    // Display order; the lengths are not monotonic in it (1/16D is longer than 1/8T).
    static constexpr std::array<double, numDivisions> beats {
        0.0625, 1.0 / 12.0, 0.125, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75,
        2.0 / 3.0, 1.0, 1.5, 2.0, 3.0, 4.0, 8.0, 16.0
    };
    return beats[(size_t) juce::jlimit (0, numDivisions - 1, index)];
}

static juce::String plusSignAbove (float value, float threshold)
{
    return value > threshold ? "+" : "";
}

juce::String formatSemitones (float value, int)
{
    return plusSignAbove (value, 0.004f) + juce::String (value, 2) + " st";
}

juce::String formatLimit (float value, int)
{
    const bool whole = std::abs (value - std::round (value)) < 0.005f;
    const auto number = whole ? juce::String (juce::roundToInt (value)) : juce::String (value, 2);
    return plusSignAbove (value, 0.004f) + number + " st";
}

juce::String formatMilliseconds (float value, int)
{
    if (value < 100.0f)
        return juce::String (value, 1) + " ms";

    if (value < 1000.0f)
        return juce::String (value, 0) + " ms";

    return juce::String (value / 1000.0f, 2) + " s";
}

juce::String formatWholePercent (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " %";
}

juce::String formatDecibels (float value, int)
{
    return plusSignAbove (value, 0.04f) + juce::String (value, 1) + " dB";
}

juce::String formatPercentOfStep (float value, int)
{
    return juce::String (juce::roundToInt (value)) + "% STEP";
}

juce::String formatCurve (float value, int)
{
    if (value < -0.5f)
        return juce::String (juce::roundToInt (-value)) + "% SNAP";

    if (value > 0.5f)
        return juce::String (juce::roundToInt (value)) + "% SOFT";

    return "NATURAL";
}
