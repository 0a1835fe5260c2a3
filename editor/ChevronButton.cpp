#include "editor/ChevronButton.h"

#include "editor/Drawing.h"
#include "editor/Palette.h"

ChevronButton::ChevronButton (const juce::String& name, bool right)
    : juce::Button (name), pointsRight (right)
{
}

void ChevronButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = juce::jmax (0.0f, (float) getWidth() - 2.0f);
    const float h = juce::jmax (0.0f, (float) getHeight() - 2.0f);

    g.setColour (down ? palette::accent.withAlpha ((juce::uint8) 0x40) : (highlighted ? palette::panelTop : palette::panel));
    g.fillRoundedRectangle (1.0f, 1.0f, w, h, 7.0f);
    g.setColour (highlighted ? palette::accent.withAlpha ((juce::uint8) 0xCC) : palette::rim);
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 7.0f, 1.2f);

    const float d = h * 0.16f * 0.6f * (pointsRight ? 1.0f : -1.0f);
    const float arm = h * 0.16f * 1.3f;
    const float cx = w / 2.0f + 1.0f, cy = h / 2.0f + 1.0f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - d, cy - arm);
    chevron.lineTo (cx + d, cy);
    chevron.lineTo (cx - d, cy + arm);
    strokeGlowPath (g, chevron, palette::accent, 2.0f, highlighted ? 1.2f : 0.6f);
}
