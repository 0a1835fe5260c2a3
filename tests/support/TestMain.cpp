// Runs the tests on a worker thread while the main thread runs JUCE's message loop, as in a
// host: timers and async updates are delivered while a test waits. HOME points at a fresh
// temporary folder, so settings and preset files never touch the user's own.

#include "tests/support/AfterMessageLoop.h"
#include "tests/support/HeadlessDisplay.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // A test that runs this binary again as a child process passes its own HOME on.
    const bool keepHome = std::getenv ("VEXOTUNE_KEEP_HOME") != nullptr;
    const auto home = keepHome ? juce::File() : juce::File::createTempFile ("vexotune-test-home");
    if (! keepHome)
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    // A crash prints where it happened, so that a rare one seen once in a loop can be traced.
    juce::SystemStats::setApplicationCrashHandler ([] (void*)
    {
        std::fputs (("crashed:\n" + juce::SystemStats::getStackBacktrace()).toRawUTF8(), stderr);
        std::_Exit (139);
    });

    test::prepareHeadlessDisplay();
    juce::ScopedJuceInitialiser_GUI juce;

    int result = 1;
    std::thread runner ([&result]
    {
        result = RUN_ALL_TESTS();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });

    juce::MessageManager::getInstance()->runDispatchLoop();
    runner.join();
    test::runAfterMessageLoop();
    if (! keepHome)
        home.deleteRecursively();
    return result;
}
