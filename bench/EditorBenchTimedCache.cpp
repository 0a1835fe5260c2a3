#include "bench/EditorBenchTimedCache.h"

#include "bench/EditorBenchClock.h"

void PaintTally::reset()
{
    passesPainted = imageRedraws = repaintRequests = 0;
    totalSeconds = worstSeconds = pendingSeconds = 0.0;
    pendingPainted = false;
}

void PaintTally::add (double seconds, bool redrew)
{
    pendingSeconds += seconds;
    pendingPainted = true;
    if (redrew)
        imageRedraws += 1;
}

void PaintTally::closePass()
{
    if (! pendingPainted)
        return;

    passesPainted += 1;
    totalSeconds += pendingSeconds;
    worstSeconds = juce::jmax (worstSeconds, pendingSeconds);
    pendingSeconds = 0.0;
    pendingPainted = false;
}

TimedComponentCache::TimedComponentCache (juce::Component& c, PaintTally& t, bool isBuffered)
    : owner (c), tally (t), buffered (isBuffered)
{
}

void TimedComponentCache::paint (juce::Graphics& g)
{
    const double began = threadCpuSeconds();
    bool redrew = false;
    if (buffered)
        redrew = paintBuffered (g);
    else
        owner.paintEntireComponent (g, false);

    tally.add (threadCpuSeconds() - began, redrew);
    if (onPainted)
        onPainted();
}

// JUCE's own buffered-component cache, step for step.
bool TimedComponentCache::paintBuffered (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = bounds * scale;

    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, imageBounds.getWidth()),
                             juce::jmax (1, imageBounds.getHeight()), ! owner.isOpaque());
        validArea.clear();
    }

    const bool redraw = ! validArea.containsRectangle (bounds);
    if (redraw)
    {
        juce::Graphics imageGraphics (image);
        auto& context = imageGraphics.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));

        for (auto& valid : validArea)
            context.excludeClipRectangle (valid);

        if (! owner.isOpaque())
        {
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (bounds, true);
            context.setFill (juce::Colours::black);
        }

        owner.paintEntireComponent (imageGraphics, true);
    }

    validArea = bounds;

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) imageBounds.getWidth(),
                                                                 (float) bounds.getHeight() / (float) imageBounds.getHeight()),
                            false);
    return redraw;
}

bool TimedComponentCache::invalidateAll()
{
    tally.repaintRequests += 1;
    validArea.clear();
    return true;
}

bool TimedComponentCache::invalidate (const juce::Rectangle<int>& area)
{
    tally.repaintRequests += 1;
    validArea.subtract (area);
    return true;
}
