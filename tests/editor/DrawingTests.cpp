/*
 * Checks the drawing helpers by what can be observed of them: how often a layer renders, which
 * pixels it leaves, whether a text key changes, and the strings, font heights and colours that
 * come back. Tests that need components, fonts or a look-and-feel run their body through
 * test::onMessageThread. The blit test has a panel record its own clip and landing place while it
 * paints, then repeats the drawing with JUCE from those records and compares the images. The theme
 * and the desktop scale are shared by the whole process, so a test that changes one puts it back
 * before it ends.
 */
#include "displays/DisplayHelpers.h"
#include "editor/DirectPixels.h"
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
    // The running total of renders is the measure: each refresh either raises it by one or must
    // leave it alone.
    test::onMessageThread ([]
    {
        juce::Component component;
        component.setSize (200, 100);
        CachedLayer layer;
        int renders = 0;
        const auto render = [&renders] (juce::Graphics&) { ++renders; };

        // The first call has nothing kept and renders; the second repeats the same area and key,
        // so the total stays at 1.
        layer.refresh (component, { 0, 0, 50, 20 }, 7, render);
        layer.refresh (component, { 0, 0, 50, 20 }, 7, render);
        EXPECT_EQ (renders, 1);
        EXPECT_EQ (layer.getImage().getWidth(), 50);

        layer.refresh (component, { 0, 0, 50, 20 }, 8, render); // key
        layer.refresh (component, { 0, 0, 60, 20 }, 8, render); // area
        EXPECT_EQ (renders, 3);

        // Applying the theme already in force changes no colour, yet the layer must render again:
        // applying a theme is what counts, not a difference in its colours.
        applyTheme (currentTheme); // theme generation
        layer.refresh (component, { 0, 0, 60, 20 }, 8, render);
        EXPECT_EQ (renders, 4);

        // The scale belongs to the Desktop singleton, so it goes back to 1 right after the one
        // refresh that needs it. The kept image stays at the doubled size, 60 * 2 = 120 pixels
        // wide, because nothing refreshes it afterwards.
        juce::Desktop::getInstance().setGlobalScaleFactor (2.0f); // scale
        layer.refresh (component, { 0, 0, 60, 20 }, 8, render);
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        EXPECT_EQ (renders, 5);
        EXPECT_EQ (layer.getImage().getWidth(), 120);
    });
}

// A panel with a kept picture: a gradient, translucent where the layer is not opaque, over the
// layer's area only (its edge pixels stay partly clear where the area falls between pixels), with
// a hole in it where `holed`. It notes the pixels its paint may touch and where its picture lands.
struct KeptPanel : juce::Component
{
    KeptPanel (bool opaque, bool holed) : hole (holed), alpha (opaque ? 1.0f : 0.7f) { layer.setOpaque (opaque); }

    void paint (juce::Graphics& g) override
    {
        // For the 60 x 40 panel of the test this is 54 x 36 at (3, 2), so the layer starts away
        // from the panel's corner and a wrong offset shows.
        const auto area = getLocalBounds().reduced (3, 2);
        // The key can be constant because hole and alpha are set once, in the constructor.
        layer.refresh (*this, area, 1, [this, area] (juce::Graphics& picture)
        {
            picture.setGradientFill (juce::ColourGradient (juce::Colours::darkslateblue.withAlpha (alpha), area.getTopLeft().toFloat(),
                                                           juce::Colours::orange, area.getBottomRight().toFloat(), false));
            picture.fillRect (area);
            if (hole)
            {
                picture.setColour (juce::Colours::transparentBlack);
                // Filling with a transparent colour through Graphics would blend and change
                // nothing. The low-level call with true overwrites the pixels, leaving x 8 to 14
                // and y 6 to 12 fully clear.
                picture.getInternalContext().fillRect ({ 8, 6, 6, 6 }, true); // replaces what is there
            }
        });
        g.excludeClipRegion ({ 20, 12, 9, 5 }); // a clip of several rectangles
        // Taken after the exclusion above, so that the recorded clip has the gap in it and the
        // reference drawing can leave out the same pixels.
        const auto pixels = DirectPixels::of (g);
        clip = pixels->area;
        // The layer's top-left in image pixels, less the layer's origin, gives the whole pixel
        // where the picture starts. At scale 1.43 with the panel at (10, 7), the corner (3, 2)
        // falls on (18.59, 12.87) before the origin is taken off.
        landsAt = (area.getTopLeft().toFloat().transformedBy (pixels->toImage) - layer.getOrigin()).roundToInt();
        layer.draw (g);
    }

    CachedLayer layer;
    bool hole;
    float alpha; // of the gradient's start: a picture not opaque blends
    juce::RectangleList<int> clip;
    juce::Point<int> landsAt;
};

