/*
 * Runs the real editor against a real processor and checks its size, idle state, status text,
 * themes and frame pacing. The fixture builds and destroys both on the message thread, and tests
 * open the editor themselves so that they can prepare the processor first. Most tests play the
 * other parties: they write the processor's shared values as the audio thread would, and hand
 * made-up times to tick or onVBlank, so results don't depend on how fast the machine is.
 * Exceptions are the slow-painting test, which really sleeps, and the last one, which waits for
 * the display. Theme and reduced motion are process-wide and are set back after use.
 */
#include "editor/Palette.h"
#include "editor/ReducedMotion.h"
#include "editor/VexotuneEditor.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

namespace
{
// GoogleTest builds a new fixture for every test, so no processor or editor is carried from one to
// the next.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::onMessageThread ([this] { processor = std::make_unique<VexotuneProcessor>(); });
    }

    void TearDown() override
    {
        test::onMessageThread ([this]
        {
            // The editor goes first because it works on the processor, which must still exist
            // while the editor is being destroyed.
            editor.reset();
            processor.reset();
        });
    }

    // Close an open editor before calling this again: createEditor runs before reset deletes the
    // old one, so two would exist for a moment.
    void open()
    {
        test::onMessageThread ([this] { editor.reset (dynamic_cast<VexotuneEditor*> (processor->createEditor())); });
        ASSERT_NE (editor, nullptr);
    }

    // Does nothing when no editor is open.
    void close()
    {
        test::onMessageThread ([this] { editor.reset(); });
    }

    // Valid only between open() and close(), since it dereferences the editor.
    VexotuneEditor::Content& content() { return editor->getContent(); }

    std::unique_ptr<VexotuneProcessor> processor;
    // Declared after the processor, so that it would also be destroyed before it if left to the
    // destructor.
    std::unique_ptr<VexotuneEditor> editor;
};

TEST_F (EditorTest, OpensAtTheCanvasSizeAndScalesWithTheWidth)
{
    open();
    EXPECT_EQ (editor->getWidth(), 1120);
    EXPECT_EQ (editor->getHeight(), 700);

    test::onMessageThread ([this]
    {
        // Unlike setBounds, this goes through the editor's constrainer, as a resize by the user
        // does.
        editor->setBoundsConstrained ({ 0, 0, 1600, 1000 });
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1600, 1000));
        EXPECT_EQ (content().getBounds(), juce::Rectangle<int> (0, 0, 1120, 700)); // laid out on the canvas, scaled
        EXPECT_FLOAT_EQ (content().getTransform().mat00, 1600.0f / 1120.0f);

        // The limits are 60 % and 180 % of the canvas: 1120 * 0.6 = 672 and 1120 * 1.8 = 2016,
        // with the heights in the same proportion.
        editor->setBoundsConstrained ({ 0, 0, 400, 250 });
        EXPECT_EQ (editor->getWidth(), 672);
        EXPECT_EQ (editor->getHeight(), 420);
        editor->setBoundsConstrained ({ 0, 0, 3000, 1875 });
        EXPECT_EQ (editor->getWidth(), 2016);
        EXPECT_EQ (editor->getHeight(), 1260);
    });
    // The processor keeps the width the editor really got, not the 3000 that was asked for.
    EXPECT_EQ (processor->uiWidth.load(), 2016);
}

TEST_F (EditorTest, StoredWidthsAreClampedAndSurviveReopeningAndTheHostState)
{
    struct WidthCase { int stored, width, height; };
    // Widths out of range go to the nearer limit, and 1000 is kept with the height 1000 * 700 /
    // 1120 = 625. The negative width gives the default size instead of the minimum.
    for (const auto& c : { WidthCase { 500, 672, 420 }, WidthCase { 3000, 2016, 1260 }, WidthCase { 1000, 1000, 625 },
                           WidthCase { -5, 1120, 700 } })
    {
        // Set while no editor exists, because the stored width is applied when one is created.
        processor->uiWidth = c.stored;
        open();
        EXPECT_EQ (editor->getWidth(), c.width) << c.stored;
        EXPECT_EQ (editor->getHeight(), c.height) << c.stored;
        close();
    }

    open();
    test::onMessageThread ([this] { editor->setBoundsConstrained ({ 0, 0, 1440, 900 }); });
    close();
    open();
    EXPECT_EQ (editor->getWidth(), 1440);
    close();

    juce::MemoryBlock state;
    std::unique_ptr<VexotuneProcessor> restored;
    test::onMessageThread ([&]
    {
        processor->getStateInformation (state);
        // A new processor has never had an editor, so the 1440 found below can only come from the
        // saved state.
        restored = std::make_unique<VexotuneProcessor>();
        restored->setStateInformation (state.getData(), (int) state.getSize());
        std::unique_ptr<juce::AudioProcessorEditor> other (restored->createEditor());
        EXPECT_EQ (other->getWidth(), 1440);
        EXPECT_EQ (other->getHeight(), 900);
        // Destroyed by hand because the processor it belongs to is reset on the next line, before
        // the scope would end the editor.
        other.reset();
        restored.reset();
    });
}

