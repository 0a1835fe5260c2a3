/*
 * Tests the hourglass at two levels. The fixture runs a HourglassDisplay on a real processor,
 * feeds it tones and ticks it by hand, then reads back its flip, spin, meters, repaint count and
 * texts. The geometry tests build a GlassBody straight from a Frame of numbers, with no processor
 * or component, and compare sand, outline and glints with values worked out by formula. Time
 * passes only through the tick lengths and the audio played, so results do not depend on the
 * machine's speed.
 */
#include "displays/GlassBody.h"
#include "displays/HourglassDisplay.h"
#include "editor/VexoLookAndFeel.h"
#include "engine/ParameterIDs.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
namespace id = ParameterIDs;
constexpr float frame = 1.0f / 30.0f;

// The display is created without an editor around it, so the fixture does what an editor would do
// for it, including its look and its size.
class HourglassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::onMessageThread ([this]
        {
            processor = std::make_unique<VexotuneProcessor>();
            processor->prepareToPlay (48000.0, 480);
            // Set by hand because no editor is opened; the processor passes audio on for display
            // only while this is true.
            processor->editorOpen = true;
            glass = std::make_unique<HourglassDisplay> (*processor);
            // A fixed seed makes the grains fall the same way in each run.
            glass->setGrainSeed (42);
            glass->setLookAndFeel (&look);
            glass->setBounds (0, 0, 356, 360);
        });
    }

    void TearDown() override
    {
        test::onMessageThread ([this]
        {
            // The display lets go of the look and is destroyed before the processor it was built
            // on.
            glass->setLookAndFeel (nullptr);
            glass.reset();
            processor.reset();
        });
    }

    // Plays a tone for `frames` display frames of 1/30 s, ticking the display after each; the
    // last frame is a drawing (even) frame.
    void playFrames (int frames, double frequency, float amplitude)
    {
        for (int i = 0; i < frames; ++i)
        {
            // 4 x 400 samples at 48 kHz last exactly 1/30 s, so audio and display time advance
            // together.
            test::playTone (*processor, 4, frequency, amplitude, 400);
            // Counts back from the end to make the last frame a drawing one. A call with a single
            // frame therefore always draws, and a call with ten draws five times.
            glass->tick (frame, false, (frames - 1 - i) % 2 == 0);
        }
    }

    // Steps in free milliseconds, dry output only (the output is the input, delayed).
    void freeSteps (int steps, float milliseconds)
    {
        // The free rate counts only with sync off; a cycle then lasts steps x milliseconds.
        test::setPlain (*processor, id::sync, 0.0f);
        test::setPlain (*processor, id::rateMs, milliseconds);
        test::setPlain (*processor, id::steps, (float) steps);
    }

    VexoLookAndFeel look;
    std::unique_ptr<VexotuneProcessor> processor;
    std::unique_ptr<HourglassDisplay> glass;
};

//==============================================================================
TEST_F (HourglassTest, ALongCycleFlipsTheGlassAShortOneOnlyFlashes)
{
    test::onMessageThread ([this]
    {
        // 8 steps of 250 ms: a 2 s cycle, turned over in 0.18 x 2 = 0.36 s.
        freeSteps (8, 250.0f);
        // Stays at -1 until the flip is seen, which also ends the loop below; 70 frames leave some
        // room beyond the 60 of a 2 s cycle.
        int flipStart = -1;
        for (int i = 0; i < 70 && flipStart < 0; ++i)
        {
            playFrames (1, 220.0, 0.3f);
            if (glass->getFlipProgress() >= 0.0f)
                flipStart = i;
        }
        // Index 59 is the 60th frame, the earliest at which 2 s of audio have been played.
        ASSERT_GE (flipStart, 59);
        EXPECT_FLOAT_EQ (glass->getFlipDuration(), 0.36f);
        EXPECT_EQ (glass->getGrainCount(), 0u);
        for (int i = 1; i < 10; ++i)
            playFrames (1, 220.0, 0.3f);
        EXPECT_GE (glass->getFlipProgress(), 0.9f); // 10 frames of 1/30 s: 0.333 s
        // One more frame makes 0.367 s, past the 0.36 s duration, so the progress returns to -1,
        // its value while no flip runs.
        playFrames (1, 220.0, 0.3f);
        EXPECT_FLOAT_EQ (glass->getFlipProgress(), -1.0f);
    });
}

