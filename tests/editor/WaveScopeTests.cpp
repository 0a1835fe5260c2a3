/*
 * Plays audio through a real processor and checks what the wave scope keeps, reports and draws.
 * While an editor is marked open, audio blocks put frames into the processor's FIFO; a tick of the
 * scope drains them into its history, from which the gain, the columns and the picture follow. A
 * test therefore runs audio, ticks, and then reads values or takes a snapshot of the component.
 * Parameters that shape the pitch axis come from the same processor.
 */
#include "displays/WaveScope.h"
#include "editor/Palette.h"
#include "editor/VexoLookAndFeel.h"
#include "engine/ParameterIDs.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

namespace
{
namespace id = ParameterIDs;

class WaveScopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::onMessageThread ([this]
        {
            // The colour checks below depend on a known palette, and the theme is global to the
            // process.
            applyTheme (0);
            build (48000.0);
        });
    }

    void TearDown() override
    {
        test::onMessageThread ([this]
        {
            // JUCE wants no component to be using a LookAndFeel that is being destroyed, so the
            // scope is detached and deleted while `look` is still alive.
            scope->setLookAndFeel (nullptr);
            scope.reset();
            processor.reset();
        });
    }

    // Also called within a test to start again at another sample rate, which is why it first
    // clears away what SetUp made. The old scope goes before the processor it was constructed on.
    void build (double rate)
    {
        if (scope != nullptr)
            scope->setLookAndFeel (nullptr);
        scope.reset();
        processor = std::make_unique<VexotuneProcessor>();
        processor->prepareToPlay (rate, 480);
        // Must be set before any audio runs: with it off, nothing reaches the FIFOs and the
        // history stays empty.
        processor->editorOpen = true;
        scope = std::make_unique<WaveScope> (*processor);
        scope->setLookAndFeel (&look);
        scope->setBounds (0, 0, 360, 360);
    }

    // A negative deltaY raises the zoom number and so shows more time; a positive one lowers it.
    void scroll (float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        scope->mouseWheelMove (test::mouseAt (*scope, { 100.0f, 100.0f }, juce::ModifierKeys()), details);
    }

    // One live frame: a block of the sine, then the frame that shows it.
    void liveFrame (float amplitude)
    {
        // At 48 kHz this block is 10 ms of sound, while the tick advances the scope by a thirtieth
        // of a second. Gain movements thus follow the number of ticks, not the length of the
        // audio.
        test::playTone (*processor, 1, 440.0, amplitude);
        scope->tick (1.0f / 30.0f, false, true);
    }

    VexoLookAndFeel look;
    std::unique_ptr<VexotuneProcessor> processor;
    std::unique_ptr<WaveScope> scope;
};

TEST_F (WaveScopeTest, ColumnsAndTimeSpanAt44k)
{
    test::onMessageThread ([this]
    {
        build (44100.0);
        EXPECT_EQ (scope->columnCount(), 332);
        // A history frame is a whole number of samples: 220 at 44.1 kHz, against 240 at 48 kHz.
        EXPECT_NEAR (scope->framesPerSecond(), 44100.0f / 220.0f, 1.0e-3f);
        // The zoom starts at 2 frames a column: 332 * 2 / 200.45 = 3.31 s. Three scrolls make it
        // 5, and 332 * 5 / 200.45 = 8.28 s.
        EXPECT_EQ (scope->timeSpanText(), "3.3 s");
        for (int i = 0; i < 3; ++i)
            scroll (-1.0f);
        EXPECT_EQ (scope->getZoom(), 5);
        EXPECT_EQ (scope->timeSpanText(), "8.3 s");
    });
}

