/*
 * Checks the shared drawing helpers by their results: how often a cached layer renders, whether a
 * text key reacts to its inputs, how numbers and fonts come out, and which colours the look and
 * feel takes from a theme. The parts that need components or fonts run on the message thread
 * through test::onMessageThread. Theme and desktop scale are state shared by the whole process, so
 * a test that changes the scale puts it back, and the look-and-feel test ends on theme 0.
 */
#include "displays/DisplayHelpers.h"
#include "editor/Drawing.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/VexoLookAndFeel.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

namespace
{
TEST (CachedLayer, RendersOnlyWhenSomethingChanged)
{
    test::onMessageThread ([]
    {
        juce::Component component;
        component.setSize (200, 100);
        CachedLayer layer;
        int renders = 0;
        // Counts calls and draws nothing, since only the number of renders matters here.
        const auto render = [&renders] (juce::Graphics&) { ++renders; };

        layer.refresh (component, { 0, 0, 50, 20 }, 7, render);
        layer.refresh (component, { 0, 0, 50, 20 }, 7, render);
        EXPECT_EQ (renders, 1);
        EXPECT_EQ (layer.getImage().getWidth(), 50);

        // This call changes only the key and the next only the area, so each must cost one render:
        // 1 + 2 = 3.
        layer.refresh (component, { 0, 0, 50, 20 }, 8, render); // key
        layer.refresh (component, { 0, 0, 60, 20 }, 8, render); // area
        EXPECT_EQ (renders, 3);

        // Applies the theme that is already in force. The colours stay equal, yet the layer has to
        // render again.
        applyTheme (currentTheme); // theme generation
        layer.refresh (component, { 0, 0, 60, 20 }, 8, render);
        EXPECT_EQ (renders, 4);

        // At scale 2 the area of 60 needs an image 120 pixels wide. The factor goes back to 1
        // before the checks, as the desktop object is shared with the other tests.
        juce::Desktop::getInstance().setGlobalScaleFactor (2.0f); // scale
        layer.refresh (component, { 0, 0, 60, 20 }, 8, render);
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        EXPECT_EQ (renders, 5);
        EXPECT_EQ (layer.getImage().getWidth(), 120);
    });
}

TEST (CachedText, KeyChangesWithEveryInput)
{
    const auto font = juce::Font (juce::FontOptions (12.0f));
    const juce::Rectangle<float> area (10, 20, 100, 15);
    const auto base = cachedTextKey ("LIVE", juce::Colours::red, area, font, juce::Justification::centredLeft);

    // Each entry differs from the base call in exactly one input, so a key that ignored that input
    // would equal the base and name its index below.
    const juce::uint64 variants[] = {
        cachedTextKey ("IDLE", juce::Colours::red, area, font, juce::Justification::centredLeft),
        cachedTextKey ("LIVE", juce::Colours::blue, area, font, juce::Justification::centredLeft),
        cachedTextKey ("LIVE", juce::Colours::red, area.withX (11), font, juce::Justification::centredLeft),
        cachedTextKey ("LIVE", juce::Colours::red, area.withY (21), font, juce::Justification::centredLeft),
        cachedTextKey ("LIVE", juce::Colours::red, area.withWidth (99), font, juce::Justification::centredLeft),
        cachedTextKey ("LIVE", juce::Colours::red, area.withHeight (16), font, juce::Justification::centredLeft),
        cachedTextKey ("LIVE", juce::Colours::red, area, font.withHeight (13.0f), juce::Justification::centredLeft),
        cachedTextKey ("LIVE", juce::Colours::red, area, font.boldened(), juce::Justification::centredLeft),
        cachedTextKey ("LIVE", juce::Colours::red, area, font, juce::Justification::centred),
    };
    for (size_t i = 0; i < std::size (variants); ++i)
        EXPECT_NE (variants[i], base) << "input " << i;
    // The same inputs must give the same key again; otherwise a cache built on it would miss on
    // each call.
    EXPECT_EQ (cachedTextKey ("LIVE", juce::Colours::red, area, font, juce::Justification::centredLeft), base);
}

TEST (DisplayHelpers, FormatSigned)
{
    // A value that rounds to zero gets a space instead of a sign, whichever side it comes from:
    // 0.04 at one decimal and -0.004 at two.
    EXPECT_EQ (formatSigned (0.04f, 1), " 0.0");
    EXPECT_EQ (formatSigned (2.5f, 1), "+2.5");
    EXPECT_EQ (formatSigned (-3.0f, 0), "-3");
    EXPECT_EQ (formatSigned (-0.004f, 2), " 0.00");
    EXPECT_EQ (formatSigned (12.0f, 2), "+12.00");
}

TEST (Fonts, FitToWidthShrinksOnlyWhenNeeded)
{
    test::onMessageThread ([]
    {
        const auto font = uiFont (20.0f, juce::Font::bold);
        const float width = juce::GlyphArrangement::getStringWidth (font, "AUTOMATION");
        EXPECT_FLOAT_EQ (fitFontToWidth (font, "AUTOMATION", width + 10.0f).getHeight(), 20.0f);

        const auto fitted = fitFontToWidth (font, "AUTOMATION", width / 2.0f);
        // Half the width asks for half the height, 20 to 10. The next check allows no overshoot,
        // so the fitted size may only err on the small side.
        EXPECT_NEAR (fitted.getHeight(), 10.0f, 0.05f);
        EXPECT_LE (juce::GlyphArrangement::getStringWidth (fitted, "AUTOMATION"), width / 2.0f);

        EXPECT_FLOAT_EQ (VexoLookAndFeel::toggleFontHeight (40.0f), 13.0f);
        EXPECT_FLOAT_EQ (VexoLookAndFeel::toggleFontHeight (20.0f), 8.5f);
    });
}

TEST (LookAndFeel, TakesItsColoursFromThePalette)
{
    test::onMessageThread ([]
    {
        // The theme is set before the look is built, because the constructor is expected to take
        // its colours from the palette without a further call.
        applyTheme (3);
        VexoLookAndFeel look;
        EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xFF111215));
        EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xFF8FB3FF).withAlpha ((juce::uint8) 0x2E));
        EXPECT_EQ (look.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF1C1F24));
        EXPECT_EQ (look.findColour (juce::TooltipWindow::outlineColourId), juce::Colour (0xFF8FB3FF).withAlpha ((juce::uint8) 0x80));

        applyTheme (1);
        // A look that already exists takes on the new theme through applyPalette().
        look.applyPalette();
        EXPECT_EQ (look.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xFF4FD8E8));
        applyTheme (0);
    });
}
} // namespace
