#pragma once

#include <juce_graphics/juce_graphics.h>

// The pitch wheel's rotor as a few outlines around its own centre, built once per size and
// filled turned to the rotor's angle on every frame: drawn at the window's resolution, it costs
// a fraction of turning a picture of it, and nothing is kept but the outlines (a few kilobytes).
class RotorShapes
{
public:
    // Draws the rotor of radius `r` (its teeth reach 7 units beyond) centred on `centre`, turned
    // by `angle` radians clockwise, in the palette's colours.
    void draw (juce::Graphics&, float r, juce::Point<float> centre, float angle);

private:
    void build (float r);

    float builtRadius = -1.0f;
    juce::Path teeth, teethOutline, grips, gripsOutline, evenRings, oddRings, rimOutline;
};