TEST_F (WaveScopeTest, ZoomStopsAtOneAndEight)
{
    test::onMessageThread ([this]
    {
        struct Case { int scrolls; float delta; int zoom; };
        // The cases build on each other, starting from zoom 2. Only the sign of the movement
        // counts: 0.25 takes one full step, from 8 to 7, and 0 takes none.
        for (const auto& c : { Case { 1, 1.0f, 1 }, Case { 5, 1.0f, 1 }, Case { 7, -1.0f, 8 }, Case { 3, -1.0f, 8 },
                               Case { 1, 0.0f, 8 }, Case { 1, 0.25f, 7 } })
        {
            for (int i = 0; i < c.scrolls; ++i)
                scroll (c.delta);
            EXPECT_EQ (scope->getZoom(), c.zoom) << c.scrolls << " x " << c.delta;
        }

        // A horizontal wheel counts when there is no vertical movement.
        juce::MouseWheelDetails sideways {};
        sideways.deltaX = 1.0f;
        sideways.isReversed = true; // not consulted
        // Works like a positive vertical movement and carries on from 7.
        scope->mouseWheelMove (test::mouseAt (*scope, { 10.0f, 10.0f }, juce::ModifierKeys()), sideways);
        EXPECT_EQ (scope->getZoom(), 6);
    });
}

TEST_F (WaveScopeTest, FreezingKeepsDrainingTheFifoButDropsTheFrames)
{
    test::onMessageThread ([this]
    {
        test::runAudio (*processor, 20); // 9600 samples: 40 frames of 240
        scope->tick (1.0f / 30.0f, false, true);
        EXPECT_EQ (scope->getHistoryCount(), 40);
        EXPECT_EQ (processor->scopeFifo.getNumReady(), 0);

        test::click (*scope, { 100.0f, 100.0f });
        EXPECT_TRUE (scope->isFrozen());
        EXPECT_TRUE (scope->timeSpanText().startsWith ("FROZEN  "));
        test::runAudio (*processor, 20);
        // The audio side goes on filling the FIFO during a freeze; the tick must empty it, or old
        // frames would be waiting when the scope is released.
        EXPECT_EQ (processor->scopeFifo.getNumReady(), 40);
        scope->tick (1.0f / 30.0f, false, true);
        EXPECT_EQ (processor->scopeFifo.getNumReady(), 0);
        EXPECT_EQ (scope->getHistoryCount(), 40);

        test::click (*scope, { 100.0f, 100.0f });
        EXPECT_FALSE (scope->isFrozen());
        test::runAudio (*processor, 10);
        scope->tick (1.0f / 30.0f, false, true);
        // 40 + 20: the 40 frames played during the freeze are gone for good and do not appear
        // late.
        EXPECT_EQ (scope->getHistoryCount(), 60);
    });
}

TEST_F (WaveScopeTest, WithoutAnEditorTheFifosStayEmpty)
{
    test::onMessageThread ([this]
    {
        // SetUp has already switched this on, so it is turned off before the first block.
        processor->editorOpen = false;
        test::runAudio (*processor, 20);
        EXPECT_EQ (processor->scopeFifo.getNumReady(), 0);
        EXPECT_EQ (processor->audioFifo.getNumReady(), 0);
        scope->tick (1.0f / 30.0f, false, true);
        EXPECT_EQ (scope->getHistoryCount(), 0);
    });
}

