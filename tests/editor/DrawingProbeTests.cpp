// Pixel probes of shared drawing where a fault would otherwise only show in a snapshot: the
// toggle's lamp and the seven-segment digits.

#include "displays/DisplayHelpers.h"
#include "editor/Palette.h"
#include "editor/VexoLookAndFeel.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

namespace
{
TEST (DrawingProbes, ToggleLampGlowsInTheAccentOnlyWhenOn)
{
    test::onMessageThread ([]
    {
        applyTheme (0);
        VexoLookAndFeel look;
        for (const bool on : { false, true })
        {
            juce::ToggleButton toggle ("AUTO RUN");
            toggle.setLookAndFeel (&look);
            // The accent is handed over by address, so the lamp colour expected below comes from
            // the same palette entry that the toggle was given.
            setAccent (toggle, &palette::accent4);
            toggle.setToggleState (on, juce::dontSendNotification);
            toggle.setBounds (0, 0, 150, 40);

            const auto image = toggle.createComponentSnapshot (toggle.getLocalBounds());
            // With h at 37, a little under the toggle's height of 40, the probe lands on pixel
            // (22, 20): 18.5 + 3.5 across and 18.5 + 1.5 down.
            const float h = 37.0f;
            const auto lamp = image.getPixelAt (juce::roundToInt (h / 2.0f + 3.5f), juce::roundToInt (h / 2.0f + 1.5f));
            EXPECT_EQ (lamp, on ? palette::accent4.brighter (0.4f) : palette::textFaint) << "on " << on;
            toggle.setLookAndFeel (nullptr);
        }
    });
}

TEST (DrawingProbes, SevenSegmentLightsExactlyTheDigitsSegments)
{
    // Segment bits: 0 top, 1 upper right, 2 lower right, 3 bottom, 4 lower left, 5 upper left, 6 middle.
    struct Case { const char* text; int mask; };
    // A mask is the sum of its segments' bits: "2" is 1 + 2 + 8 + 16 + 64 = 91, which leaves out
    // lower right and upper left.
    const Case cases[] = { { "8", 127 }, { "1", 6 }, { "7", 7 }, { "0", 63 }, { "-", 64 }, { "2", 91 }, { "4", 102 } };

    test::onMessageThread ([&]
    {
        const juce::Colour colour (0xFF00FF00);
        const float height = 100.0f, top = 10.0f, left = 10.0f;
        // At height 100 a digit is 52 wide with strokes 11 thick, so the upright digit's centre
        // lines lie at x 15.5 and 56.5 and at y 15.5, 60 and 104.5.
        const float digitWidth = 0.52f * height, m = 0.11f * height;
        const float l = left + m / 2.0f, r = left + digitWidth - m / 2.0f, midX = left + digitWidth / 2.0f;
        const float upper = top + m / 2.0f, middle = top + height / 2.0f, lower = top + height - m / 2.0f;
        const juce::Point<float> centres[7] = { { midX, upper }, { r, (upper + middle) / 2.0f }, { r, (middle + lower) / 2.0f },
                                                { midX, lower }, { l, (middle + lower) / 2.0f }, { l, (upper + middle) / 2.0f },
                                                { midX, middle } };
        for (const auto& c : cases)
        {
            juce::Image image (juce::Image::ARGB, 120, 130, true);
            {
                // The inner scope ends the Graphics before any pixel is read, so the drawing is
                // complete by then.
                juce::Graphics g (image);
                drawSevenSegment (g, c.text, { left, top, 100.0f, height }, colour, juce::Justification::left, 0.0f);
            }
            for (int bit = 0; bit < 7; ++bit)
            {
                // The digits lean right: a point moves by 0.08 of its height above the bottom.
                const auto p = centres[bit];
                // The top segment's centre (36, 15.5) moves right by 0.08 x 94.5 = 7.56 and is
                // read at x 44; the bottom one moves by only 0.44 and stays at 36.
                const auto pixel = image.getPixelAt (juce::roundToInt (p.x + 0.08f * (top + height - p.y)), juce::roundToInt (p.y));
                EXPECT_EQ (pixel.getAlpha() > 200, ((c.mask >> bit) & 1) != 0) << c.text << " segment " << bit;
                EXPECT_GT (pixel.getAlpha(), 10) << c.text << " segment " << bit; // unlit segments still show faintly
            }
        }
    });
}
} // namespace
