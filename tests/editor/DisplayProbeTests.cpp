// Pixel probes of the displays' drawing rules that no other test sees: what the wheel shows at
// the edges of its range, the step editor's glide path and states, the logo's step pulse and
// the glass's posts in front of and behind the glass.

#include "displays/GlassBody.h"
#include "displays/PitchWheel.h"
#include "displays/StepSequencer.h"
#include "editor/Palette.h"
#include "editor/RobotLogo.h"
#include "editor/VexoLookAndFeel.h"
#include "engine/ParameterIDs.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/MessageThread.h"
#include "tests/support/PixelProbes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace id = ParameterIDs;

// A processor and one display at its place in the editor, in the first theme.
template <typename Display>
class DisplayProbe : public ::testing::Test
{
protected:
    // The whole set-up runs inside onMessageThread, as the tests' own bodies do. The theme comes
    // first, so the display is built with its colours in place, and the processor comes before the
    // display, which is constructed from a reference to it.
    void SetUp() override
    {
        test::onMessageThread ([this]
        {
            applyTheme (0);
            processor = std::make_unique<VexotuneProcessor>();
            processor->prepareToPlay (48000.0, 480);
            display = std::make_unique<Display> (*processor);
            display->setLookAndFeel (&look);
        });
    }

    // Undoes SetUp in reverse. The look-and-feel is detached while the display still exists, and
    // the display goes before the processor it was built on. Resetting both here destroys them
    // inside onMessageThread instead of in the fixture's own destructor.
    void TearDown() override
    {
        test::onMessageThread ([this]
        {
            display->setLookAndFeel (nullptr);
            display.reset();
            processor.reset();
        });
    }

    // At scale 1 one image pixel is one component unit, so the probes can use the display's own
    // coordinates as pixel positions. The picture shows the state after the last tick, so tick
    // after changing a value.
    juce::Image snapshot() { return display->createComponentSnapshot (display->getLocalBounds(), true, 1.0f); }

    // Declared before the display, so it is destroyed after it: JUCE needs a look-and-feel to
    // outlive the components that use it.
    VexoLookAndFeel look;
    std::unique_ptr<VexotuneProcessor> processor;
    std::unique_ptr<Display> display;
};

//==============================================================================
class WheelProbe : public DisplayProbe<PitchWheel>
{
protected:
    // The base SetUp is called outside the lambda because it makes its own trip to the message
    // thread. The bounds must be set before any test asks for a position, since the ring's radius
    // and centre are read from the laid-out display.
    void SetUp() override
    {
        DisplayProbe::SetUp();
        test::onMessageThread ([this]
        {
            display->setBounds (0, 0, 356, 360);
            processor->currentPitch = 12.0f; // the needle's dot away from the top of the ring
            display->tick (1.0f / 30.0f, false);
        });
    }

    // A square box centred on a point given in the wheel's own polar terms. Rounding outwards to
    // whole pixels can make the box slightly larger than `size`, so the counts taken in it are
    // compared with loose minimums or with exactly zero.
    juce::Rectangle<int> around (float radius, float semitones, float size) const
    {
        return juce::Rectangle<float> (size, size).withCentre (display->pointAt (radius, display->angleOf (semitones)))
            .getSmallestIntegerContainer();
    }

    // Measured up from the bottom edge: at the fixture's height of 360 the box covers x 14 to 184
    // and y 328 to 348.
    juce::Rectangle<int> readoutArea() const { return { 14, display->getHeight() - 32, 170, 20 }; }
};

TEST_F (WheelProbe, AtIntensityZeroADotMarksTheTopOfTheRingInsteadOfTheLimitArc)
{
    test::onMessageThread ([this]
    {
        const auto top = around (display->getRingRadius(), 0.0f, 8.0f);
        for (const float intensity : { 1.0f, 0.5f, 0.0f })
        {
            // Written straight into the processor, as this fixture runs no audio blocks. The tick
            // that follows lets the wheel take the value up before it is drawn.
            processor->intensityScale = intensity;
            display->tick (1.0f / 30.0f, false);
            const int dot = test::pixelsNear (snapshot(), top, palette::text);
            // Zero is the one value in the list that takes this branch. At 0.5 the dot must still
            // be absent, which shows that it marks the end of the range and does not fade in as
            // the intensity falls.
            if (intensity < 0.001f)
                EXPECT_GT (dot, 12);
            else
                EXPECT_EQ (dot, 0) << intensity;
        }
    });
}