TEST_F (WaveScopeTest, GainSettlesOnASineAndDropsFastOnALouderOne)
{
    test::onMessageThread ([this]
    {
        // Only the delay-aligned dry signal: the output is the input sine itself.
        test::setPlain (*processor, id::mix, 0.0f);
        // 400 blocks are 4 s, longer than the 3.32 s the scope shows at zoom 2.
        test::playTone (*processor, 400, 440.0, 0.23f);
        scope->tick (1.0f / 30.0f, false, true);
        for (int i = 0; i < 200; ++i)
            liveFrame (0.23f);
        // The gain aims to bring the peak to 0.92: for a peak of 0.23 that is a factor of 4. The
        // 200 ticks give it about 6.7 s to settle.
        EXPECT_NEAR (scope->getGain(), 0.92f / 0.23f, 0.06f);

        // The envelope's top reaches 0.92 of the drawing half-height.
        const auto image = scope->createComponentSnapshot (scope->getLocalBounds());
        const auto plot = scope->getPlotArea();
        // The drawing half-height is half the plot less a margin of 4. The two pixels below probe
        // either side of the expected top: 3 inside must be bright, 10 outside dark.
        const float top = plot.getCentreY() - 0.92f * (plot.getHeight() * 0.5f - 4.0f);
        const int x = (int) plot.getCentreX() + 3;
        EXPECT_GT (image.getPixelAt (x, (int) top + 3).getPerceivedBrightness(), 0.35f);
        EXPECT_LT (image.getPixelAt (x, (int) top - 10).getPerceivedBrightness(), 0.2f);

        // The target is now 0.92 / 0.9 = 1.02, and 11 ticks, a little over a third of a second,
        // have to bring the gain from about 4 to below 1.15.
        test::playTone (*processor, 100, 440.0, 0.9f);
        scope->tick (1.0f / 30.0f, false, true);
        for (int i = 0; i < 10; ++i)
            liveFrame (0.9f);
        EXPECT_LT (scope->getGain(), 1.15f);

        // Back to quiet: the gain climbs, but slowly.
        test::playTone (*processor, 800, 440.0, 0.23f);
        scope->tick (1.0f / 30.0f, false, true);
        const float afterOne = scope->getGain();
        EXPECT_LT (afterOne, 1.3f);
        for (int i = 0; i < 10; ++i)
            liveFrame (0.23f);
        EXPECT_GT (scope->getGain(), afterOne + 0.5f);
        EXPECT_LT (scope->getGain(), 3.0f);
    });
}

TEST_F (WaveScopeTest, PitchAxisAndLimitLabels)
{
    test::onMessageThread ([this]
    {
        test::setPlain (*processor, id::lowLimit, -12.0f);
        test::setPlain (*processor, id::highLimit, 12.0f);
        test::setPlain (*processor, id::intensity, 50.0f);
        // Without this block the axis would still use the intensity published before the change.
        test::runAudio (*processor, 1); // publishes the intensity
        // Intensity scales the limits, 50 % of -12 and 12 being -6 and 6. The axis then adds 0.12
        // of that span at each end: 12 * 0.12 = 1.44, which gives 7.44.
        const auto axis = scope->pitchAxis();
        EXPECT_FLOAT_EQ (axis.lo, -6.0f);
        EXPECT_FLOAT_EQ (axis.hi, 6.0f);
        EXPECT_NEAR (axis.min, -7.44f, 1.0e-4f);
        EXPECT_NEAR (axis.max, 7.44f, 1.0e-4f);
        const auto plot = scope->getPlotArea();
        // Screen y grows downwards, so the lowest pitch is at the bottom, 6 units in from the
        // edge.
        EXPECT_FLOAT_EQ (scope->pitchToY (axis.min, axis), plot.getBottom() - 6.0f);
        EXPECT_FLOAT_EQ (scope->pitchToY (axis.max, axis), plot.getY() + 6.0f);
        EXPECT_EQ (scope->limitLabel ("HI", axis.hi), "HI +6 st");
        EXPECT_EQ (scope->limitLabel ("LO", axis.lo), "LO -6 st");
        // Whole semitones are written without decimals, others with two.
        EXPECT_EQ (scope->limitLabel ("HI", 2.5f), "HI +2.50 st");

        test::setPlain (*processor, id::fine, 1.0f);
        test::setPlain (*processor, id::lowLimit, -0.5f);
        test::setPlain (*processor, id::highLimit, 0.5f);
        test::setPlain (*processor, id::intensity, 100.0f);
        test::runAudio (*processor, 1);
        const auto fine = scope->pitchAxis();
        // The same call now answers in cents, because the fine parameter is on: 0.5 semitones
        // reads +50.
        EXPECT_EQ (scope->limitLabel ("HI", fine.hi), juce::String (juce::CharPointer_UTF8 ("HI +50\xc2\xa2")));
        EXPECT_EQ (scope->limitLabel ("LO", fine.lo), juce::String (juce::CharPointer_UTF8 ("LO -50\xc2\xa2")));
        EXPECT_NEAR (fine.max, 0.62f, 1.0e-4f); // margin 0.12 of the span
    });
}

