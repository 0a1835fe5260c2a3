#pragma once

#include <juce_graphics/juce_graphics.h>

namespace test
{
// The pixels of an area of the X screen (the suite's Xvfb), as another program's window shows
// them; an invalid image when the display cannot be read.
juce::Image grabScreen (juce::Rectangle<int> area);
} // namespace test

namespace test
{
// How many pixels of two images of the same size differ (-1 when the sizes differ).
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return -1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

// The mean perceived brightness (0 … 1) of an area of an image.
inline float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();
    return (float) (sum / juce::jmax (1, area.getWidth() * area.getHeight()));
}
} // namespace test
