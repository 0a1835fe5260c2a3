// The robot logo's frame logic and drawing, and the about sheet.

#include "editor/AboutOverlay.h"
#include "editor/Palette.h"
#include "editor/RobotLogo.h"
#include "editor/VexotuneEditor.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/PixelProbes.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
using LogoTest = test::ProcessorTest;

// Centre of the pixels drawn in `colour` inside the visor, in logo units (rendered at 4x).
juce::Point<float> eyeCentroid (RobotLogo& logo, juce::Colour colour)
{
    constexpr float scale = 4.0f;
    const auto image = logo.createComponentSnapshot (logo.getLocalBounds(), true, scale);
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = (int) (20 * scale); y < (int) (34 * scale); ++y)
        for (int x = (int) (10 * scale); x < (int) (44 * scale); ++x)
            if (image.getPixelAt (x, y) == colour)
            {
                sumX += x;
                sumY += y;
                ++count;
            }
    EXPECT_GT (count, 100);
    return { (float) (sumX / juce::jmax (1, count) / scale), (float) (sumY / juce::jmax (1, count) / scale) };
}

TEST_F (LogoTest, EyesTakeThePitchColourAndTiltWithThePitch)
{
    EXPECT_FLOAT_EQ (RobotLogo::eyeCentreY (24.0f), 27.0f - 1.8f);
    EXPECT_FLOAT_EQ (RobotLogo::eyeCentreY (-24.0f), 27.0f + 1.8f);
    EXPECT_FLOAT_EQ (RobotLogo::eyeCentreY (48.0f), 27.0f - 1.8f);

    test::onMessageThread ([this]
    {
        applyTheme (0);
        const auto eyesAt = [this] (float pitch)
        {
            RobotLogo logo (*processor);
            logo.setBounds (18, 6, 320, 52);
            processor->currentPitch = pitch;
            for (int i = 0; i < 40; ++i)
                logo.tick (0.05f, false);
            EXPECT_NEAR (logo.getShownPitch(), pitch, 0.01f);
            return eyeCentroid (logo, pitchColour (logo.getShownPitch()));
        };

        const auto up = eyesAt (24.0f), level = eyesAt (0.0f), down = eyesAt (-24.0f);
        EXPECT_NEAR (level.y, 27.0f, 0.5f);
        EXPECT_NEAR (level.y - up.y, 1.8f, 0.3f);
        EXPECT_NEAR (down.y - level.y, 1.8f, 0.3f);
        EXPECT_NEAR (level.x, 27.0f + std::sin (2.0f * 1.3f) * 2.0f, 0.5f); // both eyes, swayed after 2 s
    });
}

TEST_F (LogoTest, BlinksOnASeededTimerAndReopensWithinASeventhOfASecond)
{
    test::onMessageThread ([this]
    {
        RobotLogo logo (*processor);
        logo.setBounds (18, 6, 320, 52);
        logo.setBlinkSeed (42);
        juce::Random model (42);

        const float dt = 0.125f; // exact in binary: the timer reaches 0 exactly
        for (int i = 0; i < 19; ++i)
            logo.tick (dt, true);
        EXPECT_FLOAT_EQ (logo.getEyeOpen(), 1.0f);
        logo.tick (dt, true);                                  // 2.5 s: shut, then reopening by 7 dt
        EXPECT_FLOAT_EQ (logo.getEyeOpen(), 7.0f * dt);
        EXPECT_FLOAT_EQ (logo.getBlinkTimer(), 2.5f + (float) model.nextInt (3000) * 0.001f);
        logo.tick (dt, true);
        EXPECT_FLOAT_EQ (logo.getEyeOpen(), 1.0f);
    });
}

TEST_F (LogoTest, IdleFreezesPitchAndStepsAndSettlesTheSway)
{
    test::onMessageThread ([this]
    {
        RobotLogo logo (*processor);
        logo.setBounds (18, 6, 320, 52);
        logo.setBlinkSeed (7);
        processor->currentStep = 0;

        const float dt = 0.125f; // exact in binary
        logo.tick (dt, false);                    // step 0 differs from the initial -1
        EXPECT_FLOAT_EQ (logo.getStepPulse(), 1.0f - 3.0f * dt);

        processor->currentPitch = 12.0f;
        processor->currentStep = 1;
        for (int i = 0; i < 4; ++i)
            logo.tick (dt, true);
        EXPECT_FLOAT_EQ (logo.getShownPitch(), 0.0f);
        EXPECT_FLOAT_EQ (logo.getStepPulse(), 0.0f);
        EXPECT_FLOAT_EQ (logo.getAwake(), 0.0f);  // half a second idle: no sway

        const int repaints = logo.getRepaintCount();
        for (int i = 0; i < 6; ++i)
            logo.tick (dt, true);                 // nothing visible moves (no blink before 2.5 s)
        EXPECT_EQ (logo.getRepaintCount(), repaints);

        logo.tick (dt, false);                    // live again: the new step and the pitch arrive
        EXPECT_GT (logo.getRepaintCount(), repaints);
        EXPECT_FLOAT_EQ (logo.getStepPulse(), 1.0f - 3.0f * dt);
        EXPECT_GT (logo.getShownPitch(), 0.0f);
    });
}