TEST_F (WaveScopeTest, HoverTextAndBox)
{
    test::onMessageThread ([this]
    {
        // 200 frames a second at 48 kHz, zoom 2: column 206 of 332 is 125 columns, 1.25 s, old.
        EXPECT_EQ (scope->hoverText (3.0f, 206), "+3.00 st   -1.25 s");
        // The last column, 331, is the newest, so its age is 0, still written with the minus sign.
        EXPECT_EQ (scope->hoverText (-0.5f, 331), "-0.50 st   -0.00 s");
        test::setPlain (*processor, id::fine, 1.0f);
        EXPECT_EQ (scope->hoverText (0.37f, 206), juce::String (juce::CharPointer_UTF8 ("+37\xc2\xa2   -1.25 s")));

        const auto plot = scope->getPlotArea();
        // The box stands 8 units to the right of the pointer. Near the right edge it flips over,
        // and its left side then lies 128 units left of the pointer.
        EXPECT_FLOAT_EQ (scope->hoverBox (100.0f).getX(), 108.0f);
        EXPECT_FLOAT_EQ (scope->hoverBox (plot.getRight() - 20.0f).getX(), plot.getRight() - 148.0f);

        scope->mouseMove (test::mouseAt (*scope, { 120.0f, 90.0f }, juce::ModifierKeys()));
        EXPECT_FLOAT_EQ (scope->getHoverX(), 120.0f);
        scope->mouseExit (test::mouseAt (*scope, { 400.0f, 90.0f }, juce::ModifierKeys()));
        // -1 means that the pointer is not over the scope.
        EXPECT_FLOAT_EQ (scope->getHoverX(), -1.0f);
    });
}

TEST_F (WaveScopeTest, RepaintsEverySecondFrameWhileLiveOnlyOnChangesOtherwise)
{
    test::onMessageThread ([this]
    {
        // The scope compares a key of what it shows from tick to tick, so the first one is set
        // here and does not count as a change.
        scope->tick (1.0f / 30.0f, false, true); // first key
        // Returns how many repaints ten frames with new audio ask for. The click toggles the
        // freeze when the state is not the wanted one, and the tick after it absorbs the repaint
        // this may cause, so that only the ten frames are counted.
        const auto framesRepainted = [this] (bool idle, bool frozen)
        {
            if (scope->isFrozen() != frozen)
                test::click (*scope, { 50.0f, 50.0f });
            scope->tick (1.0f / 30.0f, idle, false); // settles the key
            const int before = scope->getRepaintRequests();
            for (int frame = 0; frame < 10; ++frame)
            {
                // Three blocks are 30 ms, about one display frame, so new sound is there each
                // time.
                test::runAudio (*processor, 3);
                scope->tick (1.0f / 30.0f, idle, frame % 2 == 0);
            }
            return scope->getRepaintRequests() - before;
        };
        // The third argument of tick is true on frames 0, 2, 4, 6 and 8, hence 5. The last of
        // these three calls leaves the scope frozen, which the check after them relies on.
        EXPECT_EQ (framesRepainted (false, false), 5);
        EXPECT_EQ (framesRepainted (true, false), 0);
        EXPECT_EQ (framesRepainted (false, true), 0);

        // A change of what is shown repaints at once, even frozen and on an odd frame.
        const int before = scope->getRepaintRequests();
        scroll (-1.0f);
        scope->tick (1.0f / 30.0f, false, false);
        EXPECT_EQ (scope->getRepaintRequests(), before + 1);
    });
}