TEST_F (WheelProbe, AScaleLabelHidesWhenALimitComesWithinAnEighthOfTheRange)
{
    test::onMessageThread ([this]
    {
        const auto label = around (display->getRingRadius() + 33.0f, -12.0f, 14.0f);
        struct Case { float lowLimit; bool shown; };
        // An eighth of 24 semitones is 3. The label stands at -12, so -8 is 4 away and leaves it
        // visible, while -9 and -15 are exactly 3 away, one on either side, and hide it. The
        // boundary itself therefore counts as too close.
        for (const auto c : { Case { -24.0f, true }, Case { -8.0f, true }, Case { -9.0f, false }, Case { -15.0f, false } })
        {
            test::setPlain (*processor, id::lowLimit, c.lowLimit);
            display->tick (1.0f / 30.0f, false);
            const int ink = test::pixelsNear (snapshot(), label, palette::textDim);
            if (c.shown)
                EXPECT_GT (ink, 6) << c.lowLimit;
            else
                EXPECT_EQ (ink, 0) << c.lowLimit;
        }
    });
}

TEST_F (WheelProbe, TheReadoutBrightensWhenTheWheelMovesAndNamesAReducedIntensity)
{
    test::onMessageThread ([this]
    {
        struct Case { float wheel, intensity; bool bright, showsIntensity; };
        // Each of the last two cases changes one thing. Moving the wheel brightens the text
        // without adding the intensity, and halving the intensity adds its text while the readout
        // stays dim.
        for (const auto c : { Case { 0.0f, 1.0f, false, false }, Case { 1.5f, 1.0f, true, false }, Case { 0.0f, 0.5f, false, true } })
        {
            test::setPlain (*processor, id::wheel, c.wheel);
            processor->intensityScale = c.intensity;
            display->tick (1.0f / 30.0f, false);
            const auto image = snapshot();
            const auto readout = readoutArea();
            // The background is taken from the picture as the readout's commonest colour, so the
            // expected contrast is worked out against what was really drawn. The tolerance is 15 %
            // of that contrast, which leaves room for softened glyph edges.
            const auto behind = test::commonColour (image, readout);
            const auto expected = c.bright ? palette::text : palette::textDim;
            EXPECT_NEAR (test::labelContrast (image, readout), contrastRatio (expected, behind), 0.15f * contrastRatio (expected, behind))
                << c.wheel;

            // "WHEEL  0.00" ends before x = 100; "   INT 50%" follows it.
            const auto tail = readout.withTrimmedLeft (100 - readout.getX());
            // The readout starts at x = 14, so trimming 86 pixels leaves x 100 to 184. Comparing
            // two booleans checks both directions: ink must be there at 50 % and must be missing
            // at full intensity.
            EXPECT_EQ (test::inkPixels (image, tail, behind, 2.0f) > 10, c.showsIntensity) << c.intensity;
        }
    });
}

//==============================================================================
class StepProbe : public DisplayProbe<StepSequencer>
{
protected:
    void SetUp() override
    {
        DisplayProbe::SetUp();
        test::onMessageThread ([this]
        {
            display->setBounds (0, 0, 1092, 134); // its place in the editor
            // With these limits, step values of 0 and 1 put the first bar at -12 and the second at
            // +12. The glide between them then covers the full span that the glide test divides
            // by, and the two steps give the number test exactly one other step to check.
            test::setPlain (*processor, id::lowLimit, -12.0f);
            test::setPlain (*processor, id::highLimit, 12.0f);
            test::setPlain (*processor, id::snap, 0.0f);
            test::setPlain (*processor, id::steps, 2.0f);
            test::setPlain (*processor, VexotuneProcessor::stepParameterID (0), 0.0f);
            test::setPlain (*processor, VexotuneProcessor::stepParameterID (1), 1.0f);
            settle();
        });
    }

    // Runs 60 frames of 1/30 s, two seconds of display time, so that eased movements have come to
    // rest. Without it, two snapshots could differ because a bar was still moving and not because
    // of the setting under test.
    void settle()
    {
        for (int frame = 0; frame < 60; ++frame)
            display->tick (1.0f / 30.0f, true);
    }
};

