/*
 * Works a step sequencer display by synthetic mouse events and ticks, and checks what lands in the
 * processor's parameters and what the display then shows. A test sets parameters, sends events at
 * points inside the grid or the mode column, and reads the step values back, while a gesture
 * counter on the same processor tells how often a parameter was taken hold of and let go. Where
 * playback matters, audio blocks run first and the display is ticked afterwards, because the tick
 * is what picks up the playing position. The processor and the component are handled on the
 * message thread throughout.
 */
#include "displays/StepSequencer.h"
#include "editor/Palette.h"
#include "engine/ParameterIDs.h"
#include "engine/PitchRules.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

namespace
{
namespace id = ParameterIDs;

// The sequencer and the gesture counter are built on the same processor, so a test can act through
// the display and read the outcome from the parameters.
class StepSequencerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::onMessageThread ([this]
        {
            // At 48 kHz a block of 480 samples lasts 10 ms, and the block counts in the playback
            // tests rest on that: 12 blocks are 120 ms.
            processor = std::make_unique<VexotuneProcessor>();
            processor->prepareToPlay (48000.0, 480);
            sequencer = std::make_unique<StepSequencer> (*processor);
            sequencer->setBounds (0, 0, 1092, 134); // its place in the editor
            gestures = std::make_unique<test::GestureCounter> (*processor);
        });
    }

    void TearDown() override
    {
        test::onMessageThread ([this]
        {
            // Taken down in reverse order of creation, because the counter and the sequencer were
            // constructed on the processor and must not outlive it.
            gestures.reset();
            sequencer.reset();
            processor.reset();
        });
    }

    // The middle of step `step`'s column at `share` of the grid height below its top edge.
    juce::Point<float> inStep (int step, float share) const
    {
        // The column width comes from the current step count, so a test that changes the count
        // must do so before asking for a point. With 8 steps a column is 950 / 8 = 118.75 wide,
        // and the middle of step 2 lies at 130 + 2.5 * 118.75 = 426.875. Share 0 is the top edge,
        // which stands for the value 1; share 1 is the bottom, for 0.
        const auto grid = sequencer->getGridArea();
        const float column = grid.getWidth() / test::plain (*processor, id::steps);
        return { grid.getX() + ((float) step + 0.5f) * column, grid.getY() + share * grid.getHeight() };
    }

    void click (juce::Point<float> where, juce::ModifierKeys mods = test::leftWith (0))
    {
        sequencer->mouseDown (test::mouseAt (*sequencer, where, mods));
        sequencer->mouseUp (test::mouseAt (*sequencer, where, mods));
    }

    // The stored value, from 0 at the low limit to 1 at the high limit, not a pitch in semitones.
    float step (int index) const { return test::plain (*processor, VexotuneProcessor::stepParameterID (index)); }

    std::unique_ptr<VexotuneProcessor> processor;
    std::unique_ptr<StepSequencer> sequencer;
    std::unique_ptr<test::GestureCounter> gestures;
};

TEST_F (StepSequencerTest, LaysOutTheModeColumnAndTheGridAndFindsTheStepUnderTheMouse)
{
    test::onMessageThread ([this]
    {
        EXPECT_EQ (sequencer->getModeColumn(), juce::Rectangle<float> (12.0f, 34.0f, 78.0f, 88.0f));
        EXPECT_EQ (sequencer->getGridArea(), juce::Rectangle<float> (130.0f, 34.0f, 950.0f, 74.0f));
        // Left of the grid (100 is short of 130) the index holds at the first step, and far to the
        // right at the last. In between, 3.5 eighths of the width is the middle of column 3.
        EXPECT_EQ (sequencer->stepIndexAt (100.0f), 0);
        EXPECT_EQ (sequencer->stepIndexAt (130.0f + 950.0f * 3.5f / 8.0f), 3);
        EXPECT_EQ (sequencer->stepIndexAt (2000.0f), 7);

        sequencer->setBounds (0, 0, 100, 134); // no room for a grid
        // Here -1 takes the place of clamping: the grid would begin at 130, beyond the component's
        // width of 100.
        EXPECT_EQ (sequencer->stepIndexAt (50.0f), -1);
    });
}