TEST_F (HourglassTest, AOneSecondCycleOnlyFlashes)
{
    test::onMessageThread ([this]
    {
        // 4 steps of 250 ms make a 1 s cycle, and the 50 frames below last 1.67 s, so a cycle end
        // falls within them.
        freeSteps (4, 250.0f);
        const int cycleBefore = processor->patternCycle.load();
        for (int i = 0; i < 50; ++i)
        {
            playFrames (1, 220.0, 0.3f);
            EXPECT_LT (glass->getFlipProgress(), 0.0f) << i;
        }
        // Shows that the pattern did wrap; without this the absence of a flip would prove nothing.
        EXPECT_GT (processor->patternCycle.load(), cycleBefore);
    });
}

TEST_F (HourglassTest, DoubleClickFlipsButNotDuringAFlip)
{
    test::onMessageThread ([this]
    {
        const auto doubleClick = [this]
        { glass->mouseDoubleClick (test::mouseAt (*glass, { 150.0f, 150.0f }, juce::ModifierKeys::leftButtonModifier, 2)); };
        doubleClick();
        EXPECT_FLOAT_EQ (glass->getFlipProgress(), 0.0f);
        // A flip by hand takes 0.7 s, whatever the cycle length, so a tick of 0.35 s brings it to
        // one half.
        EXPECT_FLOAT_EQ (glass->getFlipDuration(), 0.7f);
        glass->tick (0.35f, false, true);
        EXPECT_FLOAT_EQ (glass->getFlipProgress(), 0.5f);
        // Had this click been accepted, the progress would have gone back to 0.
        doubleClick();
        EXPECT_FLOAT_EQ (glass->getFlipProgress(), 0.5f);
        // 0.35 + 0.4 = 0.75 s is past the duration, which ends the flip.
        glass->tick (0.4f, false, true);
        EXPECT_FLOAT_EQ (glass->getFlipProgress(), -1.0f);
    });
}

TEST_F (HourglassTest, DraggingSpinsTheGlass)
{
    test::onMessageThread ([this]
    {
        glass->tick (frame, false, true); // takes the first step (and its spin push) out of the way
        // The glass turns 0.02 rad per pixel dragged, and its speed is 1.2 per pixel, held within
        // 12 either way: 3 pixels give 3.6, while -20 would give -24 and stops at -12. The turn
        // itself is not limited.
        struct Case { float dx, turn, speed; };
        for (const auto& c : { Case { 10.0f, 0.2f, 12.0f }, Case { 3.0f, 0.06f, 3.6f }, Case { -20.0f, -0.4f, -12.0f } })
        {
            // The glass has been spinning since the last case, so the turn is measured from its
            // present angle.
            const float before = glass->getSpinAngle();
            glass->mouseDown (test::mouseAt (*glass, { 100.0f, 150.0f }));
            glass->mouseDrag (test::mouseAt (*glass, { 100.0f + c.dx, 150.0f }));
            EXPECT_NEAR (glass->getSpinAngle() - before, c.turn, 1.0e-5f) << c.dx;
            EXPECT_FLOAT_EQ (glass->getSpinSpeed(), c.speed) << c.dx;

            // Held: the speed stays; released: it relaxes toward 0.55 rad/s.
            glass->tick (frame, false, true);
            EXPECT_FLOAT_EQ (glass->getSpinSpeed(), c.speed);
            glass->mouseUp (test::mouseAt (*glass, { 100.0f + c.dx, 150.0f }));
            glass->tick (frame, false, true);
            // One frame closes 0.9 / 30 = 3 % of the gap: from 3.6 the speed drops by 0.0915 to
            // about 3.51.
            EXPECT_NEAR (glass->getSpinSpeed(), c.speed + (0.55f - c.speed) * 0.9f * frame, 1.0e-4f);
            // After 300 frames 0.97^300, about 0.0001, of the gap is left, well within the
            // tolerance even from a speed of 12.
            for (int i = 0; i < 300; ++i)
                glass->tick (frame, false, true);
            EXPECT_NEAR (glass->getSpinSpeed(), 0.55f, 0.01f);
        }
    });
}

