// With no editor open, a loaded plug-in costs what its audio thread costs: its own threads (the
// message thread its wrapper starts, JUCE's timer thread) sleep until something is due. The VST3
// loads in a child process whose host has started its own threads already, so that the threads
// loading starts are the plug-in's. (The LV2 is checked in a host on lilv: JUCE's LV2 hosting
// polls on a thread of its own.)

#include "tests/support/ChildProcess.h"
#include "tests/support/MessageThread.h"
#include "tests/support/ThreadSwitches.h"
#include "tools/host/PluginLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
constexpr const char* childVariable = "VEXOTUNE_QUIET_BUNDLE";

int programNamed (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            return i;
    return -1;
}

// A playing preset, in real-time-sized steps: 512-sample blocks about as often as they are due.
void playFor (juce::AudioProcessor& plugin, std::chrono::milliseconds duration)
{
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (20261218);
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                block.setSample (channel, i, random.nextFloat() * 0.2f - 0.1f);
        plugin.processBlock (block, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

TEST (QuietWithoutEditorChild, ThePlugInsThreadsSleepWhileItPlays)
{
    const char* bundlePath = std::getenv (childVariable);
    if (bundlePath == nullptr)
        GTEST_SKIP() << "runs as a child process of QuietWithoutEditor.*";

    // The host's own timer thread, before the plug-in's threads are counted.
    struct Idle : juce::Timer
    {
        void timerCallback() override {}
    } hostTimer;
    test::onMessageThread ([&] { hostTimer.startTimer (60000); });

    const auto before = test::threadIds();
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    test::onMessageThread ([&]
    {
        plugin = vexotune::host::loadPlugin (juce::File (bundlePath), 48000.0, 512, error);
        if (plugin != nullptr)
        {
            plugin->prepareToPlay (48000.0, 512);
            plugin->setCurrentProgram (programNamed (*plugin, "Arp Climber"));
        }
    });
    ASSERT_NE (plugin, nullptr) << error;

    std::set<int> pluginThreads;
    for (const auto id : test::threadIds())
        if (before.count (id) == 0)
            pluginThreads.insert (id);
    ASSERT_FALSE (pluginThreads.empty()) << "the wrapper starts a message thread of its own";

    playFor (*plugin, std::chrono::milliseconds (300)); // settles what loading left to do
    const auto switchesBefore = test::contextSwitches (pluginThreads);
    playFor (*plugin, std::chrono::milliseconds (1000));
    const auto switches = test::contextSwitches (pluginThreads) - switchesBefore;

    test::onMessageThread ([&] { plugin.reset(); hostTimer.stopTimer(); });

    // A thread that polls every millisecond switches about a thousand times a second; one that
    // waits for its next event, a few dozen times at most.
    EXPECT_LT (switches, 100) << "context switches of the plug-in's " << pluginThreads.size()
                              << " threads in one second of playing";
}

TEST (QuietWithoutEditor, TheVst3WakesNoThreadOfItsOwnWithoutAnEditor)
{
    const auto home = juce::File::createTempFile ("vexotune-quiet");
    ASSERT_TRUE (home.createDirectory());
    EXPECT_EQ (test::runInChildProcess ("QuietWithoutEditorChild.*", home, childVariable, VEXOTUNE_TEST_VST3), 0);
    home.deleteRecursively();
}
} // namespace
