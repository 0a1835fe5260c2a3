#include "editor/VexoLookAndFeel.h"

#include "editor/Drawing.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/SoftwareDrawing.h"

namespace
{
juce::Point<float> onCircle (float cx, float cy, float radius, float angle)
{
    return { cx + std::sin (angle) * radius, cy - std::cos (angle) * radius };
}
} // namespace

VexoLookAndFeel::VexoLookAndFeel()
{
    applyPalette();
}

void VexoLookAndFeel::applyPalette()
{
    using namespace palette;
    setColour (juce::PopupMenu::backgroundColourId, panel);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha ((juce::uint8) 0x2E));
    setColour (juce::PopupMenu::highlightedTextColourId, accent);
    setColour (juce::PopupMenu::headerTextColourId, accent2);
    setColour (juce::ComboBox::backgroundColourId, panel);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, rim);
    setColour (juce::ComboBox::arrowColourId, accent);
    setColour (juce::TooltipWindow::backgroundColourId, panel);
    setColour (juce::TooltipWindow::textColourId, text);
    setColour (juce::TooltipWindow::outlineColourId, accent.withAlpha ((juce::uint8) 0x80));
    setColour (juce::AlertWindow::backgroundColourId, panel);
    setColour (juce::AlertWindow::textColourId, text);
    setColour (juce::AlertWindow::outlineColourId, accent);
    setColour (juce::TextEditor::backgroundColourId, background);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::outlineColourId, rim);
    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    setColour (juce::TextButton::buttonColourId, panelTop);
    setColour (juce::TextButton::textColourOffId, text);
}

//==============================================================================
void VexoLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool highlighted, bool down)
{
    const auto accent = getAccent (button, palette::accent);
    const float w = juce::jmax (0.0f, (float) button.getWidth() - 2.0f);
    const float h = juce::jmax (0.0f, (float) button.getHeight() - 2.0f);

    g.setGradientFill (juce::ColourGradient::vertical (palette::panelTop.brighter (highlighted ? 0.15f : 0.0f), 1.0f,
                                                       palette::panel, h + 1.0f));
    g.fillRoundedRectangle (1.0f, 1.0f, w, h, 7.0f);

    const float alpha = down ? 1.0f : (highlighted ? 0.75f : 0.35f);
    g.setColour (accent.withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f)));
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 7.0f, 1.2f);
}

juce::Font VexoLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return uiFont (13.0f, juce::Font::bold, 0.1f);
}

void VexoLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (highlighted ? palette::text : palette::text.withAlpha ((juce::uint8) 0xCC));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

float VexoLookAndFeel::toggleFontHeight (float buttonHeight)
{
    const float h = juce::jmax (0.0f, buttonHeight - 3.0f);
    return juce::jmin (h / 2.0f, 13.0f);
}

void VexoLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const float w = juce::jmax (0.0f, (float) button.getWidth() - 3.0f);
    const float h = juce::jmax (0.0f, (float) button.getHeight() - 3.0f);
    const bool on = button.getToggleState();
    const auto accent = getAccent (button, palette::accent);

    const juce::Rectangle<float> pill (1.5f, 1.5f, w, h);
    g.setColour (on ? accent.withAlpha ((juce::uint8) juce::roundToInt ((down ? 0.28f : 0.16f) * 255.0f))
                    : palette::background.withAlpha ((juce::uint8) 230));
    g.fillRoundedRectangle (pill, h / 2.0f);

    const auto outline = on ? accent.withAlpha ((juce::uint8) (highlighted ? 255 : 204))
                            : (highlighted ? palette::rim.brighter (0.4f) : palette::rim);
    g.setColour (outline);
    g.drawRoundedRectangle (pill, h / 2.0f, 1.2f);

    const juce::Point<float> led (h / 2.0f + 3.5f, h / 2.0f + 1.5f);
    const float radius = 0.22f * h;
    if (on)
    {
        drawGlowDot (g, led, radius, accent, 1.0f);
    }
    else
    {
        g.setColour (palette::textFaint);
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (led));
    }

    const float textX = 0.9f * h + 1.5f;
    const float textWidth = juce::jmax (0.0f, w + 1.5f - textX - 6.0f);
    g.setFont (fitFontToWidth (uiFont (toggleFontHeight ((float) button.getHeight()), juce::Font::bold, 0.08f),
                               button.getButtonText(), textWidth));
    g.setColour (on ? palette::text : palette::textDim);
    g.drawText (button.getButtonText(), juce::Rectangle<float> (textX, 1.5f, textWidth, h), juce::Justification::centred, true);
}

//==============================================================================
juce::Font VexoLookAndFeel::getAlertWindowTitleFont()
{
    return uiFont (18.0f, juce::Font::bold, 0.0f);
}

juce::Font VexoLookAndFeel::getAlertWindowMessageFont()
{
    return uiFont (15.0f, juce::Font::plain, 0.0f);
}

void VexoLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (palette::panel);
    g.setColour (palette::accent.withAlpha ((juce::uint8) 0x59));
    g.drawRect (0, 0, width, height, 1);
}

void VexoLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    LookAndFeel_V4::preparePopupMenuWindow (window);
    // A menu is a window of its own: where Direct2D draws nothing it would stay black.
    if (auto* peer = window.getPeer())
        putOnChosenRenderer (*peer);
}

