#pragma once

#include "editor/DirectPixels.h"

#include <juce_graphics/juce_graphics.h>

// Thin strokes of level ellipses, or of their upper or lower halves (cut square at the ends, as
// JUCE's butt ends cut them), drawn straight into a paint's pixels. A flat ring is nearly all
// level edge, which costs JUCE's edge tables a point for every pixel it runs along and sorts them
// line by line; here each pixel near the ring costs one distance. Where strokes of one call
// overlap, a pixel takes the most any of them covers it, as one path's strokes would.
namespace ellipsestrokes
{
enum class Part
{
    whole,
    upperHalf,
    lowerHalf
};

struct Ellipse
{
    juce::Point<float> centre;
    float radiusX = 0.0f, radiusY = 0.0f;
};

// `ellipses` and `width` in the component's coordinates.
void stroke (const DirectPixels&, juce::Span<const Ellipse> ellipses, Part, float width, juce::Colour);
} // namespace ellipsestrokes