TEST_F (EditorTest, EditorOpenIsTrueExactlyWhileAnEditorExists)
{
    EXPECT_FALSE (processor->editorOpen.load());
    test::onMessageThread ([this] { processor->prepareToPlay (48000.0, 256); });
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    block.clear();

    // With no editor to read it, the fifo must stay empty even though a block was processed.
    processor->processBlock (block, midi);
    EXPECT_EQ (processor->audioFifo.getNumReady(), 0);

    open();
    EXPECT_TRUE (processor->editorOpen.load());
    processor->processBlock (block, midi);
    // One block of 256 samples adds 256 entries, silent or not.
    EXPECT_EQ (processor->audioFifo.getNumReady(), 256);

    close();
    EXPECT_FALSE (processor->editorOpen.load());
}

TEST_F (EditorTest, IdleAndLiveFollowTheAudioThread)
{
    open();
    test::onMessageThread ([this]
    {
        auto& c = content();
        // Sound and a playing transport are set up first, so that in the first half only the
        // arrival of blocks can decide between live and idle.
        processor->silenceSeconds = 0.0f;
        processor->hostPlaying = true;

        // Blocks arriving with sound: live.
        for (int i = 0; i < 3; ++i)
        {
            processor->blockCounter.fetch_add (1);
            c.tick (0.1f);
        }
        EXPECT_FALSE (c.isIdleShown());

        // The host stops calling processBlock: idle after half a second, even "playing".
        for (int i = 0; i < 4; ++i)
            c.tick (0.1f);
        // Four ticks make 0.4 s without a new block, still under the half second; the next 0.15 s
        // brings it to 0.55 s and over.
        EXPECT_FALSE (c.isIdleShown());
        c.tick (0.15f);
        EXPECT_TRUE (c.isIdleShown());

        // Blocks again, with sound: live at the next frame.
        processor->blockCounter.fetch_add (1);
        c.tick (0.03f);
        EXPECT_FALSE (c.isIdleShown());

        // Stopped and silent for more than 1.5 s: idle although blocks keep coming.
        processor->hostPlaying = false;
        // Just past the limit of 1.5 s. The counter still moves, so missing blocks can't be the
        // cause of this idle state.
        processor->silenceSeconds = 1.6f;
        processor->blockCounter.fetch_add (1);
        c.tick (0.03f);
        EXPECT_TRUE (c.isIdleShown());
    });
}

TEST_F (EditorTest, StatusLinesShowTempoTransportAndLatency)
{
    open();
    test::onMessageThread ([this]
    {
        auto& c = content();
        c.tick (0.03f);
        EXPECT_EQ (c.getStatusText(), "120.0 BPM STOP\nPDC 0.0 ms"); // before prepare

        // 512 samples at 48000 Hz are 10.67 ms, shown as 10.7 once the text is refreshed.
        processor->latencySamples = 512;
        processor->currentSampleRate = 48000.0f;
        c.tick (0.1f);
        EXPECT_EQ (c.getStatusText(), "120.0 BPM STOP\nPDC 0.0 ms"); // refreshed four times a second only
        // Together with the tick before, 0.3 s have passed since the last refresh, more than the
        // quarter second between two.
        c.tick (0.2f);
        EXPECT_EQ (c.getStatusText(), "120.0 BPM STOP\nPDC 10.7 ms");

        processor->hostBpm = 97.26f;
        processor->hostPlaying = true;
        processor->blockCounter.fetch_add (1);
        c.tick (0.3f);
        EXPECT_EQ (c.getStatusText(), "97.3 BPM PLAY\nPDC 10.7 ms");
        // The corner ends at x 1104 and y 686, which leaves margins of 16 and 14 on the 1120 x 700
        // canvas.
        EXPECT_EQ (VexotuneEditor::Content::statusCorner (c.getLocalBounds()), juce::Rectangle<int> (980, 592, 124, 94));
    });
}