TEST_F (HourglassTest, MetersHoldThePeakDecayAndClear)
{
    test::onMessageThread ([this]
    {
        test::setPlain (*processor, id::mix, 0.0f);
        playFrames (10, 220.0, 0.4f);
        EXPECT_NEAR (glass->getInputLevel(), 0.4f, 0.002f);
        // Reading the peak also resets it, so the next frame sees only sound that arrived since.
        EXPECT_FLOAT_EQ (processor->inputPeak.load(), 0.0f); // taken by the display

        // No audio: e^(-0.7) per 0.1 s frame, from 0.4 below 0.0005 after ten.
        const float start = glass->getInputLevel();
        // The last step matters: after nine frames about 0.0007 is left and still shown, after ten
        // about 0.00036, which is cut to exactly 0.
        for (int i = 1; i <= 10; ++i)
        {
            glass->tick (0.1f, false, true);
            if (i < 10)
            {
                EXPECT_NEAR (glass->getInputLevel(), start * std::exp (-0.7f * (float) i), 1.0e-5f) << i;
            }
        }
        EXPECT_FLOAT_EQ (glass->getInputLevel(), 0.0f);
        EXPECT_FLOAT_EQ (glass->getOutputLevel(), 0.0f);
    });
}

TEST_F (HourglassTest, RepaintsEverySecondFrameAndStopWhenIdleAndSettled)
{
    test::onMessageThread ([this]
    {
        freeSteps (1, 1000.0f); // steady readouts: a changed one repaints on the next frame, odd or even
        // Lets the readouts and meters settle before repaints are counted.
        playFrames (10, 220.0, 0.3f);
        int before = glass->getRepaintRequests();
        playFrames (10, 220.0, 0.3f);
        // Of ten frames five are drawing frames, and the others must not ask for a repaint.
        EXPECT_EQ (glass->getRepaintRequests() - before, 5);

        // Idle: the spin winds down, the bands fade, the grains fall; then nothing is repainted.
        for (int i = 0; i < 150; ++i)
            glass->tick (frame, true, i % 2 == 0);
        // When idle the spin relaxes to a full stop instead of to 0.55, and only then can the
        // repaints end. The 150 ticks above give it 5 s.
        EXPECT_FLOAT_EQ (glass->getSpinSpeed(), 0.0f);
        EXPECT_EQ (glass->getGrainCount(), 0u);
        before = glass->getRepaintRequests();
        for (int i = 0; i < 20; ++i)
            glass->tick (frame, true, i % 2 == 0);
        EXPECT_EQ (glass->getRepaintRequests(), before);

        // Switching the fine view repaints at once, even on an odd frame.
        test::setPlain (*processor, id::fine, 1.0f);
        // The last argument is false, an odd frame, and the display is idle, so the one extra
        // request can only come from the changed view.
        glass->tick (frame, true, false);
        EXPECT_EQ (glass->getRepaintRequests(), before + 1);
    });
}

