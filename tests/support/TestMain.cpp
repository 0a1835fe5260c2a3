// Runs the tests on a worker thread while the main thread runs JUCE's message loop, as in a
// host: timers and async updates are delivered while a test waits.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <thread>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    int result = 1;
    std::thread runner ([&result]
    {
        result = RUN_ALL_TESTS();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });

    juce::MessageManager::getInstance()->runDispatchLoop();
    runner.join();
    return result;
}
