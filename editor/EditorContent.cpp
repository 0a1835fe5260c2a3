// The editor canvas: background, static artwork, the frame loop with idle detection, and the status corner.

#include "editor/VexotuneEditor.h"

#include "editor/ContentFrameOrder.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"

namespace
{
constexpr float statusInterval = 0.25f;
constexpr float idleAfterNoBlocks = 0.5f;
constexpr float idleAfterSilence = 1.5f;

void repaintRecursively (juce::Component& component)
{
    component.repaint();
    for (auto* child : component.getChildren())
        repaintRecursively (*child);
}
} // namespace

juce::Rectangle<int> VexotuneEditor::Content::statusCorner (juce::Rectangle<int> bounds)
{
    return { 980, 592, juce::jmin (bounds.getWidth(), 1104) - 980, juce::jmin (bounds.getHeight(), 686) - 592 };
}

bool VexotuneEditor::Content::updateIdle (float dt)
{
    const int blocks = processor.blockCounter.load();
    const bool silentAndStopped = ! processor.hostPlaying.load() && processor.silenceSeconds.load() > idleAfterSilence;

    if (blocks == lastBlockCount)
    {
        // No audio callbacks: idle after half a second even if the transport said "playing".
        // The displays then follow the parameters, so an edit still shows.
        idleAccumulator += dt;
        const bool noAudio = idleAccumulator > idleAfterNoBlocks;
        if (noAudio)
            processor.publishRestingFeeds();
        return noAudio || silentAndStopped;
    }

    lastBlockCount = blocks;
    idleAccumulator = 0.0f;
    return silentAndStopped;
}

void VexotuneEditor::Content::tick (float dt)
{
    if (themeGeneration.load() != themeGenerationSeen)
        applyThemeChange();

    const bool idle = updateIdle (dt);
    tickChildren (*this, dt, idle);
    updateAudioDeviceNotice();
    updateTooltipWindow();

    statusTimer -= dt;
    if (statusTimer > 0.0f && idle == idleShown)
        return;

    statusTimer = statusInterval;
    const float latencyMs = (float) processor.latencySamples.load()
                          / juce::jmax (processor.currentSampleRate.load(), 1.0f) * 1000.0f;
    const auto text = juce::String (processor.hostBpm.load(), 1) + " BPM "
                    + (processor.hostPlaying.load() ? "PLAY" : "STOP") + "\n"
                    + "PDC " + juce::String (latencyMs, 1) + " ms";

    if (text != statusText || idle != idleShown)
    {
        statusText = text;
        idleShown = idle;
        const auto corner = statusCorner (getLocalBounds());
        if (corner.getWidth() > 0 && corner.getHeight() > 0)
            repaint (corner);
    }
}

// JUCE's tooltip window asks the window system where the pointer is on two timers (its own and
// the desktop's, about 18 times a second) for as long as it exists: an editor left open while the
// user works elsewhere should not. Its tips need the pointer over the editor anyway.
void VexotuneEditor::Content::updateTooltipWindow()
{
    const bool pointerHere = isMouseOverOrDragging (true);
    if (pointerHere && tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this);
    else if (! pointerHere && tooltipWindow != nullptr)
        tooltipWindow.reset();
}

void VexotuneEditor::Content::updateAudioDeviceNotice()
{
    // A plug-in host always prepares before playing; only the Standalone app can lack a device.
    const bool standalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    audioDeviceNotice.setVisible (standalone && ! processor.audioPrepared.load());
}

void VexotuneEditor::Content::applyThemeChange()
{
    themeGenerationSeen = themeGeneration.load();
    if (auto* look = dynamic_cast<VexoLookAndFeel*> (&getLookAndFeel()))
        look->applyPalette();

    buildBackground();
    repaintRecursively (*this);
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void VexotuneEditor::Content::buildBackground()
{
    constexpr float width = (float) canvasWidth, height = (float) canvasHeight;
    backgroundImage = makeEditorImage (canvasWidth, canvasHeight);
    ++backgroundBuilds;
    juce::Graphics g (backgroundImage);

    g.setGradientFill (juce::ColourGradient (palette::panelTop, width / 2.0f, -120.0f,
                                             palette::background, width / 2.0f, height + 200.0f, true));
    g.fillAll();

    // A faint dot grid, every other row shifted by half a step.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 6));
    for (int y = 4; y < canvasHeight; y += 12)
        for (int x = (y / 12) % 2 == 1 ? 10 : 4; x < canvasWidth; x += 12)
            g.fillRect (juce::Rectangle<float> ((float) x, (float) y, 1.2f, 1.2f));

    drawBackgroundTraces (g, palette::accent.withAlpha ((juce::uint8) 9));

    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, width / 2.0f, height / 2.0f,
                                             juce::Colours::black.withAlpha ((juce::uint8) 140), 0.0f, 0.0f, true));
    g.fillAll();
}

