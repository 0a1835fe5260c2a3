#pragma once

#include "tests/support/MessageThread.h"
#include "tests/support/Signals.h"
#include "tools/host/PluginLoader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

namespace test
{
// A host's audio thread: stereo noise through the plug-in in 512-sample blocks until stopped,
// as fast as it can (yielding between blocks), counting the blocks.
class HostAudioThread
{
public:
    explicit HostAudioThread (juce::AudioProcessor& processor)
        : thread ([this, &processor]
                  {
                      juce::AudioBuffer<float> block (2, 512);
                      juce::MidiBuffer midi;
                      const auto noise = makeNoise (512);
                      while (running.load())
                      {
                          block.copyFrom (0, 0, noise.data(), 512);
                          block.copyFrom (1, 0, noise.data(), 512);
                          processor.processBlock (block, midi);
                          blocks.fetch_add (1);
                          std::this_thread::yield();
                      }
                  })
    {
    }

    ~HostAudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int blockCount() const { return blocks.load(); }

    // Returns once `count` more blocks went through.
    void waitForBlocks (int count) const
    {
        const int target = blocks.load() + count;
        while (blocks.load() < target)
            std::this_thread::yield();
    }

private:
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread; // last: it starts once the flags above exist
};

// Loads the bundle on the message thread and prepares it for 48 kHz and 512-sample blocks, as a
// host does before its audio thread starts; null (with `error` set) when it does not load.
inline std::unique_ptr<juce::AudioPluginInstance> loadPrepared (const juce::File& bundle, juce::String& error)
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    onMessageThread ([&]
    {
        plugin = vexotune::host::loadPlugin (bundle, 48000.0, 512, error);
        if (plugin != nullptr)
            plugin->prepareToPlay (48000.0, 512);
    });
    return plugin;
}
} // namespace test
