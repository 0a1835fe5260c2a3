// A host that deletes its last Vexotune instance: JUCE's VST3 hosting frees its run loop with it,
// and its Linux event loop may still call that run loop for the plug-in's message descriptor in
// the same dispatch round. That crashes the host whenever a message of the plug-in's is pending
// when the last instance goes, so none may be. Unlike the other host tests, no instance is kept
// open here; each batch runs in a child process, so that a crash fails the test instead of the run.

#include "tests/host/HostAudioThread.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace
{
const juce::File bundle { VEXOTUNE_TEST_VST3 };
constexpr const char* childVariable = "VEXOTUNE_LAST_INSTANCE_SEED";

// The host's last word before deleting the plug-in, on its message thread: a program change, a
// state restore or a grain change (each leaves the plug-in news to tell or a latency to report),
// or nothing.
void lastHostCall (juce::AudioPluginInstance& plugin, int round, const juce::MemoryBlock& state, juce::Random& values)
{
    switch (round % 4)
    {
        case 0: plugin.setCurrentProgram (values.nextInt (plugin.getNumPrograms())); break;
        case 1: plugin.setStateInformation (state.getData(), (int) state.getSize()); break;
        case 2:
            for (auto* parameter : plugin.getParameters())
                if (parameter->getName (64) == "Grain")
                    parameter->setValueNotifyingHost (values.nextFloat());
            break;
        default: break;
    }
}

// One batch: many rounds of load, prepare, audio running, every parameter changed from the
// message thread and from a host thread, a last host call, delete. (No editor: while one is open
// JUCE's window code posts at the display's rate, and any JUCE plug-in with an editor open just
// before its last instance goes crashes this host the same way.)
TEST (LastInstanceChild, ParametersChangedThenTheLastInstanceDeleted)
{
    const char* seedText = std::getenv (childVariable);
    if (seedText == nullptr)
        GTEST_SKIP() << "runs as a child process of LastInstance.*";

    juce::Random random (juce::String (seedText).getLargeIntValue());
    for (int round = 0; round < 60; ++round)
    {
        juce::String error;
        auto plugin = test::loadPrepared (bundle, error);
        ASSERT_NE (plugin, nullptr) << error;
        auto audio = std::make_unique<test::HostAudioThread> (*plugin);
        audio->waitForBlocks (2);
        const auto seed = random.nextInt64();
        juce::MemoryBlock state;
        test::onMessageThread ([&]
        {
            plugin->setCurrentProgram (round % plugin->getNumPrograms());
            plugin->getStateInformation (state);
            juce::Random values (seed + 1);
            for (auto* parameter : plugin->getParameters())
                parameter->setValueNotifyingHost (values.nextFloat());
        });
        std::thread host ([&plugin, seed]
        {
            juce::Random values (seed);
            for (auto* parameter : plugin->getParameters())
                parameter->setValueNotifyingHost (values.nextFloat());
        });
        host.join();
        audio->waitForBlocks (2);
        audio.reset();

        // Every other round the deletion is posted from another thread, so that it and whatever
        // the plug-in posted meet in one round of the host's event loop.
        juce::Random values (seed + 2);
        if (round % 2 == 1)
        {
            test::onMessageThread ([&] { lastHostCall (*plugin, round / 2, state, values); });
            juce::WaitableEvent deleted;
            std::thread ([&]
            {
                juce::MessageManager::callAsync ([&]
                {
                    plugin.reset();
                    deleted.signal();
                });
            }).join();
            deleted.wait();
        }
        else
        {
            test::onMessageThread ([&]
            {
                lastHostCall (*plugin, round / 2, state, values);
                plugin.reset();
            });
        }
        test::letMessagesRun (2); // the host's event loop goes on with what is left
    }

    // The parent counts a batch only if it got here.
    juce::File (juce::String (std::getenv ("HOME"))).getChildFile (juce::String ("ran-") + seedText).create();
}

TEST (LastInstance, NothingOfThePlugInsIsPendingWhenTheLastInstanceGoes)
{
    const auto home = juce::File::createTempFile ("vexotune-last-instance");
    ASSERT_TRUE (home.createDirectory());
    int crashed = 0, ran = 0;
    for (int batch = 0; batch < 8; ++batch)
    {
        const auto seed = juce::String (20261216 + batch);
        if (test::runInChildProcess ("LastInstanceChild.*", home, childVariable, seed) != 0)
            ++crashed;
        else if (home.getChildFile ("ran-" + seed).existsAsFile())
            ++ran;
    }
    home.deleteRecursively();
    EXPECT_EQ (crashed, 0) << "of 8 batches of 60 deletions";
    EXPECT_EQ (ran, 8 - crashed) << "batches that exited without running their rounds";
}
} // namespace
