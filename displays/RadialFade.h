#pragma once

#include "editor/DirectPixels.h"

#include <juce_graphics/juce_graphics.h>

// A glow that fades with the distance from its centre, filled straight into a paint's pixels:
// what a radial ColourGradient from a colour to its transparent self, filled over an ellipse
// around the same centre (less a circle at its middle), draws. JUCE builds an edge table of the
// shape's outlines and looks up a square root for every pixel; here every pixel costs one
// distance, and the middle a hole leaves out costs nothing.
namespace radialfade
{
struct Glow
{
    juce::Point<float> centre;
    float radiusX = 0.0f, radiusY = 0.0f; // the ellipse filled
    float holeRadius = 0.0f;              // the circle left out, 0 for none
    float fadeRadius = 0.0f;              // where the colour has faded away
};

// In the component's coordinates.
void fill (const DirectPixels&, const Glow&, juce::Colour);
} // namespace radialfade
