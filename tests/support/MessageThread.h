#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace test
{
// Runs `work` on the message thread and waits for it (the tests run on another thread).
inline void onMessageThread (const std::function<void()>& work)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        work();
        return;
    }

    juce::WaitableEvent done;
    juce::MessageManager::callAsync ([&]
    {
        work();
        done.signal();
    });
    done.wait();
}

// Lets the message thread run for a while (timers, async updates).
inline void letMessagesRun (int milliseconds)
{
    juce::Thread::sleep (milliseconds);
    onMessageThread ([] {}); // and flush what is queued
}

// Lets the message thread run until `condition` holds, for at most `milliseconds`; says whether
// it held.
inline bool waitUntil (const std::function<bool()>& condition, int milliseconds)
{
    for (int waited = 0; waited < milliseconds && ! condition(); waited += 10)
        letMessagesRun (10);
    return condition();
}
} // namespace test
