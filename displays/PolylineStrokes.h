#pragma once

#include "editor/DirectPixels.h"

#include <juce_graphics/juce_graphics.h>

// Thin lines that run down through many points (the glass's meridians), stroked straight into a
// paint's pixels. Such a line crosses only a few pixels a row, but JUCE strokes it into an
// outline of four points a segment and builds and sorts an edge table of it; here each row a
// segment crosses costs those few pixels, each the exact share of it the segment's band covers.
// Joins and ends are cut level, which for lines that run down lies within a fraction of a pixel
// of JUCE's mitred joins and square ends. Where lines of one call cross, their coverages add up
// to a whole pixel, as in one path of lines drawn the same way round.
namespace polylinestrokes
{
// `points` holds the lines end to end, `pointsPerLine` each, in the component's coordinates, as
// `width` is. Each point must lie below the one before it by at least an eighth of its run across
// (in the image's pixels); if one does not, nothing is drawn and it returns false.
bool stroke (const DirectPixels&, juce::Span<const juce::Point<float>> points, int pointsPerLine, float width, juce::Colour);
} // namespace polylinestrokes
