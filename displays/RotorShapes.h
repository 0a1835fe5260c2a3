#pragma once

#include "editor/Drawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The pitch wheel's rotor. What looks the same at every angle (the body, lit from the top left,
// its rings and rim) is painted once with the wheel's background, and the ring around its rim,
// whose edge lies over the turning teeth, is kept as a picture at the window's resolution; the
// teeth and the grips are outlines built once per size and filled turned to the rotor's angle.
// Nothing is resampled; the picture costs (2 r + 4)² pixels of the window, about 0.4 MB at
// 1600 × 1000.
class RotorShapes
{
public:
    // Draws what turns of the rotor of radius `r` (its teeth reach 7 units beyond) centred on
    // `centre` in `owner`, turned by `angle` radians clockwise, in the palette's colours: the
    // teeth, the body's rim over them, and the grips. The body must lie under it already.
    void draw (juce::Graphics&, const juce::Component& owner, float r, juce::Point<float> centre, float angle);

    // The body, opaque from 2 units inside its rim.
    static void paintBody (juce::Graphics&, float r, juce::Point<float> centre);

    // The body inside the ring around its rim, which `draw` draws over the teeth: painted once
    // with the background under what turns.
    static void paintBodyInsideRim (juce::Graphics&, float r, juce::Point<float> centre);

private:
    // The ring around the rim's edge, from 3 units inside (the body opaque) to 2 beyond (gone):
    // the part of the body drawn over the teeth.
    static juce::Path rimRing (float r, juce::Point<float> centre);
    void build (float r);

    float builtRadius = -1.0f;
    juce::Path teeth, teethOutline, grips, gripsOutline;
    CachedLayer rim;
};
