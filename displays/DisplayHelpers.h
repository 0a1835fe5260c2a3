#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// "+2.5", "-3", " 0.0": a sign (a space for zero) and the magnitude with `decimals` places.
// Values below half a unit of the last place count as zero.
juce::String formatSigned (float x, int decimals);

// The titled corner of a display panel: an accent bar and the title beside it.
void drawPanelTitle (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title, juce::Colour accent);

// Slanted seven-segment text: digits, "-", ".", "+" and "x"; unlit segments show faintly.
void drawSevenSegment (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
                       juce::Justification justification, float glow);