TEST_F (StepSequencerTest, ClicksSnapUnlessShiftIsHeldAndRightClicksWriteTheZeroPosition)
{
    // A click at `share` aims for the value 1 - share, and snapping works on the pitch this gives
    // between the limits. For 0.265 that is 0.735, or -12 + 24 * 0.735 = 5.64 semitones, which
    // snaps to 6 and is stored as 18 / 24 = 0.75. The zero position is where 0 semitones falls,
    // -low / (high - low): 0.5 for -12 to 12, and 4 / 16 = 0.25 for -4 to 12.
    struct Case { float low, high, share; int mods; float expected; };
    const int shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier;
    const int right = juce::ModifierKeys::rightButtonModifier;
    for (const auto& c : { Case { -12.0f, 12.0f, 0.25f, 0, 0.75f },          // +6 st
                           Case { -12.0f, 12.0f, 0.265f, 0, 0.75f },         // a little lower: still +6
                           Case { -12.0f, 12.0f, 0.265f, shift, 0.735f },    // Shift: free
                           Case { -12.0f, 12.0f, 0.9f, alt, 0.5f },          // Alt: the zero position
                           Case { -4.0f, 12.0f, 0.1f, alt | shift, 0.25f } }) // even with Shift
    {
        test::onMessageThread ([&]
        {
            // The limits go in before the click, since snapping and the zero position are both
            // worked out from them.
            test::setPlain (*processor, id::lowLimit, c.low);
            test::setPlain (*processor, id::highLimit, c.high);
            click (inStep (2, c.share), test::leftWith (c.mods));
            EXPECT_NEAR (step (2), c.expected, 1.0e-4f) << c.share << " mods " << c.mods;
        });
    }

    test::onMessageThread ([&]
    {
        // The limits are still -4 and 12 from the last case, hence 0.25 again. This height would
        // otherwise aim for 0.9.
        click (inStep (5, 0.1f), juce::ModifierKeys (right | shift));
        EXPECT_NEAR (step (5), 0.25f, 1.0e-4f);
    });
}

TEST_F (StepSequencerTest, PressesReachEightUnitsBeyondTheGrid)
{
    test::onMessageThread ([this]
    {
        const auto grid = sequencer->getGridArea();
        // Only x comes from inStep; y is chosen to fall just outside the grid. Within reach, the
        // value is clamped to the nearer edge: 1 above, 0 below.
        click ({ inStep (1, 0.0f).x, grid.getY() - 7.0f });
        EXPECT_FLOAT_EQ (step (1), 1.0f);
        click ({ inStep (2, 0.0f).x, grid.getBottom() + 7.0f });
        EXPECT_FLOAT_EQ (step (2), 0.0f);
        // Nine units is out of reach, so the step keeps its starting value of 0.5, where a clamped
        // press would have written 0.
        click ({ inStep (3, 0.0f).x, grid.getBottom() + 9.0f });
        EXPECT_FLOAT_EQ (step (3), 0.5f);
    });
}

TEST_F (StepSequencerTest, AFastDragFillsTheSkippedStepsOnTheLineEachInItsOwnGesture)
{
    test::onMessageThread ([this]
    {
        // Set first, as inStep divides the grid by this count. The columns are now 950 / 16 =
        // 59.375 wide, and the drag jumps seven of them in a single event.
        test::setPlain (*processor, id::steps, 16.0f);
        const auto shift = test::leftWith (juce::ModifierKeys::shiftModifier);
        sequencer->mouseDown (test::mouseAt (*sequencer, inStep (1, 0.8f), shift));  // step 2 at 0.2
        sequencer->mouseDrag (test::mouseAt (*sequencer, inStep (8, 0.1f), shift));  // step 9 at 0.9
        sequencer->mouseUp (test::mouseAt (*sequencer, inStep (8, 0.1f), shift));

        for (int k = 1; k <= 8; ++k)
        {
            // Shift keeps the values unsnapped, so the line can be checked point by point. It
            // climbs 0.7 over seven columns, 0.1 for each: index 4 gets 0.2 + 0.3 = 0.5.
            EXPECT_NEAR (step (k), 0.2f + 0.1f * (float) (k - 1), 2.0e-4f) << "step " << k + 1;
            // The gestures are counted before the right-drag below, which touches the same steps
            // again.
            EXPECT_EQ (gestures->begun (VexotuneProcessor::stepParameterID (k)), 1);
            EXPECT_EQ (gestures->ended (VexotuneProcessor::stepParameterID (k)), 1);
        }
        EXPECT_FLOAT_EQ (step (9), 0.5f);

        // A right-drag zeroes every column it passes, skipped ones included.
        const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        // This drag runs from right to left, and with limits of -12 and 12 the zero position is
        // 0.5.
        sequencer->mouseDown (test::mouseAt (*sequencer, inStep (8, 0.1f), rightButton));
        sequencer->mouseDrag (test::mouseAt (*sequencer, inStep (2, 0.9f), rightButton));
        sequencer->mouseUp (test::mouseAt (*sequencer, inStep (2, 0.9f), rightButton));
        for (int k = 2; k <= 8; ++k)
            EXPECT_FLOAT_EQ (step (k), 0.5f) << "step " << k + 1;

        // Outside a press, drags draw nothing.
        sequencer->mouseDrag (test::mouseAt (*sequencer, inStep (12, 0.0f)));
        // Drawn at the top edge, this would have become 1.
        EXPECT_FLOAT_EQ (step (12), 0.5f);
    });
}

