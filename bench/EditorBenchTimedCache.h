#pragma once

#include "editor/PixelAlignedImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// One component's (or group's) paints: per window paint pass, the message thread's CPU time spent
// drawing it where its parent draws it, including a redraw of its buffered image when stale.
struct PaintTally
{
    juce::String name;
    int passesPainted = 0;   // window paint passes in which it was drawn
    int imageRedraws = 0;    // of those draws, how many redrew its buffered image
    int repaintRequests = 0; // repaint() calls that reached it
    double totalSeconds = 0.0;
    double worstSeconds = 0.0;

    double pendingSeconds = 0.0;
    bool pendingPainted = false;

    void reset();
    void add (double seconds, bool redrew);
    void closePass();
    double meanSeconds() const { return passesPainted > 0 ? totalSeconds / passesPainted : 0.0; }
};

// Stands in for a component's own CachedComponentImage to time its paints. Buffered, it keeps the
// editor's own pixel-aligned image and passes every call on to it; unbuffered, it paints straight
// through, as JUCE does for a component without a cache. Either way the pixels are the same.
class TimedComponentCache : public juce::CachedComponentImage
{
public:
    TimedComponentCache (juce::Component& owner, PaintTally& tally, bool buffered);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>&) override;
    void releaseResources() override;

    // Called after each paint, with the time it took.
    std::function<void()> onPainted;

private:
    juce::Component& owner;
    PaintTally& tally;
    std::unique_ptr<PixelAlignedImage> image; // null when unbuffered
};
