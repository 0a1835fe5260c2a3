#pragma once

#include "editor/DirectPixels.h"

#include <juce_graphics/juce_graphics.h>

// Sectors of a ring drawn straight into a paint's pixels, as JUCE fills such a path and then the
// outline of its stroke: the rotor's grips, which turn on nearly every frame. JUCE builds edge
// tables of two arcs and of the outline's both sides for each; here each pixel of a sector's box
// costs its distances from the sector's four edges.
namespace sectorfills
{
struct Sector
{
    juce::Point<float> centre;
    float innerRadius = 0.0f, outerRadius = 0.0f;
    float angle = 0.0f;                             // its middle, in radians clockwise from straight up
    float innerHalfAngle = 0.0f, outerHalfAngle = 0.0f; // how far each arc reaches to either side of it
};

// Each sector: the outer arc, a straight end to the inner arc, the inner arc back and a straight
// end closing it, filled in `fill`; then a line `outlineWidth` wide along those edges (centred on
// them, mitred) in `outline`. In the component's coordinates.
void fill (const DirectPixels&, juce::Span<const Sector>, juce::Colour fill, float outlineWidth, juce::Colour outline);
} // namespace sectorfills