TEST_F (StepSequencerTest, ADoubleClickWritesTheZeroPositionWithoutSnapping)
{
    test::onMessageThread ([this]
    {
        test::setPlain (*processor, id::lowLimit, -5.0f);
        test::setPlain (*processor, id::snap, 6.0f); // OCTAVE would move 0.2941 elsewhere
        // The double click is sent alone, without the presses a real mouse would send before it,
        // so the value can only come from this handler.
        sequencer->mouseDoubleClick (test::mouseAt (*sequencer, inStep (4, 0.1f), test::leftWith (0), 2));
        // The zero position between -5 and the upper limit, which is still 12.
        EXPECT_NEAR (step (4), 5.0f / 17.0f, 1.0e-4f);
    });
}

TEST_F (StepSequencerTest, AnEditWhileAGeneratedPatternPlaysBakesItIntoAllStepsAndSwitchesToSeqFirst)
{
    test::onMessageThread ([this]
    {
        test::setPlain (*processor, id::mode, (float) patternUp);
        // Just inside the bottom edge: the value 0.001 is -11.976 semitones, which snaps to -12
        // and is stored as 0.
        click (inStep (3, 1.0f - 1.0e-3f)); // the bottom of step 4

        EXPECT_FLOAT_EQ (test::plain (*processor, id::mode), (float) patternSeq);
        // Over 8 steps the up pattern is the ramp i / 7, for example 2 / 7 = 0.286 at index 2.
        // Steps past the eighth are not played but are baked too, held at 1.
        for (int i = 0; i < numStepParameters; ++i)
        {
            if (i != 3)
            {
                EXPECT_NEAR (step (i), juce::jmin (1.0f, (float) i / 7.0f), 1.0e-4f) << "step " << i + 1;
            }
        }
        EXPECT_FLOAT_EQ (step (3), 0.0f);
        EXPECT_EQ (gestures->begun (VexotuneProcessor::stepParameterID (3)), 2); // baked, then drawn
        // Step 31 is not under the pointer, so its one gesture is the bake. That makes it the
        // probe for the second click: another bake would raise the count to 2.
        EXPECT_EQ (gestures->begun (VexotuneProcessor::stepParameterID (31)), 1);

        // With SEQ already selected nothing is baked.
        click (inStep (5, 0.5f));
        EXPECT_EQ (gestures->begun (VexotuneProcessor::stepParameterID (31)), 1);
    });
}

TEST_F (StepSequencerTest, TheModeColumnSelectsThePatternOfItsRow)
{
    test::onMessageThread ([this]
    {
        const auto column = sequencer->getModeColumn();
        for (int row = 0; row < 5; ++row)
        {
            // The rows are equal fifths of the column, 88 / 5 = 17.6 high, so row 2 is clicked at
            // 34 + 2.5 * 17.6 = 78. The mode's value is the row's index, so the order of the rows
            // and of the mode values must stay the same.
            click ({ column.getCentreX(), column.getY() + column.getHeight() * ((float) row + 0.5f) / 5.0f });
            EXPECT_FLOAT_EQ (test::plain (*processor, id::mode), (float) row);
        }
        // The loop left the last row selected, so this click is a real change; it ties the third
        // row to its named constant.
        click ({ column.getCentreX(), column.getY() + column.getHeight() * 2.5f / 5.0f });
        EXPECT_FLOAT_EQ (test::plain (*processor, id::mode), (float) patternDown);

        // A move without a button only hovers. One unit below the top is row 0, and the grid
        // reports no step.
        sequencer->mouseMove (test::mouseAt (*sequencer, { column.getCentreX(), column.getY() + 1.0f }, juce::ModifierKeys()));
        EXPECT_EQ (sequencer->getHoverMode(), 0);
        EXPECT_EQ (sequencer->getHoverStep(), -1);
    });
}

