#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The pixels a component's paint lands in, for the few shapes that are cheaper to draw straight
// into them than through JUCE's edge tables: the image, where the component's coordinates fall
// in it, and the pixels this paint may touch (the rest hold what earlier paints left, or belong
// to what is painted over it, and must not be drawn on).
struct DirectPixels
{
    juce::Image image;
    juce::AffineTransform toImage;
    juce::RectangleList<int> area; // in the image's pixels

    // The pixels `g` paints into when `component` paints through it: the image of JUCE's software
    // renderer (a window's, a snapshot's, a PixelAlignedImage's), where the clip is a list of
    // rectangles, within the component. None for other renderers (Direct2D), for images other
    // than 32-bit ARGB, or for a transform that turns or stretches. Only for drawing without a
    // transform or clip of the paint's own; valid until that paint returns.
    static std::optional<DirectPixels> of (const juce::Component& component, const juce::Graphics& g);

    // The same within the paint's clip alone, for a caller that keeps to an area of its own.
    static std::optional<DirectPixels> of (const juce::Graphics& g);
};
