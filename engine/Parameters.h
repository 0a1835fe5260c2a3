#pragma once

#include <juce_core/juce_core.h>

// Choice lists shared by the engine and the editor (built once, on first use).
const juce::StringArray& patternModeNames();
const juce::StringArray& snapModeNames();
const juce::StringArray& divisionNames();

// Step length of a division index in quarter-note beats; the index is clamped to 0 … 16.
double divisionBeats (int index);

inline constexpr int numStepParameters = 32;
inline constexpr int numDivisions = 17;

// Value-to-text rules of the float parameters. The length argument is ignored.
juce::String formatSemitones (float value, int maximumLength);
juce::String formatLimit (float value, int maximumLength);
juce::String formatMilliseconds (float value, int maximumLength);
juce::String formatWholePercent (float value, int maximumLength);
juce::String formatDecibels (float value, int maximumLength);
juce::String formatPercentOfStep (float value, int maximumLength);
juce::String formatCurve (float value, int maximumLength);
