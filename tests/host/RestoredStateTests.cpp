// A host that restores a state finds exactly that state afterwards: at once, and once its message
// loop has run. Nothing the plug-in tells the host later may undo the restore (news held back from
// an earlier program change of the host's once came back after the restore and overwrote it).
// The built VST3 through JUCE's VST3 hosting, as a JUCE-based host or validator loads it.

#include "tests/support/MessageThread.h"
#include "tools/host/PluginChunk.h"
#include "tools/host/PluginLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace
{
const juce::File bundle { VEXOTUNE_TEST_VST3 };

struct HostView
{
    juce::String chunk;        // the plug-in's own state, as XML text
    std::vector<float> values; // every parameter as the host holds it, the program's included
};

class RestoredState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::onMessageThread ([this] { plugin = vexotune::host::loadPlugin (bundle, 48000.0, 512, error); });
        ASSERT_NE (plugin, nullptr) << error;
    }

    void TearDown() override
    {
        test::onMessageThread ([this] { plugin.reset(); });
    }

    // Message thread.
    HostView view()
    {
        HostView seen;
        if (const auto xml = vexotune::host::chunkXml (vexotune::host::readPluginChunk (*plugin)))
            seen.chunk = xml->toString();
        for (auto* parameter : plugin->getParameters())
            seen.values.push_back (parameter->getValue());
        return seen;
    }

    // Every difference between what the host holds and `expected`, one per line.
    std::string differences (const HostView& expected, const HostView& actual)
    {
        std::string text;
        const auto& parameters = plugin->getParameters();
        for (size_t i = 0; i < expected.values.size() && i < actual.values.size(); ++i)
            if (! juce::approximatelyEqual (expected.values[i], actual.values[i]))
                text += (parameters[(int) i]->getName (64) + ": expected " + juce::String (expected.values[i]) + ", actual "
                         + juce::String (actual.values[i]) + "\n").toStdString();
        if (expected.chunk != actual.chunk)
            text += "the plug-in's saved state differs from the restored one\n";
        return text;
    }

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (RestoredState, AProgramChangeFollowedAtOnceByARestoreLeavesTheRestoredState)
{
    juce::MemoryBlock saved;
    HostView before;
    test::onMessageThread ([&]
    {
        plugin->setCurrentProgram (12); // a state of its own, away from the defaults and program 8
        plugin->getStateInformation (saved);
    });
    test::letMessagesRun (100);
    test::onMessageThread ([&] { before = view(); });

    // A host's GUI thread choosing a program, then restoring (an undo, a session switch) before its
    // event loop runs.
    HostView atOnce;
    test::onMessageThread ([&]
    {
        plugin->setCurrentProgram (8);
        plugin->setStateInformation (saved.getData(), (int) saved.getSize());
        atOnce = view();
    });
    EXPECT_EQ (differences (before, atOnce), "") << "at once";

    test::letMessagesRun (300);
    HostView later;
    test::onMessageThread ([&] { later = view(); });
    EXPECT_EQ (differences (before, later), "") << "after the message loop";
}

// A validator's state test, for every parameter in turn (the program's included): a random value
// set through the host's parameter, the state read at the start restored, the parameter read back
// at once; then, after the message loop has run, everything the host holds.
TEST_F (RestoredState, EachParameterSetThenTheStateRestoredReadsBackTheRestoredValue)
{
    const auto& parameters = plugin->getParameters();
    juce::Random random (20261217);

    for (int round = 0; round < 6 && ! HasFailure(); ++round)
    {
        juce::MemoryBlock saved;
        HostView start;
        test::onMessageThread ([&]
        {
            plugin->setCurrentProgram (random.nextInt (plugin->getNumPrograms()));
            plugin->getStateInformation (saved);
        });
        test::letMessagesRun (50);
        test::onMessageThread ([&]
        {
            plugin->getStateInformation (saved);
            start = view();
        });

        std::vector<int> order ((size_t) parameters.size());
        std::iota (order.begin(), order.end(), 0);
        std::shuffle (order.begin(), order.end(), std::mt19937 ((unsigned) random.nextInt()));

        for (const auto index : order)
        {
            auto* parameter = parameters[index];
            float readBack = 0.0f;
            test::onMessageThread ([&]
            {
                parameter->setValue (random.nextFloat());
                plugin->setStateInformation (saved.getData(), (int) saved.getSize());
                readBack = parameter->getValue();
            });
            EXPECT_FLOAT_EQ (readBack, start.values[(size_t) index])
                << parameter->getName (64) << " not restored at once, round " << round;

            test::letMessagesRun (20); // news follows on a timer of the host's run loop
            HostView later;
            test::onMessageThread ([&] { later = view(); });
            const auto wrong = differences (start, later);
            EXPECT_EQ (wrong, "") << "after " << parameter->getName (64) << " and the message loop, round " << round;
            if (! wrong.empty())
                break;
        }
    }
}
} // namespace
