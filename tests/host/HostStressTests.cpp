// What hosts do that a quiet test does not: odd normalised values, parameters changed from other
// threads, instances deleted right after, program changes while audio runs.

#include "tests/host/HostAudioThread.h"
#include "tests/support/MessageThread.h"
#include "tests/support/Signals.h"
#include "tools/host/ParameterIndex.h"
#include "tools/host/PluginChunk.h"
#include "tools/host/PluginLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
const juce::File bundle { VEXOTUNE_TEST_VST3 };

std::unique_ptr<juce::AudioPluginInstance> load()
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String error;
    test::onMessageThread ([&] { plugin = vexotune::host::loadPlugin (bundle, 48000.0, 512, error); });
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

void unload (std::unique_ptr<juce::AudioPluginInstance>& plugin)
{
    test::onMessageThread ([&] { plugin.reset(); });
}

// The plug-in's own 52 parameters; a VST3 host adds "Bypass" and "Program" after them.
constexpr int ownParameters = 52;

std::vector<float> normalisedValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (int i = 0; i < ownParameters; ++i)
        values.push_back (plugin.getParameters()[i]->getValue());
    return values;
}

// After a host's program change the host re-reads the values on a timer of its own run loop:
// lets the message loop run until it holds `expected`, for up to half a second.
void letTheHostCatchUp (juce::AudioPluginInstance& plugin, const std::vector<float>& expected)
{
    for (int waited = 0; waited < 500 && normalisedValues (plugin) != expected; waited += 5)
        test::letMessagesRun (5);
}

// JUCE's hosting hands the plug-in's output parameter changes on to its edit controller on a 60 Hz
// timer. A program change before that tick would be undone by the host itself, with the older
// values it still holds; a person's program changes are further apart than that. Like a host saving
// its project, reading the state hands them on at once.
void forwardTheOutputChanges (juce::AudioPluginInstance& plugin)
{
    test::onMessageThread ([&]
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
    });
}

void expectSameValues (juce::AudioPluginInstance& plugin, const std::vector<float>& expected, const juce::String& when)
{
    const auto& parameters = plugin.getParameters();
    ASSERT_EQ ((size_t) ownParameters, expected.size());
    for (int i = 0; i < ownParameters; ++i)
        EXPECT_EQ (parameters[i]->getValue(), expected[(size_t) i]) << when << ": " << parameters[i]->getName (64);
}

const char* const switchIDs[] = { "auto", "sync", "spring", "glideSync", "fine" };

TEST (HostStress, SwitchesComeBackExactlyAfterAStateRestoreOrProgramChange)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const vexotune::host::ParameterIndex index (*plugin);

    // A host writes an in-between value, saves, writes another on the same side, restores.
    struct Case { float saved, later, expected; };
    for (const auto& c : { Case { 0.63f, 0.8f, 1.0f }, Case { 0.3f, 0.1f, 0.0f }, Case { 0.5f, 0.9f, 1.0f } })
    {
        for (const auto* id : switchIDs)
            index.find (id)->parameter->setValueNotifyingHost (c.saved);
        test::letMessagesRun (0);
        juce::MemoryBlock chunk;
        test::onMessageThread ([&] { chunk = vexotune::host::readPluginChunk (*plugin); });

        for (const auto* id : switchIDs)
            index.find (id)->parameter->setValueNotifyingHost (c.later);
        test::onMessageThread ([&] { vexotune::host::writePluginChunk (*plugin, chunk); });

        for (const auto* id : switchIDs)
            EXPECT_EQ (index.find (id)->parameter->getValue(), c.expected) << id << " saved at " << c.saved;
    }

    // A program change leaves every parameter exactly where a fresh instance has it.
    auto reference = load();
    ASSERT_NE (reference, nullptr);
    for (const int program : { 1, 7, 0 })
    {
        // On the message thread, so that these edits reach the plug-in before the program change:
        // from another thread JUCE's hosting queues them for its next timer, after it, and then
        // they rightly win.
        test::onMessageThread ([&]
        {
            for (const auto* id : switchIDs)
                index.find (id)->parameter->setValueNotifyingHost (0.63f);
        });
        test::onMessageThread ([&]
        {
            plugin->setCurrentProgram (program);
            reference->setCurrentProgram (program);
        });
        test::letMessagesRun (0);
        for (int waited = 0; waited < 500 && normalisedValues (*plugin) != normalisedValues (*reference); waited += 5)
            test::letMessagesRun (5); // the host re-reads the values on a timer of its run loop
        expectSameValues (*plugin, normalisedValues (*reference), "program " + juce::String (program));
    }
    unload (reference);
    unload (plugin);
}