TEST_F (EditorTest, AThemeChosenInOneEditorReachesAnotherAtItsNextFrame)
{
    open();
    test::onMessageThread ([this]
    {
        applyTheme (0);
        content().tick (0.03f);

        VexotuneProcessor otherProcessor;
        std::unique_ptr<VexotuneEditor> other (dynamic_cast<VexotuneEditor*> (otherProcessor.createEditor()));
        other->getContent().tick (0.03f);
        // Taken after a first tick, so the picture shows the old theme already settled.
        const auto before = other->getContent().createComponentSnapshot ({ 0, 0, 1120, 700 });

        selectTheme (4); // Mint Night, chosen "in" the first window
        // Only the second editor gets a frame here: it must notice the change by itself, without
        // help from the first.
        other->getContent().tick (0.03f);
        EXPECT_EQ (other->getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xFF08100C));

        const auto after = other->getContent().createComponentSnapshot ({ 0, 0, 1120, 700 });
        EXPECT_NE (before.getPixelAt (560, 20), after.getPixelAt (560, 20)); // the background was rebuilt

        other.reset();
        selectTheme (0);
    });
}

TEST_F (EditorTest, TheBackgroundPatternIsTheSameEveryTime)
{
    test::onMessageThread ([this]
    {
        applyTheme (0);
        // The rendered background itself: the children on top of it (dice faces, say) vary.
        VexotuneEditor::Content first (*processor), second (*processor);
        // Copies are needed because a juce::Image shares its pixels: without them, rendering the
        // background again could change the picture kept for comparison.
        const auto a = first.getBackgroundImage().createCopy();
        const auto b = second.getBackgroundImage().createCopy();

        // Going to another theme and back forces new renderings, so the pattern must not depend on
        // how many were made before.
        applyTheme (5);
        first.applyThemeChange();
        applyTheme (0);
        first.applyThemeChange();
        const auto c = first.getBackgroundImage().createCopy();

        int differences = 0;
        // Every third pixel each way is enough for a pattern and keeps the loop short: 234 rows of
        // 374, about 87,500 comparisons instead of 784,000.
        for (int y = 0; y < 700; y += 3)
            for (int x = 0; x < 1120; x += 3)
                differences += (a.getPixelAt (x, y) != b.getPixelAt (x, y) || a.getPixelAt (x, y) != c.getPixelAt (x, y)) ? 1 : 0;
        EXPECT_EQ (differences, 0);
    });
}

TEST_F (EditorTest, TheTracesTakeTheSamePixelsInEveryTheme)
{
    test::onMessageThread ([]
    {
        const auto tracesIn = [] (int theme)
        {
            // Must come before the drawing, which reads palette::accent as this call leaves it.
            applyTheme (theme);
            juce::Image image (juce::Image::ARGB, 1120, 700, true);
            juce::Graphics g (image);
            VexotuneEditor::Content::drawBackgroundTraces (g, palette::accent.withAlpha ((juce::uint8) 9));
            return image;
        };

        const auto first = tracesIn (0);
        int traced = 0;
        for (int theme = 1; theme < (int) getThemes().size(); ++theme)
        {
            const auto other = tracesIn (theme);
            for (int y = 0; y < 700; ++y)
                for (int x = 0; x < 1120; ++x)
                {
                    // Only alpha is compared, since the accent colour itself differs between
                    // themes.
                    ASSERT_EQ (first.getPixelAt (x, y).getAlpha(), other.getPixelAt (x, y).getAlpha()) << x << "," << y;
                    // Counted during the first comparison only, so that the total is that of one
                    // image and doesn't grow with the number of themes.
                    traced += theme == 1 && first.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
                }
        }
        // Guards against a pass on empty images, which would match each other everywhere.
        EXPECT_GT (traced, 2000); // 26 traces of four segments each
        applyTheme (0);
    });
}