TEST_F (WaveScopeTest, TheEnvelopeTakesTheColourOfThePitchItWasPlayedAt)
{
    test::onMessageThread ([this]
    {
        // Steps of 250 ms alternating between the limits (-12 and +12 semitones), no glide.
        test::setPlain (*processor, id::glide, 0.0f);
        test::setPlain (*processor, id::snap, 0.0f);
        for (int step = 0; step < 8; ++step)
            test::setPlain (*processor, VexotuneProcessor::stepParameterID (step), (float) (step % 2));
        // 7 s, more than the scope shows. A step of 250 ms is 50 history frames, or 25 columns at
        // zoom 2.
        test::runAudio (*processor, 700);
        scope->tick (1.0f / 30.0f, false, true);
        const auto image = scope->createComponentSnapshot (scope->getLocalBounds());

        float peak = 0.0f;
        const auto columns = scope->columns (peak);
        const auto plot = scope->getPlotArea();
        int high = 0, low = 0;
        // The bounds keep the neighbours 8 columns away on either side within the array.
        for (int i = 8; i + 8 < (int) columns.size(); ++i)
        {
            // Well inside a step: the same pitch 8 columns either side.
            const float p = columns[(size_t) i].pitch;
            // Skips columns near a change of step, where a pixel could mix both colours. Of a
            // step's 25 columns about 9 remain.
            if (std::abs (columns[(size_t) (i - 8)].pitch - p) > 0.01f || std::abs (columns[(size_t) (i + 8)].pitch - p) > 0.01f)
                continue;
            // 12 units below the centre is inside the envelope but away from the pitch trace,
            // which runs near the top or bottom while the pitch is at a limit.
            const auto pixel = image.getPixelAt ((int) plot.getX() + i, (int) plot.getCentreY() + 12);
            if (p > 11.0f)
            {
                ++high;
                EXPECT_GT (pixel.getRed(), pixel.getBlue() + 60) << i; // orange in Neon
            }
            else if (p < -11.0f)
            {
                ++low;
                EXPECT_GT (pixel.getBlue(), pixel.getRed() + 60) << i; // blue
            }
        }
        // The colour checks run only for columns that got this far, so without these counts a loop
        // that skipped them all would pass.
        EXPECT_GT (high, 20);
        EXPECT_GT (low, 20);

        // The trace's core is white at full strength, whatever the pulsing dot drew before it.
        int whitest = 0;
        for (int y = (int) plot.getY() + 4; y < (int) plot.getBottom() - 4; ++y)
            for (int x = (int) plot.getX() + 4; x < (int) plot.getRight() - 20; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                // The smallest of the three channels is high only in a near-white pixel; a
                // saturated orange or blue scores low however bright it is.
                whitest = juce::jmax (whitest, (int) juce::jmin (pixel.getRed(), pixel.getGreen(), pixel.getBlue()));
            }
        EXPECT_GE (whitest, 215);
    });
}

TEST_F (WaveScopeTest, TheTraceStaysInsideThePlotWhenTheLimitsMoveUnderItsHistory)
{
    test::onMessageThread ([this]
    {
        // Played at the high limit, +12 st...
        test::setPlain (*processor, id::glide, 0.0f);
        for (int step = 0; step < 8; ++step)
            test::setPlain (*processor, VexotuneProcessor::stepParameterID (step), 1.0f);
        test::runAudio (*processor, 300);
        // ...then the limits move down to -24 … 0 (a preset): the history lies above the axis.
        test::setPlain (*processor, id::lowLimit, -24.0f);
        test::setPlain (*processor, id::highLimit, 0.0f);
        // No audio runs after the limits change, so all the history is still at +12, while the
        // axis now ends at 0 plus its margin, 2.88 at full intensity.
        scope->tick (1.0f / 30.0f, false, true);
        const auto image = scope->createComponentSnapshot (scope->getLocalBounds());

        const auto plot = scope->getPlotArea().toNearestInt();
        int traceAbove = 0;
        // Searches the strip just above the plot, not going past the component's top, for bright
        // pixels with little colour, as the trace's white core would leave.
        for (int y = juce::jmax (0, plot.getY() - 14); y < plot.getY() - 2; ++y)
            for (int x = plot.getX(); x < plot.getRight() - 110; ++x) // the time span's text sits top right
                if (const auto pixel = image.getPixelAt (x, y); pixel.getBrightness() > 0.8f && pixel.getSaturation() < 0.2f)
                    ++traceAbove;
        EXPECT_EQ (traceAbove, 0);
    });
}
} // namespace