TEST_F (HourglassTest, ReadoutTexts)
{
    test::onMessageThread ([this]
    {
        // With automation and snap off and a single step, the wheel alone sets the pitch, exactly
        // as given.
        test::setPlain (*processor, id::automation, 0.0f);
        test::setPlain (*processor, id::snap, 0.0f);
        test::setPlain (*processor, id::steps, 1.0f);
        test::setPlain (*processor, id::fine, 1.0f);
        test::setPlain (*processor, id::lowLimit, -0.5f);
        test::setPlain (*processor, id::highLimit, 0.5f);
        test::setPlain (*processor, id::wheel, 0.37f);
        // One second of playing gives the readouts time to reach the new values.
        playFrames (30, 220.0, 0.3f);
        // In the fine view 0.37 semitones read as 37 cents, and the ratio is 2^(0.37 / 12) =
        // 1.0216.
        EXPECT_EQ (glass->pitchText(), "+37");
        EXPECT_EQ (glass->ratioText(), "x1.02");

        test::setPlain (*processor, id::fine, 0.0f);
        // The upper limit is widened from 0.5 first, so that the wheel's 4 semitones lie inside
        // the range. Their ratio is 2^(4 / 12) = 1.26.
        test::setPlain (*processor, id::highLimit, 12.0f);
        test::setPlain (*processor, id::wheel, 4.0f);
        test::setPlain (*processor, id::sync, 0.0f);
        test::setPlain (*processor, id::rateMs, 180.4f);
        playFrames (30, 220.0, 0.3f);
        EXPECT_EQ (glass->pitchText(), "+4.0");
        EXPECT_EQ (glass->ratioText(), "x1.26");
        EXPECT_EQ (glass->rateText(), "180 MS");
        EXPECT_EQ (glass->stepText(), "01");

        test::setPlain (*processor, id::sync, 1.0f);
        test::setPlain (*processor, id::division, 7.0f);
        // No frame is played after the switch to sync, so the rate text must follow the parameters
        // directly rather than the last tick.
        EXPECT_EQ (glass->rateText(), "1/8");
    });
}

//==============================================================================
GlassBody bodyAt (float cycleFraction, float flipProgress = -1.0f, const BandLevels* input = nullptr,
                  const BandLevels* output = nullptr, float clock = 0.0f)
{
    // Callers name only what they vary: a flip progress of -1 means no flip, and null bands mean
    // silence. The band arrays are passed as pointers, so they have to outlive the use of the
    // body.
    GlassBody::Frame f;
    f.centre = { 178.0f, 190.0f };
    f.halfHeight = 105.0f;
    f.maxRadius = 67.2f;
    f.cycleFraction = cycleFraction;
    f.flipProgress = flipProgress;
    f.inputBands = input;
    f.outputBands = output;
    f.clock = clock;
    return GlassBody (f);
}

TEST (GlassBodyGeometry, SandSurfacesFollowTheCycle)
{
    // Heights run from negative in the top bulb to positive in the bottom one. The top surface is
    // -0.85 x (1 - w) and the bottom one 1 - 0.85 x w. Sand is hidden once its surface reaches its
    // floor: at w = 0.99 the top surface is -0.0085, already below the floor at -0.02. During a
    // flip all the sand counts as fallen, so w = 0.3 still gives 0.15.
    struct Case { float w, flip; bool top; float topSurface; bool bottom; float bottomSurface; };
    for (const auto& c : { Case { 0.0f, -1.0f, true, -0.85f, false, 1.0f }, Case { 0.5f, -1.0f, true, -0.425f, true, 0.575f },
                           Case { 0.99f, -1.0f, false, 0.0f, true, 1.0f - 0.85f * 0.99f },
                           Case { 0.3f, 0.4f, false, 0.0f, true, 0.15f } })
    {
        const auto body = bodyAt (c.w, c.flip);
        const auto top = body.topSand(), bottom = body.bottomSand();
        EXPECT_EQ (top.shown, c.top) << c.w;
        EXPECT_EQ (bottom.shown, c.bottom) << c.w;
        if (c.top)
        {
            EXPECT_NEAR (top.surface, c.topSurface, 1.0e-6f) << c.w;
            EXPECT_FLOAT_EQ (top.floor, -0.02f);
        }
        if (c.bottom)
        {
            EXPECT_NEAR (bottom.surface, c.bottomSurface, 1.0e-6f) << c.w;
            EXPECT_FLOAT_EQ (bottom.floor, 0.97f);
        }
    }
}

