#pragma once

#include "editor/Drawing.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <utility>
#include <vector>

// "+2.5", "-3", " 0.0": a sign (a space for zero) and the magnitude with `decimals` places.
// Values below half a unit of the last place count as zero.
juce::String formatSigned (float x, int decimals);

// A pitch in whole cents with its sign: "+37¢", "-50¢", "0¢".
juce::String formatCents (float semitones);

// The titled corner of a display panel: an accent bar and the title beside it.
void drawPanelTitle (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title, juce::Colour accent);

// Slanted seven-segment text: digits, "-", ".", "+" and "x"; unlit segments show faintly.
void drawSevenSegment (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
                       juce::Justification justification, float glow);

// The same through a CachedLayer keyed on everything that changes its pixels: a readout that
// holds its value is copied, not built from its segments again.
void drawCachedSevenSegment (CachedLayer& cache, juce::Graphics& g, const juce::Component& component, const juce::String& text,
                             juce::Rectangle<float> area, juce::Colour colour, juce::Justification justification, float glow);

// While the editor is idle its displays keep what they show, except right after an edit: for
// half a second after the processor's edit count moves they follow the feeds again, so a stopped
// host's edits show without the free-running step clock repainting an idle window.
class EditFollower
{
public:
    bool follows (int edits, float dt) noexcept
    {
        justEdited = edits != editsSeen;
        if (justEdited)
        {
            editsSeen = edits;
            sinceEdit = 0.0f;
            return true;
        }
        sinceEdit += dt;
        return sinceEdit < followSeconds;
    }

    // The edit count moved at the last call of follows().
    bool sawEditNow() const noexcept { return justEdited; }

private:
    static constexpr float followSeconds = 0.5f;
    int editsSeen = 0;
    float sinceEdit = followSeconds;
    bool justEdited = false;
};

// Reads parameters' plain values by ID (0 for an unknown one) for the message thread. Each
// value's address is kept after its first look-up: the displays read a dozen every frame.
class PlainValues
{
public:
    explicit PlainValues (juce::AudioProcessorValueTreeState& state) : parameters (state) {}

    float operator() (const char* parameterID) const;

private:
    juce::AudioProcessorValueTreeState& parameters;
    mutable std::vector<std::pair<const char*, const std::atomic<float>*>> known; // by the ID's address
};
