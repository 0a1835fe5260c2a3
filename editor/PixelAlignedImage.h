#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component's buffered image that lands on whole screen pixels. JUCE's own buffer keeps the
// image at the component's origin and resamples all of it whenever the origin falls between
// screen pixels, which in a scaled window is nearly always: on every paint, over the whole
// component. This one renders the component shifted by that fraction instead, so drawing it is a
// plain copy and the pixels are those the component would draw directly. Only what was
// invalidated is rendered again.
class PixelAlignedImage : public juce::CachedComponentImage
{
public:
    explicit PixelAlignedImage (juce::Component& owner);

    // Gives every component in `components` an image of this kind.
    static void bufferAll (std::initializer_list<juce::Component*> components);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    // How many paints rendered part of the image again.
    int getRenderCount() const noexcept { return renders; }

private:
    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> dirtyArea; // repainted since the last render
    bool wholeImageDirty = true;
    float scale = 0.0f;
    juce::Point<float> offset;
    int renders = 0;

    JUCE_DECLARE_NON_COPYABLE (PixelAlignedImage)
};
