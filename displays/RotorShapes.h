#pragma once

#include "editor/DirectPixels.h"
#include "editor/Drawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The pitch wheel's rotor. What looks the same at every angle (the body, lit from the top left,
// its rings and rim) is painted once with the wheel's background. The teeth with the rim's edge
// over them are kept as pictures at the window's resolution, one for each of 36 angles within a
// tooth's period; the grips are drawn turned to the rotor's angle, straight into the paint's
// pixels where it offers them, else from outlines built once per size. Nothing is resampled. The
// pictures cost 36 (2 r + 18)² pixels of the window when every angle has come up: about 6.5 MB at
// 1120 × 700, 13 MB at 1600 × 1000 and 21 MB at 2016 × 1260.
class RotorShapes
{
public:
    // Draws what turns of the rotor of radius `r` (its teeth reach 7 units beyond) centred on
    // `centre` in `owner`, turned by `angle` radians clockwise, in the palette's colours: the
    // teeth, the body's rim over them, and the grips (straight into `pixels`, where `g` lands,
    // unless null). The body must lie under it already.
    void draw (juce::Graphics&, const DirectPixels* pixels, const juce::Component& owner, float r, juce::Point<float> centre, float angle);

    // What a kept picture holds, drawn as outlines at `angle` itself: the teeth and the rim over
    // them.
    void drawTeethAndRim (juce::Graphics&, const juce::Component& owner, float r, juce::Point<float> centre, float angle);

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
    void drawRim (juce::Graphics&, const juce::Component& owner, float r, juce::Point<float> centre);

    static constexpr int turnedPictures = 36;

    float builtRadius = -1.0f;
    juce::Path teeth, teethOutline, grips, gripsOutline;
    std::array<CachedLayer, turnedPictures> turnedTeeth;
};