TEST_F (StepSequencerTest, StepNumbersGuidesAndLabelsFollowTheirRules)
{
    // At 16 steps index 5 still has its number; at 17 it loses it while 0 and 4 keep theirs. At 32
    // steps 28 is numbered and 31 is not, in keeping with every fourth index counted from 0.
    struct NumberCase { int step, steps; bool shown; };
    for (const auto& c : { NumberCase { 5, 16, true }, NumberCase { 0, 17, true }, NumberCase { 4, 17, true },
                           NumberCase { 5, 17, false }, NumberCase { 31, 32, false }, NumberCase { 28, 32, true } })
        EXPECT_EQ (StepSequencer::showsStepNumber (c.step, c.steps), c.shown) << c.step << " of " << c.steps;

    // The range is the distance between the limits in semitones. Semitone 3 has a guide at a range
    // of 24 but not at 48, where 4 and -12 do; at 30 even 13 is drawn.
    struct GuideCase { int semitone; float range; bool drawn; };
    for (const auto& c : { GuideCase { 3, 24.0f, true }, GuideCase { 3, 48.0f, false }, GuideCase { 4, 48.0f, true },
                           GuideCase { -12, 48.0f, true }, GuideCase { 13, 30.0f, true } })
        EXPECT_EQ (StepSequencer::drawsGuideAt (c.semitone, c.range), c.drawn) << c.semitone << " in " << c.range;

    const juce::String cent (juce::CharPointer_UTF8 ("\xc2\xa2"));
    // The first argument switches to cents, so half a semitone reads +50, and the last is the
    // number of decimals. Zero carries no sign.
    EXPECT_EQ (StepSequencer::formatStepLabel (true, 0.5f, 0), "+50" + cent);
    EXPECT_EQ (StepSequencer::formatStepLabel (false, 7.0f, 0), "+7");
    EXPECT_EQ (StepSequencer::formatStepLabel (false, -2.26f, 1), "-2.3");
    EXPECT_EQ (StepSequencer::formatStepLabel (false, 0.0f, 0), "0");
}

TEST_F (StepSequencerTest, BarsGlideToTheirValuesAndTheFrameRepaintsOnlyWhenSomethingMoved)
{
    test::onMessageThread ([this]
    {
        // The count is taken after a first tick, which may itself repaint. The ticks here are idle
        // ones, so the glide has to work without playback.
        sequencer->tick (1.0f / 30.0f, true);
        const int first = sequencer->getRepaintRequests();
        sequencer->tick (1.0f / 30.0f, true);
        EXPECT_EQ (sequencer->getRepaintRequests(), first);

        test::setPlain (*processor, VexotuneProcessor::stepParameterID (0), 1.0f);
        sequencer->tick (1.0f / 30.0f, true);
        // One tick covers 1 - exp (-0.6) = 0.451 of the way. The bar stands at 0.5 + 0.5 * 0.451 =
        // 0.726, or 5.41 semitones, and the pitch shown is snapped as well, to 5.
        const float k = 1.0f - std::exp (-18.0f / 30.0f);
        EXPECT_NEAR (sequencer->shownPitch (0), snapPitch (-12.0f + 24.0f * (0.5f + 0.5f * k), -12.0f, 12.0f, snapSemi), 1.0e-4f);
        EXPECT_EQ (sequencer->getRepaintRequests(), first + 1);

        for (int i = 0; i < 40; ++i)
            sequencer->tick (1.0f / 30.0f, true);
        // After 40 more ticks the distance left is of the order of exp (-24), too small to show,
        // so the repaints must stop.
        EXPECT_FLOAT_EQ (sequencer->shownPitch (0), 12.0f);
        const int settled = sequencer->getRepaintRequests();
        sequencer->tick (1.0f / 30.0f, true);
        EXPECT_EQ (sequencer->getRepaintRequests(), settled);
    });
}