void VexotuneEditor::Content::drawBackgroundTraces (juce::Graphics& g, juce::Colour colour)
{
    // Seeded: every build, window and theme shows the same pattern.
    juce::Random random (77);
    g.setColour (colour);
    for (int trace = 0; trace < 26; ++trace)
    {
        float x = random.nextFloat() * (float) canvasWidth;
        float y = random.nextFloat() * (float) canvasHeight;
        juce::Path path;
        path.startNewSubPath (x, y);
        for (int segment = 0; segment < 4; ++segment)
        {
            const float r = random.nextFloat() - 0.5f;
            if (segment % 2 == 0)
                x += r * 260.0f;
            else
                y += r * 160.0f;
            path.lineTo (x, y);
        }
        g.strokePath (path, juce::PathStrokeType (1.0f));
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ x, y }));
    }
}

void VexotuneEditor::Content::drawStaticLayer (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);

    juce::ColourGradient rule (palette::accent.withAlpha ((juce::uint8) 0), 0.0f, 62.0f,
                               palette::accent2.withAlpha ((juce::uint8) 0), width, 62.0f, false);
    rule.addColour (0.3, palette::accent.withAlpha ((juce::uint8) 140));
    rule.addColour (0.7, palette::accent2.withAlpha ((juce::uint8) 140));
    g.setGradientFill (rule);
    g.fillRect (juce::Rectangle<float> (0.0f, 62.0f, width, 1.0f));

    drawPanel (g, { 14.0f, 580.0f, 1092.0f, 112.0f }, 14.0f, palette::accent);

    g.setFont (uiFont (10.5f, juce::Font::bold, 0.22f));
    g.setColour (palette::textDim);
    g.drawText ("SNAP", juce::Rectangle<float> (502.0f, 610.0f, 104.0f, 14.0f), juce::Justification::centred, false);

    g.setColour (palette::rimLow);
    for (const float x : { 156.0f, 496.0f, 611.0f, 867.0f, 979.0f })
        g.fillRect (juce::Rectangle<float> (x, 600.0f, 1.0f, 74.0f));
}

void VexotuneEditor::Content::paint (juce::Graphics& g)
{
    // The opaque displays are already out of the clip, but for the pixels they cover in part.
    // A paint between a theme change and the next frame (which builds the new background) must
    // not leave the old background in the layer: it is keyed on the build.
    staticLayer.refresh (*this, getLocalBounds(), backgroundBuilds, [this] (juce::Graphics& layer) { drawStaticLayer (layer); });
    staticLayer.draw (g);

    const bool idle = idleShown;
    drawCachedText (idleBadgeCache, g, *this, idle ? "IDLE" : "LIVE", { 1002.0f, 598.0f, 96.0f, 14.0f },
                    uiFont (10.0f, juce::Font::bold, 0.25f), idle ? palette::textDim : palette::accent3,
                    juce::Justification::centredLeft);

    drawGlowDot (g, { 992.0f, 605.0f }, 2.6f, idle ? palette::textFaint : palette::accent3, idle ? 0.2f : 0.9f);

    const auto lines = juce::StringArray::fromLines (statusText);
    for (int i = 0; i < juce::jmin (2, lines.size()); ++i)
        drawCachedText (statusLineCache[(size_t) i], g, *this, lines[i],
                        { 988.0f, 618.0f + 15.0f * (float) i, 110.0f, 15.0f }, monoFont (10.5f),
                        palette::text.withAlpha ((juce::uint8) 204), juce::Justification::centredLeft);
}