TEST_F (StepProbe, TheGlidePathLeavesAndLandsAsItsCurveSays)
{
    test::onMessageThread ([this]
    {
        test::setPlain (*processor, id::glideSync, 1.0f);
        const auto view = display->currentView();
        const float x1 = view.grid.getX() + view.columnWidth; // where step 2 begins

        // The glide's midpoint, half of 50 % of the column into step 2: the path's height there
        // as a share of the way from step 1 up to step 2.
        const auto shareAtMidGlide = [&] (float curve)
        {
            // Each call sets the curve and puts the glide back to 0 before its first picture, so
            // nothing carries over from the call before. The two pictures differ in the glide
            // alone, which lets the path be found without knowing its colour.
            test::setPlain (*processor, id::glideCurve, curve);
            test::setPlain (*processor, id::glidePct, 0.0f);
            settle();
            const auto plain = snapshot();
            test::setPlain (*processor, id::glidePct, 50.0f);
            settle();
            const auto gliding = snapshot();

            const int x = juce::roundToInt (x1 + 0.25f * view.columnWidth);
            int bestY = -1, bestDifference = 0;
            // The scan goes 2 pixels past the grid at both ends, so a path running close to the
            // low or high limit is still found. The strict comparison below keeps the upper row
            // when two rows differ equally.
            for (int y = (int) view.grid.getY() - 2; y < (int) view.grid.getBottom() + 2; ++y)
            {
                const auto a = plain.getPixelAt (x, y), b = gliding.getPixelAt (x, y);
                const int difference = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                       + std::abs (a.getBlue() - b.getBlue());
                if (difference > bestDifference)
                    bestY = y, bestDifference = difference;
            }
            // The difference sums three channels, so it can reach 765. If nothing changed in the
            // column, bestY is still -1 and the share returned below means nothing; this message
            // then names the real cause.
            EXPECT_GT (bestDifference, 60) << "no path at the glide's midpoint, curve " << curve;
            // Adding 0.5 takes the pixel's centre. Screen y grows downwards, so subtracting from
            // the low limit's y gives 0 at -12 and 1 at +12.
            return (view.yOf (-12.0f) - ((float) bestY + 0.5f)) / (view.yOf (-12.0f) - view.yOf (12.0f));
        };

        EXPECT_NEAR (shareAtMidGlide (0.0f), 0.5f, 0.06f);     // NATURAL: an S, halfway at the middle
        // 0.0625 is 0.5 to the fourth power, and the 0.9375 below is 1 minus that, so the two
        // extreme curves mirror each other at the midpoint.
        EXPECT_NEAR (shareAtMidGlide (-100.0f), 0.0625f, 0.06f); // SNAP: creeps, lands late
        EXPECT_NEAR (shareAtMidGlide (100.0f), 0.9375f, 0.06f);  // SOFT: leaves fast, lands gently
    });
}

TEST_F (StepProbe, AutomationOffDimsTheGridAndSaysSo)
{
    test::onMessageThread ([this]
    {
        const auto grid = display->getGridArea().getSmallestIntegerContainer();
        // The middle third of the grid, 16 pixels high, where the message is expected. This counts
        // its letters; the darkening of the grid is compared in StepSequencerStatesInTwoThemes.
        const auto band = grid.withSizeKeepingCentre (grid.getWidth() / 3, 16);
        for (const bool on : { true, false })
        {
            test::setPlain (*processor, id::automation, on ? 1.0f : 0.0f);
            settle();
            const int words = test::pixelsNear (snapshot(), band, palette::textDim);
            if (on)
                EXPECT_LT (words, 10);
            else
                EXPECT_GT (words, 150);
        }
    });
}

TEST_F (StepProbe, ThePlayingStepsNumberTakesTheAccent)
{
    test::onMessageThread ([this]
    {
        const auto view = display->currentView();
        // The box starts 3 pixels under the grid and is as wide as the step's bar, so the
        // neighbouring step's number stays out of the count.
        const auto numberBox = [&view] (int step)
        {
            return juce::Rectangle<float> (view.barX (step), view.grid.getBottom() + 3.0f, view.barWidth(), 11.0f)
                .getSmallestIntegerContainer();
        };
        // Both steps take a turn, so the accent has to leave the old number as well as reach the
        // new one. With two steps, 1 - playing is always the other one.
        for (const int playing : { 0, 1 })
        {
            processor->currentStep = playing;
            display->tick (1.0f / 30.0f, false);
            const auto image = snapshot();
            // Digits 9.5 units high are mostly edges: count what leans to the accent at all.
            EXPECT_GT (test::pixelsNear (image, numberBox (playing), palette::accent4, 150), 6) << playing;
            EXPECT_EQ (test::pixelsNear (image, numberBox (1 - playing), palette::accent4, 150), 0) << playing;
        }
    });
}

