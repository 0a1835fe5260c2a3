#include "editor/VexotuneEditor.h"

#include "editor/Palette.h"
#include "editor/ReducedMotion.h"
#include "editor/SoftwareDrawing.h"

namespace
{
// Paints the canvas exactly as JUCE paints a component without a cache, and says how long each
// paint took: all of the editor's drawing in a window paint pass.
class TimedPaint final : public juce::CachedComponentImage
{
public:
    TimedPaint (juce::Component& c, std::function<void (double seconds)> painted)
        : owner (c), onPainted (std::move (painted))
    {
    }

    void paint (juce::Graphics& g) override
    {
        const double began = juce::Time::getMillisecondCounterHiRes();
        owner.paintEntireComponent (g, false);
        onPainted ((juce::Time::getMillisecondCounterHiRes() - began) * 0.001);
    }

    bool invalidateAll() override { return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

private:
    juce::Component& owner;
    std::function<void (double)> onPainted;
};
} // namespace

VexotuneEditor::VexotuneEditor (VexotuneProcessor& p)
    : juce::AudioProcessorEditor (p),
      vexotuneProcessor (p),
      content (p),
      frameClock (*this, [this] (double timeStamp) { onVBlank (timeStamp); })
{
    // The look-and-feel copied the palette before Content loaded the saved theme (the first
    // editor in a process does that); copy it again so JUCE's own widgets match from the start.
    lookAndFeel.applyPalette();

    const int storedWidth = vexotuneProcessor.uiWidth.load();

    setOpaque (true);
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (content);
    content.setCachedComponentImage (new TimedPaint (content, [this] (double seconds) { paintSecondsSinceFrame += seconds; }));

    setResizable (true, true);
    setResizeLimits (minimumWidth, 420, maximumWidth, 1260);
    getConstrainer()->setFixedAspectRatio ((double) canvasWidth / canvasHeight);

    const int width = storedWidth <= 0 ? canvasWidth : juce::jlimit (minimumWidth, maximumWidth, storedWidth);
    setSize (width, juce::roundToInt (width * (double) canvasHeight / canvasWidth));

    ready = true;
    vexotuneProcessor.editorOpen.store (true); // last: the displays' feeds start now
}

VexotuneEditor::~VexotuneEditor()
{
    vexotuneProcessor.editorOpen.store (false); // first: the audio thread stops feeding the displays
    setLookAndFeel (nullptr);
}

void VexotuneEditor::paint (juce::Graphics& g)
{
    // The canvas covers the editor with opaque pixels: only a sliver the scaled canvas leaves
    // at the right or bottom edge needs filling. Pixels it covers in part stay in the clip.
    const auto canvas = juce::Rectangle<float> ((float) canvasWidth, (float) canvasHeight).transformedBy (content.getTransform());
    g.excludeClipRegion (canvas.getLargestIntegerWithin());
    g.fillAll (palette::background);
}

void VexotuneEditor::parentHierarchyChanged()
{
    applyRendererChoice();
}

void VexotuneEditor::applyRendererChoice()
{
    softwareDrawingGenerationSeen = softwareDrawingGeneration.load();
    // Where Direct2D draws nothing (wine), JUCE's software renderer still does.
    if (auto* peer = getPeer())
        putOnChosenRenderer (*peer);
}

void VexotuneEditor::resized()
{
    const float scale = (float) getWidth() / (float) canvasWidth;
    content.setTransform (juce::AffineTransform::scale (scale, scale));
    content.setBounds (0, 0, canvasWidth, canvasHeight);

    // Only the width is kept: the height follows from the aspect ratio.
    if (ready)
        vexotuneProcessor.uiWidth.store (getWidth());
}

void VexotuneEditor::onVBlank (double timeStamp)
{
    float dt = 1.0f / 30.0f;
    if (lastFrameTime > 0.0)
    {
        // At most about 31 frames a second (every second vblank at 60 Hz). Where painting is slow
        // (a large window on a slow machine) frames come further apart, so that painting takes at
        // most half of the message thread and the host's own window and the pointer stay responsive.
        // With reduced motion, what still moves (pointer, playhead, meters, readouts) is drawn
        // about 10 times a second (every sixth vblank at 60 Hz), as a level meter is, except
        // while the user holds a button in the window: a drag follows the hand at the full rate.
        const bool quiet = reducedMotion() && ! isMouseButtonDown (true);
        const double shortest = quiet ? 1.0 / 10.5 : 1.0 / 31.0;
        frameClock.setMinimumInterval (shortest);
        const double interval = juce::jmax (shortest, 2.0 * paintSecondsSinceFrame);
        const double elapsed = timeStamp - lastFrameTime;
        if (elapsed < interval)
            return;

        dt = (float) juce::jlimit (0.0, 0.1, elapsed); // no jumps after a stall or a hidden window
    }

    lastFrameTime = timeStamp;
    paintSecondsSinceFrame = 0.0;
    if (softwareDrawingGeneration.load() != softwareDrawingGenerationSeen)
        applyRendererChoice(); // chosen in this window's menu or another's
    content.tick (dt);
}

//==============================================================================
juce::AudioProcessorEditor* VexotuneProcessor::createEditor()
{
    return new VexotuneEditor (*this);
}