TEST (GlassBodyGeometry, SilenceGivesTheBareProfileToneBulgesTheBulbs)
{
    const auto bare = bodyAt (0.5f);
    for (const int k : { 0, 6, 12, 20, 24, 30, 48 })
    {
        const float d = std::abs (GlassBody::profileHeight (k));
        // The two branches meet at d = 0.62 with a shape of 1, a radius of 57.8 pixels. At d = 0
        // the radius is 4.3, the neck, and at d = 1 the shape has narrowed to 0.8.
        const float shape = d <= 0.62f ? std::pow (std::sin (d / 0.62f * juce::MathConstants<float>::halfPi), 1.25f)
                                       : 1.0f - 0.2f * juce::square ((d - 0.62f) / 0.38f);
        EXPECT_NEAR (bare.profileRadius (k), 0.86f * (0.925f * shape + 0.075f) * 67.2f, 1.0e-4f) << k;
    }

    // A low tone fills the first bands (shown at the rims), a high tone the last (at the neck).
    BandLevels low {}, high {};
    // Fills bands 0 to 7 of one array and 34 to 41 of the other, leaving the rest at zero.
    for (int k = 0; k < 8; ++k)
    {
        low[(size_t) k] = 1.0f;
        high[(size_t) (41 - k)] = 1.0f;
    }
    const auto lowIn = bodyAt (0.5f, -1.0f, &low, nullptr), highOut = bodyAt (0.5f, -1.0f, nullptr, &high);
    // Input shapes the top bulb and output the bottom one, so there is a point near the rim and
    // one near the neck for both halves.
    const int nearTopRim = 3, nearNeck = 20, nearBottomRim = 45, belowNeck = 28;
    EXPECT_GT (lowIn.profileRadius (nearTopRim), 1.2f * bare.profileRadius (nearTopRim));
    EXPECT_FLOAT_EQ (lowIn.profileRadius (nearNeck), bare.profileRadius (nearNeck));
    EXPECT_FLOAT_EQ (lowIn.profileRadius (nearBottomRim), bare.profileRadius (nearBottomRim)); // output silent
    EXPECT_GT (highOut.profileRadius (belowNeck), 1.1f * bare.profileRadius (belowNeck));
    // High bands must leave the rim exactly as it was, not merely close to it.
    EXPECT_FLOAT_EQ (highOut.profileRadius (nearBottomRim), bare.profileRadius (nearBottomRim));
}

TEST (GlassBodyGeometry, GlintsKeepTheirPlacesAndTwinkle)
{
    const auto sand = bodyAt (0.5f).bottomSand();
    const auto a = bodyAt (0.5f, -1.0f, nullptr, nullptr, 3.0f).glints (sand);
    const auto b = bodyAt (0.5f, -1.0f, nullptr, nullptr, 3.0f).glints (sand);
    // Two bodies built apart with the same clock must agree exactly, so the glints depend on
    // nothing but the frame and the sand.
    EXPECT_EQ (a, b);
    EXPECT_FALSE (a.empty());

    // Over time different glints show, but always at the same 30 places.
    std::set<std::pair<float, float>> places;
    // Start at the opposite extremes, so the first pass replaces both.
    size_t fewest = 30, most = 0;
    // Covers 10 s of the clock in steps of 0.05 s, long enough for each place to light up at least
    // once.
    for (int i = 0; i < 200; ++i)
    {
        const auto shown = bodyAt (0.5f, -1.0f, nullptr, nullptr, 0.05f * (float) i).glints (sand);
        fewest = std::min (fewest, shown.size());
        most = std::max (most, shown.size());
        for (const auto& p : shown)
            places.insert ({ p.x, p.y });
    }
    // The set compares floats exactly, so a place that drifted even slightly would be counted
    // again and push the total above 30.
    EXPECT_EQ (places.size(), (size_t) GlassBody::glintCount);
    EXPECT_LT (fewest, most);
}

TEST (GlassBodyGeometry, FlipEasing)
{
    struct Case { float p, e; };
    // The curve is cubic and symmetric about the middle: 4 x 0.25^3 = 0.0625 on the way in, and 1
    // - 4 x 0.25^3 = 0.9375 on the way out.
    for (const auto& c : { Case { 0.0f, 0.0f }, Case { 0.25f, 0.0625f }, Case { 0.5f, 0.5f }, Case { 0.75f, 0.9375f }, Case { 1.0f, 1.0f } })
        EXPECT_NEAR (GlassBody::flipEasing (c.p), c.e, 1.0e-6f) << c.p;
}
} // namespace