TEST (CachedLayer, KeptPictureIsBlittedExactlyAsJuceDrawsIt)
{
    test::onMessageThread ([]
    {
        // Each call makes a new image. A juce::Image shares its pixels when copied, so one ground
        // used twice would mix the two drawings.
        const auto ground = []
        {
            // A checked ground, so that whatever blends shows it.
            juce::Image image (juce::Image::ARGB, 190, 130, true, juce::SoftwareImageType());
            juce::Graphics (image).fillCheckerBoard ({ 0.0f, 0.0f, 190.0f, 130.0f }, 3.0f, 3.0f, juce::Colours::white, juce::Colours::teal);
            return image;
        };

        struct Case { float scale; juce::Point<int> at; };
        // The factor 1.43 puts the panel's edges between pixels, and two positions give different
        // fractions. In the last case the panel would end at (210, 140), outside the 190 x 130
        // image.
        for (const auto& c : { Case { 1.0f, { 10, 7 } }, Case { 1.43f, { 10, 7 } }, Case { 1.43f, { 3, 11 } },
                               Case { 2.0f, { 5, 4 } }, Case { 1.0f, { 150, 100 } } }) // the last reaches past the window
        {
            for (const bool opaque : { true, false })
            {
                const auto paintWith = [&c, &ground, opaque] (bool holed)
                {
                    juce::Component window, scaler;
                    KeptPanel panel (opaque, holed);
                    window.setSize (190, 130);
                    window.addAndMakeVisible (scaler);
                    scaler.setBounds (0, 0, 190, 130);
                    // The scale sits on a parent, so the panel keeps its unscaled bounds and meets
                    // the scale only through the graphics context.
                    scaler.setTransform (juce::AffineTransform::scale (c.scale));
                    scaler.addAndMakeVisible (panel);
                    panel.setBounds (juce::Rectangle<int> (60, 40).withPosition (c.at));

                    auto drawn = ground();
                    juce::Graphics g (drawn);
                    // This must come before the reference drawing: the panel's paint fills the
                    // layer, clip and landsAt that are used there.
                    window.paintEntireComponent (g, true);

                    // What JUCE draws of the same picture in the same pixels.
                    auto expected = ground();
                    juce::Graphics reference (expected);
                    reference.reduceClipRegion (panel.clip);
                    reference.drawImageAt (panel.layer.getImage(), panel.landsAt.x, panel.landsAt.y);
                    return std::pair { drawn, expected };
                };

                const auto [drawn, expected] = paintWith (false);
                int differing = 0;
                // The whole image is compared, so a pixel painted outside the clip counts as well
                // as a wrong one inside it.
                for (int y = 0; y < 130; ++y)
                    for (int x = 0; x < 190; ++x)
                        differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
                EXPECT_EQ (differing, 0) << "scale " << c.scale << " at " << c.at.toString() << (opaque ? ", opaque" : "");

                // A hole left in an opaque picture, against its promise, lands as it is: the
                // ground does not show through, so the picture was copied, not blended.
                if (opaque && c.at.x < 100)
                {
                    // The point (10, 8) of the panel lies in the hole and clear of the excluded
                    // rectangle. At scale 1.43 and position (10, 7) it is (20, 15) * 1.43, which
                    // truncates to pixel (28, 21).
                    const auto inHole = ((c.at.toFloat() + juce::Point<float> (10.0f, 8.0f)) * c.scale).toInt();
                    EXPECT_EQ (paintWith (true).first.getPixelAt (inHole.x, inHole.y).getAlpha(), 0) << "scale " << c.scale;
                    // The run without a hole has colour at the same pixel, so the clear one above
                    // comes from the hole.
                    EXPECT_NE (expected.getPixelAt (inHole.x, inHole.y).getAlpha(), 0);
                }
            }
        }
    });
}

TEST (CachedText, KeyChangesWithEveryInput)
{
    const auto font = juce::Font (juce::FontOptions (12.0f));
    const juce::Rectangle<float> area (10, 20, 100, 15);
    const auto base = cachedTextKey ("LIVE", juce::Colours::red, area, font, juce::Justification::centredLeft);

    // Each variant differs from the base in exactly one input, so a failing index names the input
    // that the key leaves out.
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
    // Equal inputs must give the base key again, or a cached text would never be found.
    EXPECT_EQ (cachedTextKey ("LIVE", juce::Colours::red, area, font, juce::Justification::centredLeft), base);
}

TEST (DisplayHelpers, FormatSigned)
{
    // A value that rounds to zero gets a space in place of its sign, from either side: 0.04 at one
    // decimal and -0.004 at two show neither plus nor minus.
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
        // Text width follows font height, so half the width needs about half of 20. The height has
        // a tolerance, but the fitted text may not be wider than asked.
        EXPECT_NEAR (fitted.getHeight(), 10.0f, 0.05f);
        EXPECT_LE (juce::GlyphArrangement::getStringWidth (fitted, "AUTOMATION"), width / 2.0f);

        // Not proportional: halving the toggle's height from 40 to 20 takes the font from 13 to
        // 8.5.
        EXPECT_FLOAT_EQ (VexoLookAndFeel::toggleFontHeight (40.0f), 13.0f);
        EXPECT_FLOAT_EQ (VexoLookAndFeel::toggleFontHeight (20.0f), 8.5f);
    });
}

TEST (LookAndFeel, TakesItsColoursFromThePalette)
{
    test::onMessageThread ([]
    {
        // The theme is set before the look-and-feel is built, which has to pick up its colours on
        // construction.
        applyTheme (3);
        VexoLookAndFeel look;
        EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xFF111215));
        EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xFF8FB3FF).withAlpha ((juce::uint8) 0x2E));
        EXPECT_EQ (look.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF1C1F24));
        EXPECT_EQ (look.findColour (juce::TooltipWindow::outlineColourId), juce::Colour (0xFF8FB3FF).withAlpha ((juce::uint8) 0x80));

        applyTheme (1);
        // An existing look-and-feel is brought up to date by this call after the palette has
        // changed.
        look.applyPalette();
        EXPECT_EQ (look.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xFF4FD8E8));
        applyTheme (0);
    });
}
} // namespace
