#include "editor/PixelAlignedImage.h"

#include "editor/Drawing.h"

#include <cmath>

PixelAlignedImage::PixelAlignedImage (juce::Component& c) : owner (c)
{
}

void PixelAlignedImage::bufferAll (std::initializer_list<juce::Component*> components)
{
    for (auto* component : components)
        component->setCachedComponentImage (new PixelAlignedImage (*component));
}

void PixelAlignedImage::paint (juce::Graphics& g)
{
    const float drawScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto drawOffset = subpixelOffset (owner, drawScale);
    const int width = juce::jmax (1, (int) std::ceil ((float) bounds.getWidth() * drawScale + drawOffset.x));
    const int height = juce::jmax (1, (int) std::ceil ((float) bounds.getHeight() * drawScale + drawOffset.y));

    if (! image.isValid() || image.getWidth() != width || image.getHeight() != height
        || ! juce::approximatelyEqual (drawScale, scale) || drawOffset != offset)
    {
        image = makeEditorImage (width, height);
        scale = drawScale;
        offset = drawOffset;
        wholeImageDirty = true;
    }

    if (wholeImageDirty || ! dirtyArea.isEmpty())
    {
        // The pixels this paint redraws: those the repainted areas touch. The clip is set in the
        // image's own pixels, where it stays a list of rectangles at any scale (JUCE turns one
        // set through a fractional transform into an edge table, which every fill and copy is
        // then intersected with).
        const auto toImage = juce::AffineTransform::scale (scale).translated (offset);
        juce::RectangleList<int> pixels;
        if (wholeImageDirty)
            pixels.add (image.getBounds());
        else
            for (const auto& dirty : dirtyArea)
                pixels.add (dirty.toFloat().transformedBy (toImage).getSmallestIntegerContainer().getIntersection (image.getBounds()));

        juce::Graphics imageGraphics (image);
        auto& context = imageGraphics.getInternalContext();
        context.clipToRectangleList (pixels);
        context.addTransform (toImage);

        // Cleared a unit beyond the bounds: the image's edge pixels are only partly covered.
        context.setFill (juce::Colours::transparentBlack);
        context.fillRect (bounds.expanded (1), true);
        context.setFill (juce::Colours::black);

        owner.paintEntireComponent (imageGraphics, true);
        ++renders;
    }
    dirtyArea.clear();
    wholeImageDirty = false;

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.drawImageTransformed (image, juce::AffineTransform::translation (wholePixelNudge - offset.x, wholePixelNudge - offset.y).scaled (1.0f / scale));
}

bool PixelAlignedImage::invalidateAll()
{
    wholeImageDirty = true;
    return true;
}

bool PixelAlignedImage::invalidate (const juce::Rectangle<int>& area)
{
    dirtyArea.add (area.getIntersection (owner.getLocalBounds()));
    return true;
}

void PixelAlignedImage::releaseResources()
{
    image = {};
    wholeImageDirty = true;
}
