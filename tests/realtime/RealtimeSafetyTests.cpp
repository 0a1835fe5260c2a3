// The audio thread's rules, measured: processBlock makes no heap call, takes no lock, never waits,
// sleeps or does I/O, whatever the dice set, at every block size up to the prepared one, with the
// transport running or stopped and with the editor open and drawing.

#include "editor/VexotuneEditor.h"
#include "tests/support/MessageThread.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/RealtimeWatch.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <random>

namespace
{
TEST (RealtimeWatch, SeesWhatAnAudioThreadMustNotDo)
{
    struct Case
    {
        const char* what;
        std::function<void()> run;
        int test::RealtimeEvents::*counter;
    };
    std::mutex mutex;
    juce::CriticalSection section;
    juce::WaitableEvent event;
    FILE* sink = std::fopen ("/dev/null", "w");
    ASSERT_NE (sink, nullptr);
    const Case cases[] = {
        { "new", []
          {
              int* volatile kept = new int (3); // volatile: the pair cannot be optimised away
              delete kept;
          },
          &test::RealtimeEvents::heap },
        { "vector growth", [] { std::vector<float> v; v.resize (100); }, &test::RealtimeEvents::heap },
        { "std::mutex", [&] { const std::lock_guard<std::mutex> guard (mutex); }, &test::RealtimeEvents::locks },
        { "juce::CriticalSection", [&] { const juce::ScopedLock guard (section); }, &test::RealtimeEvents::locks },
        { "juce::WaitableEvent", [&] { event.wait (1); }, &test::RealtimeEvents::waits },
        { "juce::Thread::sleep", [] { juce::Thread::sleep (1); }, &test::RealtimeEvents::sleeps },
        { "juce::Logger", [] { juce::Logger::outputDebugString ("(a log line the watch must see)"); },
          &test::RealtimeEvents::io },
        { "std::fprintf", [&] { std::fprintf (sink, "%d", 7); }, &test::RealtimeEvents::io },
    };
    for (const auto& c : cases)
    {
        test::ScopedRealtimeWatch watch;
        c.run();
        EXPECT_GT (watch.events().*c.counter, 0) << c.what;
    }
    std::fclose (sink);

    test::ScopedRealtimeWatch quiet;
    float sum = 0.0f;
    for (int i = 0; i < 1000; ++i)
        sum += std::sin ((float) i);
    EXPECT_EQ (quiet.events().total(), 0) << quiet.events().first << " " << sum;
}

// A host transport the test sets between blocks.
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (128.0);
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        return info;
    }

    bool playing = false;
    double ppq = 0.0;
};

class RealtimeSafety : public test::ProcessorTest
{
protected:
    static constexpr int preparedBlock = 512;

    void SetUp() override
    {
        test::ProcessorTest::SetUp();
        test::onMessageThread ([this]
        {
            processor->setPlayHead (&playHead);
            processor->prepareToPlay (48000.0, preparedBlock);
            editor.reset (dynamic_cast<VexotuneEditor*> (processor->createEditor()));
        });
        ASSERT_NE (editor, nullptr);

        // Every block size up to the prepared one, in a seeded order.
        sizes.resize (preparedBlock);
        std::iota (sizes.begin(), sizes.end(), 1);
        std::shuffle (sizes.begin(), sizes.end(), std::mt19937 (512));
        noise = test::makeNoise (preparedBlock);
    }

    void TearDown() override
    {
        test::onMessageThread ([this] { editor.reset(); });
        test::ProcessorTest::TearDown();
    }

    // Plays `blocks` blocks (sizes taken in turn from the shuffled list) on this thread, as the
    // host's audio thread, watching each processBlock call; returns what was seen.
    test::RealtimeEvents play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, preparedBlock);
        juce::MidiBuffer midi;
        test::RealtimeEvents seen;
        for (int b = 0; b < blocks; ++b)
        {
            const int size = sizes[(size_t) (nextSize++ % sizes.size())];
            buffer.setSize (2, size, false, false, true);
            buffer.copyFrom (0, 0, noise.data(), size);
            buffer.copyFrom (1, 0, noise.data(), size);

            test::ScopedRealtimeWatch watch;
            processor->processBlock (buffer, midi);
            const auto events = watch.events();
            if (events.total() > 0 && seen.total() == 0)
                seen = events;

            playHead.ppq += (double) size / 48000.0 * 128.0 / 60.0;
        }
        return seen;
    }

    // One editor frame on the message thread: the displays read what the audio thread fed.
    void drawFrame()
    {
        test::onMessageThread ([this]
        {
            editor->getContent().tick (1.0f / 30.0f);
            (void) editor->createComponentSnapshot (editor->getLocalBounds());
        });
    }

    TestPlayHead playHead;
    std::unique_ptr<VexotuneEditor> editor;
    std::vector<int> sizes;
    std::vector<float> noise;
    size_t nextSize = 0;
};

TEST_F (RealtimeSafety, ProcessBlockNeverAllocatesLocksWaitsOrDoesIOWhateverTheSettings)
{
    play (8); // the first blocks after prepareToPlay, unwatched by the assertions below

    // Every factory program, then 60 rolls of each die, each played stopped and running.
    struct Setting
    {
        juce::String name;
        std::function<void()> apply;
    };
    std::vector<Setting> settings;
    for (int program = 0; program < processor->getNumPrograms(); ++program)
        settings.push_back ({ "program " + processor->getProgramName (program),
                              [this, program] { processor->setCurrentProgram (program); } });
    for (int roll = 0; roll < 60; ++roll)
    {
        settings.push_back ({ "ALL die, seed " + juce::String (roll), [this, roll]
                              {
                                  processor->setDiceSeed (roll);
                                  processor->randomiseAll();
                              } });
        settings.push_back ({ "STEPS, TIME and RANGE dice, seed " + juce::String (roll), [this, roll]
                              {
                                  processor->setDiceSeed (1000 + roll);
                                  processor->randomiseSteps();
                                  processor->randomiseTime();
                                  processor->randomiseRange();
                              } });
    }

    for (const auto& setting : settings)
    {
        test::onMessageThread (setting.apply); // as a host's message thread does
        for (const bool running : { false, true })
        {
            playHead.playing = running;
            const auto seen = play (16);
            EXPECT_EQ (seen.total(), 0) << setting.name << (running ? ", running" : ", stopped") << ": first call "
                                        << seen.first << " (heap " << seen.heap << ", locks " << seen.locks << ", waits "
                                        << seen.waits << ", sleeps " << seen.sleeps << ", io " << seen.io << ")";
            drawFrame();
        }
        if (HasFailure())
            break;
    }
    EXPECT_TRUE (processor->editorOpen.load());
}
} // namespace
