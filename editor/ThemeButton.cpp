#include "editor/ThemeButton.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/ReducedMotion.h"
#include "editor/SoftwareDrawing.h"

namespace
{
constexpr float nameLeft = 38.5f;

// Right edge of the outline (the bounds inset by half a unit).
float outlineRight (float width)
{
    return 0.5f + juce::jmax (0.0f, width - 1.0f);
}

float nameRoom (float width)
{
    return juce::jmax (0.0f, juce::jmax (0.0f, outlineRight (width) - nameLeft) - 14.0f);
}
} // namespace

ThemeButton::ThemeButton()
{
    setTooltip ("Colour theme (applies to every Vexotune window)");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::PopupMenu ThemeButton::buildMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("THEME");
    const auto& themes = getThemes();
    for (int i = 0; i < (int) themes.size(); ++i)
        menu.addItem (i + 1, themes[(size_t) i].name, true, i == currentTheme);
    menu.addSeparator();
    menu.addItem (reducedMotionItem, "Reduced motion", true, reducedMotion());
    if (softwareDrawingOffered())
        menu.addItem (softwareDrawingItem, "Software drawing", true, softwareDrawingChosen());
    return menu;
}

void ThemeButton::handleMenuResult (int result)
{
    if (result == softwareDrawingItem)
        chooseSoftwareDrawing (! softwareDrawingChosen());
    else if (result == reducedMotionItem)
        chooseReducedMotion (! reducedMotion());
    else if (result > 0)
        selectTheme (result - 1);
}

void ThemeButton::mouseDown (const juce::MouseEvent&)
{
    auto menu = buildMenu();
    menu.setLookAndFeel (&getLookAndFeel()); // a menu window does not inherit the editor's look
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), handleMenuResult);
}

juce::Font ThemeButton::nameFont (const juce::String& name, float buttonWidth)
{
    return fitFontToWidth (uiFont (10.5f, juce::Font::bold, 0.04f), name, nameRoom (buttonWidth));
}

void ThemeButton::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, (float) getHeight() - 1.0f));
    const bool hovered = isMouseOver();

    g.setColour (palette::background);
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (hovered ? palette::accent.withAlpha ((juce::uint8) 204) : palette::rim);
    g.drawRoundedRectangle (r, 5.0f, 1.0f);

    const float cy = r.getHeight() * 0.5f + 0.5f;
    for (int i = 0; i < 5; ++i)
    {
        g.setColour (palette::pitchStops[i]);
        g.fillRect (juce::Rectangle<float> (6.5f + 6.0f * (float) i, cy - 3.0f, 5.0f, 6.0f));
    }

    const juce::String name (getThemes()[(size_t) currentTheme].name);
    g.setFont (nameFont (name, width));
    g.setColour (hovered ? palette::text : palette::text.withAlpha ((juce::uint8) 204));
    g.drawText (name, juce::Rectangle<float> (nameLeft, 0.5f, nameRoom (width), r.getHeight()),
                juce::Justification::centredLeft, false);

    const float right = r.getRight();
    juce::Path chevron;
    chevron.startNewSubPath (right - 11.0f, cy - 1.5f);
    chevron.lineTo (right - 8.0f, cy + 2.0f);
    chevron.lineTo (right - 5.0f, cy - 1.5f);
    g.setColour (palette::accent);
    g.strokePath (chevron, juce::PathStrokeType (1.3f));
}
