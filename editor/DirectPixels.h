#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The pixels a component's paint lands in, for the few thin shapes that are cheaper to draw
// straight into them than through JUCE's edge tables: the image, where the component's
// coordinates fall in it, and the pixels this paint may touch (the rest hold what earlier paints
// left and must not be drawn over again).
struct DirectPixels
{
    juce::Image image;
    juce::AffineTransform toImage;
    juce::RectangleList<int> area; // in the image's pixels

    // The pixels `g` paints into, when `g` is `component`'s paint into its PixelAlignedImage and
    // that image is a software one; else null. Valid until that paint returns. Only for drawing
    // without a transform or clip of the paint's own.
    static const DirectPixels* of (const juce::Component& component, const juce::Graphics& g);
};
