#pragma once

// Questions asked of rendered pixels: how many are near a colour, and how well a label reads.

#include "editor/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <map>

namespace test
{
// The pixels of `area` whose red, green and blue lie within `tolerance` (summed) of `colour`.
inline int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 40)
{
    int count = 0;
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const int distance = std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                                 + std::abs (p.getBlue() - colour.getBlue());
            count += distance < tolerance ? 1 : 0;
        }
    return count;
}

// The colour most of `area` has (channels grouped by eight levels): what a label there lies on.
inline juce::Colour commonColour (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<int, int> counts;
    std::map<int, juce::Colour> examples;
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const int key = (p.getRed() >> 3) << 10 | (p.getGreen() >> 3) << 5 | (p.getBlue() >> 3);
            ++counts[key];
            examples.emplace (key, p);
        }
    int best = -1, bestCount = 0;
    for (const auto& [key, count] : counts)
        if (count > bestCount)
            best = key, bestCount = count;
    return best < 0 ? juce::Colour() : examples[best];
}

// The pixels of `area` that stand out from what lies behind (`behind`) by at least `minContrast`:
// the ink of whatever is drawn there.
inline int inkPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour behind, float minContrast = 1.4f)
{
    int count = 0;
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            count += contrastRatio (image.getPixelAt (x, y).withAlpha ((juce::uint8) 255), behind) >= minContrast ? 1 : 0;
    return count;
}

// How well a label in `area` reads: the strongest contrast any of its pixels makes with the
// colour most of the area has.
inline float labelContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto behind = commonColour (image, area).withAlpha ((juce::uint8) 255);
    float best = 1.0f;
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            best = juce::jmax (best, contrastRatio (image.getPixelAt (x, y).withAlpha ((juce::uint8) 255), behind));
    return best;
}

// A label's own ink: the pixels of `area` where the picture drawn with text (`drawn`) differs from
// the same picture drawn without it (`hidden`), and how well they read against what lies behind
// each of them. Marks beside the label (ticks, rims, traces) are in both pictures and do not count.
struct GlyphInk
{
    int pixels = 0;          // pixels the text changed
    float contrast = 1.0f;   // the strongest contrast of a text pixel with its own background
};

inline GlyphInk glyphInk (const juce::Image& drawn, const juce::Image& hidden, juce::Rectangle<int> area)
{
    GlyphInk ink;
    const auto clipped = area.getIntersection (drawn.getBounds()).getIntersection (hidden.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
        {
            const auto text = drawn.getPixelAt (x, y).withAlpha ((juce::uint8) 255);
            const auto behind = hidden.getPixelAt (x, y).withAlpha ((juce::uint8) 255);
            if (std::abs (text.getRed() - behind.getRed()) + std::abs (text.getGreen() - behind.getGreen())
                    + std::abs (text.getBlue() - behind.getBlue()) <= 6)
                continue;
            ++ink.pixels;
            ink.contrast = juce::jmax (ink.contrast, contrastRatio (text, behind));
        }
    return ink;
}
} // namespace test
