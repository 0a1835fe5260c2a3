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

// While the editor is idle its displays keep what they show, except right after an edit: for
// half a second after the processor's edit count moves they follow the feeds again, so a stopped
// host's edits show without the free-running step clock repainting an idle window.
class EditFollower
{
public:
    bool follows (int edits, float dt) noexcept
    {
        if (edits != editsSeen)
        {
            editsSeen = edits;
            sinceEdit = 0.0f;
            return true;
        }
        sinceEdit += dt;
        return sinceEdit < followSeconds;
    }

private:
    static constexpr float followSeconds = 0.5f;
    int editsSeen = 0;
    float sinceEdit = followSeconds;
};
