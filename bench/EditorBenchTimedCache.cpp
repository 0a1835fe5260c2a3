/*
 * Measures the thread CPU time a component's drawing takes and tallies it per window paint pass.
 * Each paint adds to the pending fields, and closePass folds them into the totals, so paints of 1
 * ms and 2 ms within one pass count as a single pass of 3 ms.
 */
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
    // A pass that drew nothing is not counted, so the mean covers drawn passes only.
    if (! pendingPainted)
        return;

    passesPainted += 1;
    totalSeconds += pendingSeconds;
    worstSeconds = juce::jmax (worstSeconds, pendingSeconds);
    pendingSeconds = 0.0;
    pendingPainted = false;
}

TimedComponentCache::TimedComponentCache (juce::Component& c, PaintTally& t, bool buffered)
    : owner (c), tally (t), image (buffered ? std::make_unique<PixelAlignedImage> (c) : nullptr)
{
}

void TimedComponentCache::paint (juce::Graphics& g)
{
    const double began = threadCpuSeconds();
    bool redrew = false;
    if (image != nullptr)
    {
        const int rendersBefore = image->getRenderCount();
        image->paint (g);
        // A changed render count tells a real redraw of the buffer from a plain copy of it.
        redrew = image->getRenderCount() != rendersBefore;
    }
    else
    {
        owner.paintEntireComponent (g, false);
    }

    tally.add (threadCpuSeconds() - began, redrew);
    if (onPainted)
        onPainted();
}

bool TimedComponentCache::invalidateAll()
{
    tally.repaintRequests += 1;
    // Returning true lets JUCE carry on with its normal repaint, which is right when there is no
    // image to mark stale.
    return image == nullptr || image->invalidateAll();
}

bool TimedComponentCache::invalidate (const juce::Rectangle<int>& area)
{
    tally.repaintRequests += 1;
    return image == nullptr || image->invalidate (area);
}

void TimedComponentCache::releaseResources()
{
    if (image != nullptr)
        image->releaseResources();
}
