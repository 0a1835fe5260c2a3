// What an open window costs while it shows nothing new, counted as the kernel counts it: the
// context switches of every thread of this process, with real windows on the X server and JUCE's
// real timers. A thread that wakes at the display's rate (60 to 100 times a second) switches a few
// hundred times a second; one that sleeps until something is due, a few dozen. (Measured here: a
// still window 11 a second, 397 with a vblank always running; an idle editor 113, 465 before its
// frames had a clock of their own and the save sheet's name field lived only while it is open.)

#include "editor/FrameClock.h"
#include "editor/VexotuneEditor.h"
#include "tests/support/MessageThread.h"
#include "tests/support/ScreenGrab.h"
#include "tests/support/ThreadSwitches.h"
#include "tests/support/XdoTool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{
long long switchesOverOneSecond()
{
    const auto before = test::contextSwitches (test::threadIds());
    juce::Thread::sleep (1000);
    return test::contextSwitches (test::threadIds()) - before;
}

struct PaintCounter : juce::Component
{
    PaintCounter() { setOpaque (true); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (colour);
        ++paints;
    }
    juce::Colour colour = juce::Colours::darkslategrey;
    std::atomic<int> paints { 0 };
};

TEST (FrameClockTest, TicksComeWholeRefreshPeriodsApart)
{
    struct Case { double hz, interval; int periods; };
    for (const auto& c : { Case { 100.0, 1.0 / 31.0, 4 }, Case { 60.0, 1.0 / 31.0, 2 }, Case { 144.0, 1.0 / 31.0, 5 },
                           Case { 30.0, 1.0 / 31.0, 1 }, Case { 100.0, 1.0 / 16.0, 7 }, Case { 60.0, 1.0 / 16.0, 4 },
                           Case { 30.0, 1.0 / 15.0, 2 }, Case { 240.0, 0.0, 1 } })
        EXPECT_EQ (FrameClock::refreshPeriodsPerTick (c.hz, c.interval), c.periods) << c.hz << " Hz, " << c.interval << " s";
}

TEST (StillWindowTest, SleepsUntilARepaintOrAVBlankListenerNeedsIt)
{
    std::unique_ptr<PaintCounter> window;
    test::onMessageThread ([&]
    {
        window = std::make_unique<PaintCounter>();
        window->setBounds (60, 60, 200, 160);
        window->addToDesktop (0);
        window->setVisible (true);
    });
    ASSERT_TRUE (test::waitUntil ([&] { return window->paints.load() > 0; }, 5000)) << "the window never painted";
    test::letMessagesRun (300);

    EXPECT_LT (switchesOverOneSecond(), 80) << "a still window woke the process at the display's rate";

    // A repaint is painted and reaches the screen, with nothing else going on that would send
    // what waits in the connection's buffer.
    const int paintsBefore = window->paints.load();
    test::onMessageThread ([&] { window->colour = juce::Colours::orange; window->repaint(); });
    EXPECT_TRUE (test::waitUntil ([&] { return window->paints.load() > paintsBefore; }, 2000)) << "a repaint was never painted";
    juce::Thread::sleep (300);
    const auto shown = test::grabScreen ({ 160, 140, 1, 1 });
    ASSERT_TRUE (shown.isValid());
    EXPECT_EQ (shown.getPixelAt (0, 0).getARGB(), juce::Colours::orange.getARGB()) << "the paint never reached the screen";

    std::atomic<int> vblanks { 0 };
    std::unique_ptr<juce::VBlankAttachment> listener;
    test::onMessageThread ([&] { listener = std::make_unique<juce::VBlankAttachment> (window.get(), [&vblanks] { ++vblanks; }); });
    juce::Thread::sleep (500);
    EXPECT_GE (vblanks.load(), 15) << "a listener attached to a still window got no vblanks";

    test::onMessageThread ([&] { listener.reset(); });
    test::letMessagesRun (100);
    EXPECT_LT (switchesOverOneSecond(), 80) << "the window went on waking after its listener left";

    test::onMessageThread ([&] { window.reset(); });
}

TEST (EditorWakeupTest, AnIdleEditorOnScreenWakesTheProcessOnlyForItsFrames)
{
    // The pointer rests outside the window, as when the user works elsewhere in the host: over it,
    // the tooltip window asks the server where it is several times a second.
    ASSERT_TRUE (test::xdotool ({ "mousemove", "1900", "1060" }));
    std::unique_ptr<VexotuneProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    test::onMessageThread ([&]
    {
        processor = std::make_unique<VexotuneProcessor>();
        editor.reset (processor->createEditor());
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    });
    auto& content = dynamic_cast<VexotuneEditor&> (*editor).getContent();
    int frames = 0;
    ASSERT_TRUE (test::waitUntil ([&] { test::onMessageThread ([&] { frames = content.getFrameCount(); }); return frames > 30; }, 20000))
        << "the editor's frames never ran";
    test::letMessagesRun (1500); // idle by now, and what opening moved has settled

    test::onMessageThread ([&] { frames = content.getFrameCount(); });
    const auto switches = switchesOverOneSecond();
    int framesAfter = 0;
    test::onMessageThread ([&] { framesAfter = content.getFrameCount(); });

    EXPECT_GE (framesAfter - frames, 15) << "the frames stopped";
    EXPECT_LT (switches, 300) << "context switches in one second with " << framesAfter - frames << " frames";

    test::onMessageThread ([&] { editor.reset(); processor.reset(); });
}
} // namespace
