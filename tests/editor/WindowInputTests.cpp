// Input that reaches a window late or never: the real X server, the real pointer (xdotool), and
// a still window, so that no paint of its own brings the event loop back to the connection.

#include "tests/support/MessageThread.h"
#include "tests/support/XdoTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Paints once and counts the presses and releases it gets.
struct ClickCounter : juce::Component
{
    ClickCounter() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }
    void mouseEnter (const juce::MouseEvent&) override { ++enters; }
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    void mouseUp (const juce::MouseEvent&) override { ++releases; }

    std::atomic<int> enters { 0 }, presses { 0 }, releases { 0 };
};

bool waitFor (const std::atomic<int>& count, int atLeast, int milliseconds)
{
    return test::waitUntil ([&] { return count.load() >= atLeast; }, milliseconds);
}

// A round trip to the server (here a pointer query, as a tooltip or isMouseOver() makes) reads the
// click that has arrived into Xlib's queue, where the connection's descriptor no longer shows it.
// The click must still be handled, without waiting for the next event from the server.
TEST (WindowInputTest, AClickReadAheadByAPointerQueryStillReachesTheWindow)
{
    std::unique_ptr<ClickCounter> window;
    test::onMessageThread ([&]
    {
        window = std::make_unique<ClickCounter>();
        window->setBounds (40, 40, 200, 160);
        window->addToDesktop (0);
        window->setVisible (true);
    });

    // The pointer over the window (a window just mapped may miss the first move).
    for (int attempt = 0; attempt < 10 && window->enters.load() == 0; ++attempt)
    {
        ASSERT_TRUE (test::xdotool ({ "mousemove", "140", "120" }));
        waitFor (window->enters, 1, 500);
    }
    ASSERT_GT (window->enters.load(), 0) << "the pointer never entered the window";
    test::letMessagesRun (200); // the first paint and its completion are done with

    test::onMessageThread ([]
    {
        // xdotool closes its connection with a round trip of its own: when it has quit, the
        // server has made the press and the release and sent them to this process. The query's
        // reply comes after them, so reading it moves both into Xlib's queue.
        ASSERT_TRUE (test::xdotool ({ "click", "1" }));
        juce::ignoreUnused (juce::Desktop::getMousePosition());
    });

    EXPECT_TRUE (waitFor (window->releases, 1, 2000)) << "the click waited in Xlib's queue";
    EXPECT_EQ (window->presses.load(), 1);

    test::onMessageThread ([&] { window.reset(); });
}
} // namespace