juce::Font VexoLookAndFeel::getPopupMenuFont()
{
    return uiFont (15.0f, juce::Font::plain, 0.0f);
}

//==============================================================================
void VexoLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const float w = juce::jmax (0.0f, (float) width - 2.0f);
    const float h = juce::jmax (0.0f, (float) height - 2.0f);

    g.setColour (palette::background);
    g.fillRoundedRectangle (1.0f, 1.0f, w, h, 7.0f);
    g.setColour (box.isMouseOver (true) ? palette::accent.withAlpha ((juce::uint8) 0xCC) : palette::rim);
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 7.0f, 1.2f);

    juce::Path arrow;
    arrow.startNewSubPath (w - 17.0f, h / 2.0f - 1.0f);
    arrow.lineTo (w - 13.0f, h / 2.0f + 3.5f);
    arrow.lineTo (w - 9.0f, h / 2.0f - 1.0f);
    strokeGlowPath (g, arrow, palette::accent, 1.5f, 0.6f);
}

juce::Font VexoLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return uiFont (14.0f, juce::Font::bold, 0.08f);
}

void VexoLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (6, 1, box.getWidth() - 26, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    if (label.getJustificationType() != juce::Justification::centred)
    {
        label.setJustificationType (juce::Justification::centred);
        label.repaint();
    }
}

juce::Font VexoLookAndFeel::getLabelFont (juce::Label&)
{
    return uiFont (14.0f, juce::Font::plain, 0.0f);
}

//==============================================================================
void VexoLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float startAngle, float endAngle, juce::Slider& slider)
{
    const float w = juce::jmax (0.0f, (float) width - 12.0f), h = juce::jmax (0.0f, (float) height - 12.0f);
    const float cx = (float) x + 6.0f + w / 2.0f, cy = (float) y + 6.0f + h / 2.0f;
    const float radius = juce::jmin (w, h) / 2.0f;

    const bool hot = slider.isMouseOverOrDragging();
    const auto accent = getAccent (slider, palette::accent);
    const bool bipolar = (bool) slider.getProperties().getWithDefault ("bipolar", false);

    const float value = startAngle + sliderPos * (endAngle - startAngle);
    const float origin = bipolar ? (startAngle + endAngle) / 2.0f : startAngle;

    juce::Path track;
    track.addCentredArc (cx, cy, radius - 3.0f, radius - 3.0f, 0.0f, startAngle, endAngle, true);
    g.setColour (palette::background);
    g.strokePath (track, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (palette::rimLow);
    g.strokePath (track, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float low = juce::jmin (value, origin), high = juce::jmax (value, origin);
    if (std::abs (value - origin) > 0.01f)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, radius - 3.0f, radius - 3.0f, 0.0f, low, high, true);
        const auto arcColour = accent.withBrightness (juce::jmin (1.0f, accent.getBrightness() * (hot ? 1.15f : 1.0f)));
        strokeGlowPath (g, arc, arcColour, 3.0f, hot ? 1.4f : 1.0f);
    }

    for (int i = 0; i <= 20; ++i)
    {
        const float a = startAngle + (float) i * (endAngle - startAngle) / 20.0f;
        const bool lit = bipolar ? (a >= low - 0.001f && a <= high + 0.001f) : a <= value + 0.001f;
        g.setColour (lit ? accent.withAlpha ((juce::uint8) 230) : palette::rim.withAlpha ((juce::uint8) 128));
        g.fillEllipse (juce::Rectangle<float> (2.2f, 2.2f).withCentre (onCircle (cx, cy, 0.74f * radius, a)));
    }

    const float k = 0.6f * radius;
    if (k <= 4.0f)
        return;

    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 0x99), cx, cy + 0.3f * k,
                                             juce::Colours::transparentBlack, cx, cy + 1.5f * k, true));
    g.fillEllipse (juce::Rectangle<float> (3.0f * k, 3.0f * k).withCentre ({ cx, cy + 0.25f * k }));

    g.setGradientFill (juce::ColourGradient (palette::rim.brighter (0.1f), cx - 0.5f * k, cy - 0.8f * k,
                                             palette::panel, cx + 0.4f * k, cy + k, true));
    g.fillEllipse (cx - k, cy - k, 2.0f * k, 2.0f * k);

    g.setColour (juce::Colours::white.withAlpha (hot ? 0.22f : 0.12f));
    g.drawEllipse (cx - k + 0.5f, cy - k + 0.5f, 2.0f * k - 1.0f, 2.0f * k - 1.0f, 1.0f);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    for (int i = 0; i < 24; ++i)
    {
        const float a = value + (float) i * juce::MathConstants<float>::twoPi / 24.0f;
        g.drawLine (juce::Line<float> (onCircle (cx, cy, 0.82f * k, a), onCircle (cx, cy, 0.97f * k, a)), 1.0f);
    }

    juce::Path pointer;
    pointer.startNewSubPath (onCircle (cx, cy, 0.25f * k, value));
    pointer.lineTo (onCircle (cx, cy, 0.78f * k, value));
    strokeGlowPath (g, pointer, accent, 2.2f, 0.8f);
}
