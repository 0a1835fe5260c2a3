// Everything a host and a user can do at once: the audio thread processes blocks of changing
// sizes, a second thread automates every parameter (steps and programs included), a third
// restores saved states, and the message thread opens, draws, re-themes and closes the editor.
// Run normally it must not crash and its output must stay finite; run under ThreadSanitizer
// (scripts/test-sanitizers.sh) it must not race.

#include "editor/Palette.h"
#include "editor/VexotuneEditor.h"
#include "tests/support/MessageThread.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
TEST (ConcurrencyStress, AudioAutomationStateRestoresAndTheEditorAllAtOnce)
{
    std::unique_ptr<VexotuneProcessor> processor;
    std::vector<juce::MemoryBlock> states;
    test::onMessageThread ([&]
    {
        processor = std::make_unique<VexotuneProcessor>();
        processor->prepareToPlay (48000.0, 256);
        for (const int program : { 1, 5, 9, 17 })
        {
            processor->setCurrentProgram (program);
            states.emplace_back();
            processor->getStateInformation (states.back());
        }
    });

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, nonFinite { 0 };

    std::thread audio ([&]
    {
        juce::Random random (1);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const auto noise = test::makeNoise (256);
        while (running.load())
        {
            const int size = 1 + random.nextInt (256);
            buffer.setSize (2, size, false, false, true);
            buffer.copyFrom (0, 0, noise.data(), size);
            buffer.copyFrom (1, 0, noise.data(), size);
            processor->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                    nonFinite += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
            ++blocks;
        }
    });

    std::thread automation ([&]
    {
        juce::Random random (2);
        const auto& parameters = processor->getParameters();
        while (running.load())
        {
            if (random.nextInt (50) == 0)
                processor->setCurrentProgram (random.nextInt (processor->getNumPrograms()));
            else
                parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
            std::this_thread::yield();
        }
    });

    std::thread restores ([&]
    {
        juce::Random random (3);
        while (running.load())
        {
            const auto& state = states[(size_t) random.nextInt ((int) states.size())];
            processor->setStateInformation (state.getData(), (int) state.getSize());
            juce::MemoryBlock saved;
            processor->getStateInformation (saved);
            std::this_thread::yield();
        }
    });

    // The message thread: twelve editors, each drawn for a few frames and given another theme.
    for (int round = 0; round < 12; ++round)
    {
        test::onMessageThread ([&]
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
            auto& content = dynamic_cast<VexotuneEditor&> (*editor).getContent();
            for (int frame = 0; frame < 6; ++frame)
            {
                if (frame == 3)
                    applyTheme (round % (int) getThemes().size());
                content.tick (1.0f / 30.0f);
                (void) editor->createComponentSnapshot (editor->getLocalBounds());
            }
        });
        test::letMessagesRun (20);
    }

    running = false;
    for (auto* thread : { &audio, &automation, &restores })
        thread->join();

    // Loads on two threads reported their latency at once: the host must be left with the last one.
    EXPECT_EQ (processor->getLatencySamples(), processor->latencySamples.load());

    test::onMessageThread ([&]
    {
        applyTheme (0);
        processor.reset();
    });
    EXPECT_GT (blocks.load(), 100);
    EXPECT_EQ (nonFinite.load(), 0);
}
} // namespace