TEST_F (LogoTest, AClickOnTheLogoShowsTheAboutSheetAndAnyPressHidesIt)
{
    test::onMessageThread ([this]
    {
        juce::Component canvas;
        canvas.setSize (1120, 700);
        RobotLogo logo (*processor);
        AboutOverlay about;
        canvas.addAndMakeVisible (logo);
        canvas.addChildComponent (about);
        logo.setBounds (18, 6, 320, 52);
        about.setBounds (canvas.getLocalBounds());
        logo.onClick = [&about]
        {
            about.setVisible (true);
            about.toFront (false);
        };

        EXPECT_EQ (logo.getTooltip(), "About Vexotune");
        struct Press { juce::Point<float> at; juce::ModifierKeys mods; };
        for (const auto& press : { Press { { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier },
                                   Press { { 560.0f, 350.0f }, juce::ModifierKeys::rightButtonModifier },
                                   Press { { 1100.0f, 690.0f }, juce::ModifierKeys::middleButtonModifier } })
        {
            test::click (logo, { 30.0f, 30.0f });
            EXPECT_TRUE (about.isVisible());
            about.mouseDown (test::mouseAt (about, press.at, press.mods));
            EXPECT_FALSE (about.isVisible());
        }
        EXPECT_EQ (AboutOverlay::helpLines().size(), 13);
        for (const auto& line : AboutOverlay::helpLines())
            EXPECT_NE (line.substring (0, 17).trimEnd(), line.trimEnd()) << line; // a 17-character label column
    });
}
using AboutSheetTest = test::EditorTest;

TEST_F (AboutSheetTest, TheLongestHelpLineIsDrawnWholeInTheEditor)
{
    test::onMessageThread ([this]
    {
        auto& content = editor->getContent();
        test::click (content.getLogo(), { 30.0f, 26.0f });
        const auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);

        const auto font = AboutOverlay::helpFont();
        const auto& lines = AboutOverlay::helpLines();
        int longest = 0;
        for (int i = 1; i < lines.size(); ++i)
            if (juce::GlyphArrangement::getStringWidth (font, lines[i]) > juce::GlyphArrangement::getStringWidth (font, lines[longest]))
                longest = i;
        const float width = juce::GlyphArrangement::getStringWidth (font, lines[longest].trimEnd());
        EXPECT_LE (width, (float) AboutOverlay::textWidth) << lines[longest];

        // Its row as drawn is the whole line, drawn without a width limit: no ellipsis, nothing cut.
        const int left = (content.getWidth() - AboutOverlay::panelWidth) / 2 + AboutOverlay::textLeft;
        const int top = (content.getHeight() - AboutOverlay::panelHeight) / 2 + AboutOverlay::firstRowTop + longest * AboutOverlay::rowHeight;
        const juce::Rectangle<int> row (left, top, AboutOverlay::textWidth + 20, AboutOverlay::rowHeight);
        const auto behind = test::commonColour (image, row);
        juce::Image whole (juce::Image::RGB, content.getWidth(), content.getHeight(), true);
        {
            juce::Graphics g (whole);
            g.fillAll (behind);
            g.setFont (font);
            g.setColour (palette::text.withAlpha ((juce::uint8) 209));
            g.drawText (lines[longest], row.toFloat().withWidth (4000.0f), juce::Justification::centredLeft, false);
        }
        int differingColumns = 0, inkColumns = 0;
        for (int x = row.getX(); x < row.getRight(); ++x)
        {
            const juce::Rectangle<int> column (x, row.getY(), 1, row.getHeight());
            const bool drawn = test::inkPixels (image, column, behind, 2.0f) > 0;
            inkColumns += drawn ? 1 : 0;
            differingColumns += drawn != (test::inkPixels (whole, column, behind, 2.0f) > 0) ? 1 : 0;
        }
        EXPECT_GT (inkColumns, 200);
        EXPECT_LE (differingColumns, 2) << lines[longest];
    });
}

TEST (AboutSheet, TheCreditLineGivesTheVersionAndTheFormatsThisBuildShips)
{
    // The Linux build ships the VST3, the LV2 and the Standalone; there is no AU.
    const auto version = juce::String ("v") + VEXOTUNE_PROJECT_VERSION + "   ";
    EXPECT_TRUE (AboutOverlay::creditLine().startsWith (version)) << AboutOverlay::creditLine();
    auto formats = juce::StringArray::fromTokens (
        AboutOverlay::creditLine().fromFirstOccurrenceOf (version, false, false).upToFirstOccurrenceOf ("   ", false, false), " /", "");
    formats.removeEmptyStrings();
    EXPECT_EQ (formats.joinIntoString (","), "VST3,LV2,Standalone") << AboutOverlay::creditLine();
    EXPECT_TRUE (AboutOverlay::creditLine().endsWith ("   Created by @Kestrowe"));
}
} // namespace