//==============================================================================
TEST (LogoProbe, ANewStepLightsTheAntennaAndLiftsAlternateMouthBars)
{
    test::onMessageThread ([]
    {
        applyTheme (0);
        VexotuneProcessor processor;
        RobotLogo logo (processor);
        logo.setBounds (0, 0, 320, 52);
        // Drawing at four times the size makes one pixel a quarter of a logo unit, fine enough to
        // tell bars of 5 and 7 units apart with a tolerance of 0.6.
        constexpr float scale = 4.0f;
        const auto rimLight = palette::rim.brighter (0.2f);

        // Bar i's height in logo units, read down the middle of its column below the mouth line.
        const auto barHeights = [&]
        {
            const auto image = logo.createComponentSnapshot (logo.getLocalBounds(), true, scale);
            std::array<float, 4> heights {};
            for (int i = 0; i < 4; ++i)
            {
                // Bars are 5.5 units apart, and 1.5 units in is the middle of one. At scale 4 the
                // columns read are x = 74, 96, 118 and 140, from y = 152 down for 48 pixels; a bar
                // of 5 units gives about 20 matching pixels.
                const int x = juce::roundToInt ((17.0f + 5.5f * (float) i + 1.5f) * scale);
                heights[(size_t) i] = (float) test::pixelsNear (image, { x, (int) (38 * scale), 1, (int) (12 * scale) }, rimLight, 30) / scale;
            }
            return heights;
        };
        const auto antennaGlow = [&]
        {
            const auto image = logo.createComponentSnapshot (logo.getLocalBounds(), true, scale);
            return test::inkPixels (image, juce::Rectangle<int> (20, 0, 14, 8) * (int) scale, palette::background, 3.0f);
        };

        processor.currentStep = 0;
        logo.tick (1.0f, true); // idle: the pulse has died away
        // The resting values are measured before any new step, because the glow is judged against
        // this baseline and not against a fixed count.
        const auto restingBars = barHeights();
        const int restingGlow = antennaGlow();
        for (const float h : restingBars)
            EXPECT_NEAR (h, 5.0f, 0.6f);

        // One even and one odd step, so each bar is seen both lifted and at rest. Step 2 lifts
        // bars 1 and 3, as 1 + 2 is odd; step 3 lifts bars 0 and 2.
        for (const int step : { 2, 3 })
        {
            processor.currentStep = step;
            logo.tick (0.001f, false); // a new step: the pulse is at its height
            const auto bars = barHeights();
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR (bars[(size_t) i], (i + step) % 2 != 0 ? 7.0f : 5.0f, 0.6f) << "step " << step << " bar " << i;
            EXPECT_GT (antennaGlow(), restingGlow + 20) << "step " << step;
            // Lets the pulse die away, so the next step starts from rest and its lift cannot be
            // left over from this one.
            logo.tick (1.0f, true);
        }
    });
}

//==============================================================================
TEST (GlassProbe, PostsPassBehindTheGlassAndInFrontOfIt)
{
    // Post 0 turns with the spin: straight in front of the neck at spin 0, straight behind it at
    // half a turn; at a quarter turn no post crosses the middle.
    test::onMessageThread ([]
    {
        applyTheme (0);
        BandLevels bands {};
        bands.fill (0.5f);
        std::vector<SandGrain> grains;
        // Draws one frame in which the spin is the one thing that varies. The frame holds pointers
        // to the bands and the grains, so both are declared outside and outlive the drawing. The
        // grain list stays empty, which keeps loose grains out of the probed pixels.
        const auto draw = [&] (float spin)
        {
            GlassBody::Frame frame;
            frame.centre = { 100.0f, 130.0f };
            frame.halfHeight = 100.0f;
            frame.maxRadius = 60.0f;
            frame.glass = palette::accent;
            frame.spinAngle = spin;
            frame.cycleFraction = 0.0f; // the top bulb full of sand
            frame.inputBands = &bands;
            frame.outputBands = &bands;
            frame.grains = &grains;
            juce::Image image (juce::Image::RGB, 200, 260, true);
            juce::Graphics g (image);
            g.fillAll (palette::background);
            GlassBody (frame).draw (g);
            return image;
        };
        const auto front = draw (0.0f), none = draw (juce::MathConstants<float>::halfPi), back = draw (juce::MathConstants<float>::pi);

        // The middle of the top bulb's sand, 3 px high, where a post at the centre line would cross.
        const juce::Rectangle<int> probe (99, 75, 3, 3);
        const auto mean = [&probe] (const juce::Image& image)
        {
            float sum = 0.0f;
            for (int y = probe.getY(); y < probe.getBottom(); ++y)
                for (int x = probe.getX(); x < probe.getRight(); ++x)
                    sum += image.getPixelAt (x, y).getPerceivedBrightness();
            return sum / (float) (probe.getWidth() * probe.getHeight());
        };
        // The absolute difference accepts a post that is lighter or darker than the sand. On the 0
        // to 1 brightness scale a front post must shift the mean by more than 0.08, while a hidden
        // one may shift it by less than 0.03.
        EXPECT_GT (std::abs (mean (front) - mean (none)), 0.08f) << "a front post shows over the sand";
        EXPECT_LT (std::abs (mean (back) - mean (none)), 0.03f) << "the sand hides a back post";
    });
}
} // namespace