TEST_F (StepSequencerTest, AStepThatStartsPlayingFlashesAndTheFlashFadesWithinFourTenthsOfASecond)
{
    test::onMessageThread ([this]
    {
        test::setPlain (*processor, id::sync, 0.0f);
        test::setPlain (*processor, id::rateMs, 100.0f);
        test::runAudio (*processor, 12); // into step 2
        // A tick of zero length picks up the step that began without fading its flash. 120 ms at
        // 100 ms a step puts the playhead at 1.2.
        sequencer->tick (0.0f, false);
        EXPECT_FLOAT_EQ (sequencer->getStepFlash (1), 1.0f);
        EXPECT_NEAR (sequencer->getPlayhead(), 1.2f, 1.0e-3f);
        // The fade is linear: half the flash is gone after 0.2 s and all of it after 0.4 s.
        sequencer->tick (0.2f, false);
        EXPECT_NEAR (sequencer->getStepFlash (1), 0.5f, 1.0e-6f);
        sequencer->tick (0.2f, false);
        EXPECT_FLOAT_EQ (sequencer->getStepFlash (1), 0.0f);

        // While idle neither the playhead nor the flashes advance.
        test::runAudio (*processor, 10);
        // The engine has moved on to 2.2 by now, but an idle tick must not follow it.
        sequencer->tick (0.03f, true);
        EXPECT_FLOAT_EQ (sequencer->getStepFlash (2), 0.0f);
        EXPECT_NEAR (sequencer->getPlayhead(), 1.2f, 1.0e-3f);
    });
}

// For a few patterns and snap modes, the pitch each bar shows is the pitch the engine plays
// during that step.
TEST_F (StepSequencerTest, WhatIsDrawnIsWhatIsHeard)
{
    // The last case's limits, 0.3 and 0.9, have no whole semitone between them, so snapping has no
    // ordinary target; drawing and engine must still agree.
    struct Case { int mode, snap; float low, high; };
    for (const auto& c : { Case { patternSeq, snapSemi, -12.0f, 12.0f }, Case { patternSeq, snapMajor, -7.0f, 12.0f },
                           Case { patternUp, snapFree, -5.0f, 9.0f }, Case { patternPing, snapPenta, -12.0f, 12.0f },
                           Case { patternRand, snapOctaveFifth, -12.0f, 24.0f }, Case { patternDown, snapSemi, 0.3f, 0.9f } })
    {
        test::onMessageThread ([&]
        {
            const float drawn[] = { 0.1f, 0.93f, 0.5f, 0.27f, 0.66f, 0.0f, 1.0f, 0.41f };
            for (int i = 0; i < 8; ++i)
                test::setPlain (*processor, VexotuneProcessor::stepParameterID (i), drawn[i]);
            test::setPlain (*processor, id::mode, (float) c.mode);
            test::setPlain (*processor, id::snap, (float) c.snap);
            test::setPlain (*processor, id::lowLimit, c.low);
            test::setPlain (*processor, id::highLimit, c.high);
            test::setPlain (*processor, id::sync, 0.0f);
            test::setPlain (*processor, id::rateMs, 100.0f); // 4800 samples: ten blocks a step
            // Without glide the pitch is steady inside a step, so reading it halfway gives the
            // step's own pitch.
            test::setPlain (*processor, id::glidePct, 0.0f);
            // Comes after the parameters are set; the loop below needs playback to begin at step
            // 0.
            processor->prepareToPlay (48000.0, 480);

            for (int s = 0; s < 8; ++s)
            {
                // Half a step, 50 ms, so the readings are taken clear of the step's edges. The
                // five blocks at the end of the loop complete the step.
                test::runAudio (*processor, 5);
                // A failure here leaves the lambda, giving up this case; the loop over the cases
                // goes on.
                ASSERT_EQ (processor->currentStep.load(), s);
                const float heard = processor->currentPitch.load();
                // Two seconds of ticks let the bars finish their own glide. No audio runs
                // meanwhile, so the engine stays in this step.
                for (int frame = 0; frame < 60; ++frame)
                    sequencer->tick (1.0f / 30.0f, false);
                EXPECT_NEAR (sequencer->shownPitch (s), heard, 1.0e-4f) << "mode " << c.mode << " step " << s;
                EXPECT_NEAR (sequencer->yOf (sequencer->shownPitch (s)), sequencer->yOf (heard), 0.01f);
                test::runAudio (*processor, 5);
            }
        });
    }
}
} // namespace
