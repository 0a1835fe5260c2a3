#include "editor/VexotuneEditor.h"

#include "editor/Palette.h"

VexotuneEditor::VexotuneEditor (VexotuneProcessor& p)
    : juce::AudioProcessorEditor (p),
      vexotuneProcessor (p),
      content (p),
      vblank (this, [this] (double timeStamp) { onVBlank (timeStamp); })
{
    // The look-and-feel copied the palette before Content loaded the saved theme (the first
    // editor in a process does that); copy it again so JUCE's own widgets match from the start.
    lookAndFeel.applyPalette();

    const int storedWidth = vexotuneProcessor.uiWidth.load();

    setOpaque (true);
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (content);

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
    g.fillAll (palette::background);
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
        const double elapsed = timeStamp - lastFrameTime;
        if (elapsed < 1.0 / 31.0)
            return; // at most about 31 frames a second: every second vblank at 60 Hz

        dt = (float) juce::jlimit (0.0, 0.1, elapsed); // no jumps after a stall or a hidden window
    }

    lastFrameTime = timeStamp;
    content.tick (dt);
}

//==============================================================================
juce::AudioProcessorEditor* VexotuneProcessor::createEditor()
{
    return new VexotuneEditor (*this);
}