TEST_F (EditorTest, FramesRunAtMostAbout31ASecondWithoutJumps)
{
    open();
    test::onMessageThread ([this]
    {
        // One simulated second of vblanks at each display rate, on a clock the test owns; with
        // reduced motion, what still moves is drawn about 10 times a second.
        struct Rate { bool reduced; double hz; int minFrames, maxFrames; };
        // Runs on from one rate to the next, so the editor never sees time go backwards.
        double clock = 1000.0;
        // The bounds leave room for whole vblanks: a frame on every second one at 60 Hz makes 30 a
        // second, on every fifth at 144 Hz only 28.8. At 24 Hz the display is slower than the
        // limit, so about every vblank gives a frame.
        for (const auto& rate : { Rate { false, 60.0, 29, 31 }, Rate { false, 144.0, 28, 31 }, Rate { false, 30.0, 29, 31 },
                                  Rate { false, 24.0, 23, 25 }, Rate { true, 60.0, 9, 11 }, Rate { true, 100.0, 9, 11 },
                                  Rate { true, 144.0, 9, 11 }, Rate { true, 30.0, 9, 11 } })
        {
            chooseReducedMotion (rate.reduced);
            const int before = content().getFrameCount();
            for (int i = 0; i < (int) rate.hz; ++i)
            {
                clock += 1.0 / rate.hz;
                editor->onVBlank (clock);
            }
            const int frames = content().getFrameCount() - before;
            EXPECT_GE (frames, rate.minFrames) << rate.hz << (rate.reduced ? " Hz, reduced motion" : " Hz");
            EXPECT_LE (frames, rate.maxFrames) << rate.hz << (rate.reduced ? " Hz, reduced motion" : " Hz");
        }
        chooseReducedMotion (false);
    });
}

TEST_F (EditorTest, SlowPaintingSpacesTheFramesOut)
{
    // A window whose every paint takes at least 40 ms, as a large one on a slow machine: frames at
    // least 80 ms apart leave the message thread half its time for the host and the pointer.
    struct SlowToPaint : juce::Component
    {
        // This is real time, while the vblank clock below is simulated: the editor has to measure
        // how long painting takes.
        void paint (juce::Graphics&) override { juce::Thread::sleep (40); }
    };
    SlowToPaint slow;
    open();
    test::onMessageThread ([&]
    {
        content().addAndMakeVisible (slow);
        slow.setBounds (0, 0, 10, 10);

        // One simulated second of vblanks at 60 Hz; the window paints after every frame.
        double clock = 1000.0;
        const int before = content().getFrameCount();
        for (int i = 0; i < 60; ++i)
        {
            // Compared after the vblank to tell whether it produced a frame, since many are
            // skipped and a skipped one must not cost a paint.
            const int framesSoFar = content().getFrameCount();
            clock += 1.0 / 60.0;
            editor->onVBlank (clock);
            if (content().getFrameCount() != framesSoFar)
                editor->createComponentSnapshot ({ 0, 0, 10, 10 });
        }
        const int frames = content().getFrameCount() - before;
        // One second holds 12.5 gaps of 80 ms, hence at most 13 frames.
        EXPECT_LE (frames, 13);
        EXPECT_GE (frames, 2); // slower, never stopped
        // The slow component lives on the test's stack and ends before TearDown destroys the
        // editor, so it is taken out here, on the message thread.
        content().removeChildComponent (&slow);
    });
}

TEST_F (EditorTest, TheFrameLoopRunsOnScreen)
{
    open();
    test::onMessageThread ([this]
    {
        // A component gets vblanks through its native window, so the editor needs one of its own
        // here, where no host provides it.
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
    });

    // The display's vblank drives the frames; on a busy machine they may come late, not never.
    int frames = 0;
    // Up to 400 waits of 50 ms, 20 s in all, but the loop stops at the second frame. Two are asked
    // for to show that the loop goes on after the first.
    for (int waited = 0; waited < 20000 && frames < 2; waited += 50)
    {
        test::letMessagesRun (50);
        // Read on the message thread, where the frames are counted.
        test::onMessageThread ([&] { frames = content().getFrameCount(); });
    }
    EXPECT_GE (frames, 2);
}
} // namespace
