#include "editor/PixelAlignedImage.h"

#include "editor/Drawing.h"
#include "editor/SoftwareDrawing.h"

#include <cmath>
#include <utility>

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
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        juce::Graphics imageGraphics (image);
        auto& context = imageGraphics.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale).translated (offset));
        for (const auto& valid : validArea)
            context.excludeClipRectangle (valid);

        // Cleared a unit beyond the bounds: the image's edge pixels are only partly covered.
        context.setFill (juce::Colours::transparentBlack);
        context.fillRect (bounds.expanded (1), true);
        context.setFill (juce::Colours::black);

        // The pixels this paint owns: all but those the valid areas cover whole, as JUCE's
        // software renderer excludes them above.
        direct = {};
        if (softwareImages())
        {
            direct.image = image;
            direct.toImage = juce::AffineTransform::scale (scale).translated (offset);
            direct.area = image.getBounds();
            for (const auto& valid : validArea)
                direct.area.subtract (valid.toFloat().transformedBy (direct.toImage).getLargestIntegerWithin());
        }

        rendering = &imageGraphics;
        const auto* outer = std::exchange (renderingNow, this); // a buffered child renders within its parent's paint
        owner.paintEntireComponent (imageGraphics, true);
        renderingNow = outer;
        rendering = nullptr;
        direct = {};
        ++renders;
    }
    validArea = bounds;

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.drawImageTransformed (image, juce::AffineTransform::translation (wholePixelNudge - offset.x, wholePixelNudge - offset.y).scaled (1.0f / scale));
}

bool PixelAlignedImage::softwareImages()
{
   #if JUCE_WINDOWS
    return softwareRendererRequested(); // else Direct2D's, whose pixels live on the GPU
   #else
    return true;
   #endif
}

bool PixelAlignedImage::invalidateAll()
{
    validArea.clear();
    return true;
}

bool PixelAlignedImage::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void PixelAlignedImage::releaseResources()
{
    image = {};
    validArea.clear();
}

const DirectPixels* PixelAlignedImage::pixelsBeingRendered (const juce::Component& component, const juce::Graphics& g) noexcept
{
    const auto* image = renderingNow;
    return image != nullptr && &image->owner == &component && &g == image->rendering && image->direct.image.isValid()
               ? &image->direct
               : nullptr;
}

const DirectPixels* DirectPixels::of (const juce::Component& component, const juce::Graphics& g)
{
    return PixelAlignedImage::pixelsBeingRendered (component, g);
}
