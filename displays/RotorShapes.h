#pragma once

#include "editor/Drawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The pitch wheel's rotor. What looks the same at every angle (the body, lit from the top left,
// its rings and rim) is painted once with the wheel's background, and kept as a picture at the
// window's resolution for the rim, whose edge lies over the turning teeth; the teeth and the grips
// are outlines built once per size and filled turned to the rotor's angle. Nothing is resampled;
// the picture costs (2 r + 2)² pixels of the window, about 0.3 MB at 1600 × 1000.
class RotorShapes
{
public:
    // Draws what turns of the rotor of radius `r` (its teeth reach 7 units beyond) centred on
    // `centre` in `owner`, turned by `angle` radians clockwise, in the palette's colours: the
    // teeth, the body's rim over them, and the grips. The body must lie under it already.
    void draw (juce::Graphics&, const juce::Component& owner, float r, juce::Point<float> centre, float angle);

    // The body, opaque from 2 units inside its rim: painted once under what turns.
    static void paintBody (juce::Graphics&, float r, juce::Point<float> centre);

    // The ring around the rim's edge, from 3 units inside (the body opaque) to 2 beyond (gone):
    // the part of the body drawn over the teeth. The background holds the body inside it only.
    static juce::Path rimRing (float r, juce::Point<float> centre);

private:
    void build (float r);

    float builtRadius = -1.0f;
    juce::Path teeth, teethOutline, grips, gripsOutline;
    CachedLayer body;
};
