#include "editor/RobotLogo.h"

#include "displays/DisplayHash.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/ReducedMotion.h"

namespace
{
// The head with its ears and the antenna's largest glow; the title starts beyond it.
const juce::Rectangle<int> headArea { 0, 0, 56, 52 };

float swayOf (float elapsed, float awake)
{
    return std::sin (elapsed * 1.3f) * 2.0f * awake;
}
} // namespace

RobotLogo::RobotLogo (VexotuneProcessor& p)
    : processor (p)
{
    setOpaque (true);
    backdrop.setOpaque (true);
    setTooltip ("About Vexotune");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void RobotLogo::mouseUp (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

float RobotLogo::eyeCentreY (float pitch)
{
    return 27.0f + 0.6f * (-3.0f * juce::jlimit (-1.0f, 1.0f, pitch / 24.0f));
}

void RobotLogo::tick (float dt, bool idle)
{
    elapsed += dt;
    if (! idle)
    {
        // While idle the pitch and the steps freeze.
        shownPitch += juce::jmin (12.0f * dt, 1.0f) * (processor.currentPitch.load() - shownPitch);
        const int step = processor.currentStep.load();
        if (step != lastStep)
        {
            lastStep = step;
            stepPulse = 1.0f;
        }
    }
    stepPulse = juce::jmax (0.0f, stepPulse - 3.0f * dt);
    awake = idle ? juce::jmax (0.0f, awake - 2.0f * dt) : juce::jmin (1.0f, awake + 2.0f * dt);

    blinkTimer -= dt;
    if (blinkTimer <= 0.0f)
    {
        eyeOpen = 0.0f;
        auto& random = seededRandom ? *seededRandom : juce::Random::getSystemRandom();
        blinkTimer = 2.5f + (float) random.nextInt (3000) * 0.001f;
    }
    eyeOpen = juce::jmin (1.0f, eyeOpen + 7.0f * dt);

    if (reducedMotion())
    {
        // The eyes still take the pitch's colour and height; nothing else moves.
        eyeOpen = 1.0f;
        stepPulse = 0.0f;
        awake = 0.0f;
    }

    // Repaint only when something moved by a visible step.
    juce::uint64 hash = 0xcbf29ce484222325ULL;
    for (const float value : { shownPitch * 50.0f, stepPulse * 20.0f, eyeOpen * 20.0f, swayOf (elapsed, awake) * 4.0f })
        hash = (hash ^ (juce::uint64) (juce::int64) juce::roundToInt (value)) * 0x100000001b3ULL;
    if (hash == lastRepaintHash)
        return;

    lastRepaintHash = hash;
    ++repaints;
    repaint (headArea); // the title beside the head never moves
}

void RobotLogo::paint (juce::Graphics& g)
{
    // The canvas's picture is at the editor's own size: in a scaled window it is resampled once,
    // into a layer at the window's resolution, and copied on every frame.
    const auto bounds = getBounds();
    const bool canvas = backgroundImage != nullptr && backgroundImage->isValid();
    const auto source = canvas ? (juce::pointer_sized_int) backgroundImage->getPixelData().get() : 0;
    backdrop.refresh (*this, getLocalBounds(), DisplayHash().add ((double) source).add (bounds.getX()).add (bounds.getY()).get(),
                      [this, canvas, bounds] (juce::Graphics& layer)
                      {
                          if (canvas)
                              layer.drawImageAt (backgroundImage->getClippedImage (bounds), 0, 0);
                          else
                              layer.fillAll (palette::background);
                          layer.setColour (palette::rim); // the antenna, under its glowing tip
                          layer.drawLine (27.0f, 8.0f, 27.0f, 14.0f, 2.0f);
                      });
    backdrop.draw (g);

    // What moves (the antenna's tip, the eyes, the bars) is drawn on every frame; the head and
    // its visor between them are kept.
    drawAntennaTip (g);
    headLayer.refresh (*this, { 0, 12, 54, 38 }, 1, [this] (juce::Graphics& layer) { drawHeadShell (layer); });
    headLayer.draw (g);
    drawFace (g);

    const juce::Rectangle<int> titleArea (60, 0, juce::jmax (0, getWidth() - 60), getHeight());
    titleCache.refresh (*this, titleArea, 1, [this] (juce::Graphics& layer) { drawTitle (layer); });
    titleCache.draw (g);
}

void RobotLogo::drawAntennaTip (juce::Graphics& g) const
{
    drawGlowDot (g, { 27.0f, 6.0f }, 2.6f + 0.8f * stepPulse, pitchColour (shownPitch), 0.7f + stepPulse);
}

void RobotLogo::drawHeadShell (juce::Graphics& g) const
{
    const auto rimLight = palette::rim.brighter (0.2f);
    g.setGradientFill (juce::ColourGradient::vertical (rimLight, 13.0f, palette::panel, 49.0f));
    g.fillRoundedRectangle (5.0f, 13.0f, 44.0f, 36.0f, 9.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 46));
    g.drawRoundedRectangle (5.5f, 13.5f, 43.0f, 35.0f, 9.0f, 1.0f);

    g.setColour (palette::rim);
    g.fillRoundedRectangle (1.0f, 25.0f, 5.0f, 12.0f, 2.0f);
    g.fillRoundedRectangle (48.0f, 25.0f, 5.0f, 12.0f, 2.0f);

    const juce::Rectangle<float> visor (10.0f, 20.0f, 34.0f, 14.0f);
    g.setColour (palette::background);
    g.fillRoundedRectangle (visor, 6.0f);
    g.setColour (palette::accent.withAlpha ((juce::uint8) 89));
    g.drawRoundedRectangle (visor, 6.0f, 1.0f);
}

void RobotLogo::drawFace (juce::Graphics& g) const
{
    const auto pc = pitchColour (shownPitch);
    const auto rimLight = palette::rim.brighter (0.2f);
    const float ey = eyeCentreY (shownPitch);
    const float sway = swayOf (elapsed, awake);
    const float eh = 7.0f * juce::jmax (eyeOpen, 0.12f);
    const float gh = eh + 5.0f;
    const auto highlight = juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, 0.8f * eyeOpen) * 255.0f));
    for (const float x : { 19.0f, 35.0f })
    {
        const float cx = x + sway;
        g.setColour (pc.withAlpha ((juce::uint8) 64));
        g.fillEllipse (cx - 6.0f, ey - gh / 2.0f, 12.0f, gh);
        g.setColour (pc);
        g.fillEllipse (cx - 3.5f, ey - eh / 2.0f, 7.0f, eh);
        g.setColour (highlight);
        g.fillEllipse (cx - 2.2f, ey - 2.2f, 2.0f, 2.0f);
    }

    // Alternate bars jump when a step starts (odd and even steps take turns).
    g.setColour (rimLight);
    for (int i = 0; i < 4; ++i)
    {
        const float barHeight = 5.0f + 2.0f * stepPulse * (float) ((i + lastStep) % 2);
        g.fillRoundedRectangle (17.0f + 5.5f * (float) i, 39.0f, 3.0f, barHeight, 1.0f);
    }
}

void RobotLogo::drawTitle (juce::Graphics& g) const
{
    const auto nameFont = uiFont (31.0f, juce::Font::bold, 0.1f);
    const juce::String first ("VEXO"), second ("TUNE");
    const float w1 = juce::GlyphArrangement::getStringWidth (nameFont, first);

    g.setFont (nameFont);
    g.setColour (palette::text);
    g.drawText (first, juce::Rectangle<float> (62.0f, 2.0f, w1 + 4.0f, 36.0f), juce::Justification::centredLeft, false);
    g.setGradientFill (juce::ColourGradient::horizontal (palette::accent, w1 + 66.0f, palette::accent2, w1 + 176.0f));
    g.drawText (second, juce::Rectangle<float> (w1 + 66.0f, 2.0f, 140.0f, 36.0f), juce::Justification::centredLeft, false);

    g.setFont (uiFont (9.5f, juce::Font::bold, 0.38f));
    g.setColour (palette::textDim);
    g.drawText ("STEP PITCH AUTOMATOR", juce::Rectangle<float> (63.0f, 37.0f, 240.0f, 12.0f), juce::Justification::centredLeft, false);
}