TEST (HostStress, DeletingRightAfterParametersChangedOnAnotherThreadNeverCrashes)
{
    // Many rounds of: create, change parameters (grain among them) from a background thread,
    // delete at once. Anything the plug-in left for the message thread must not outlive it: the
    // host's run loop would call into the deleted instance. Every other round the background
    // thread asks for the deletion itself right after its last change, so that the deletion and
    // whatever the plug-in posted reach the message thread together. (Another instance stays
    // open throughout, as in a DAW: see HostRunLoop.cpp.)
    juce::Random random (20261215);
    for (int round = 0; round < 200; ++round)
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        const auto seed = random.nextInt64();
        auto* grain = vexotune::host::ParameterIndex (*plugin).find ("grain")->parameter;
        const bool deleteFromTheThread = round % 2 == 1;
        juce::WaitableEvent deleted;

        std::thread fuzz ([&plugin, &deleted, grain, seed, deleteFromTheThread]
        {
            juce::Random values (seed);
            const auto& parameters = plugin->getParameters();
            for (int i = 0; i < 16; ++i)
                parameters[values.nextInt (ownParameters)]->setValueNotifyingHost (values.nextFloat());
            grain->setValueNotifyingHost (values.nextFloat());

            if (deleteFromTheThread)
                juce::MessageManager::callAsync ([&plugin, &deleted]
                {
                    plugin.reset();
                    deleted.signal();
                });
        });
        fuzz.join();

        if (deleteFromTheThread)
            deleted.wait();
        else
            unload (plugin);
        test::onMessageThread ([] {});
    }
}

TEST (HostStress, EveryProgramChangeLandsWhileAudioRunsAndTheHostQueuesEdits)
{
    auto plugin = load();
    auto reference = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (reference, nullptr);
    test::onMessageThread ([&] { plugin->prepareToPlay (48000.0, 512); });

    std::vector<std::vector<float>> programValues;
    for (int program = 0; program < reference->getNumPrograms(); ++program)
    {
        // The host hears of the new values once its call has returned, on a timer of its run loop.
        test::onMessageThread ([&] { reference->setCurrentProgram (program); });
        test::letMessagesRun (50);
        programValues.push_back (normalisedValues (*reference));
    }
    unload (reference);

    test::HostAudioThread audio (*plugin);

    juce::Random random (4711);
    const auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), ownParameters);
    int previous = 0;
    for (int change = 0; change < 300; ++change)
    {
        // The host edits a few parameters from its UI (they also travel through its queue to
        // the audio thread)...
        test::onMessageThread ([&]
        {
            for (int i = 0; i < 4; ++i)
                parameters[random.nextInt (ownParameters)]->setValueNotifyingHost (random.nextFloat());
        });
        audio.waitForBlocks (2); // the block under way may have started before the edits

        // ...then changes the program on the message thread while audio keeps running.
        // Another program each time: JUCE's VST3 wrapper passes a program on only when it differs
        // from the current one.
        const int program = (previous + 1 + random.nextInt (plugin->getNumPrograms() - 1)) % plugin->getNumPrograms();
        test::onMessageThread ([&] { plugin->setCurrentProgram (program); });
        audio.waitForBlocks (2);
        test::letMessagesRun (0);
        letTheHostCatchUp (*plugin, programValues[(size_t) program]);
        audio.waitForBlocks (2);
        forwardTheOutputChanges (*plugin);

        expectSameValues (*plugin, programValues[(size_t) program],
                          "change " + juce::String (change) + " to " + juce::String (program) + " from " + juce::String (previous));
        previous = program;
        if (HasFailure())
            break;
        EXPECT_EQ (plugin->getCurrentProgram(), program);
    }

    audio.stop();
    unload (plugin);
}
} // namespace
