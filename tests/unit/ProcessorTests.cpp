/*
 * Runs the whole processor the way a host does and checks reported latency, pitch, dry alignment,
 * behaviour on NaN and empty blocks, and the atomics and queues that feed an editor. A typical
 * test sets parameters, calls prepareToPlay on the message thread, pushes signals through block by
 * block and inspects the output. Where output is compared with input, it is shifted by
 * getLatencySamples. Several tests demand the same sound from two processors or two set-ups, with
 * a separate level check so that two silent outputs cannot pass.
 */
#include "engine/ParameterIDs.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/Signals.h"

#include <cmath>
#include <limits>

namespace
{
using ProcessorTest = test::ProcessorTest;

// Counts the latency changes the processor reports to its host.
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++changes;
    }
    std::atomic<int> changes { 0 };
};

// Cuts two equally long channels into blocks, runs them in place and gathers the result in output,
// which is resized to fit. The last block is the remainder: 24000 samples in blocks of 512 give 46
// full ones and one of 448. The processor is not reset, so a second call continues the stream.
void processStereo (VexotuneProcessor& processor, const std::vector<float>& left, const std::vector<float>& right,
                    juce::AudioBuffer<float>& output, int blockSize = 512)
{
    output.setSize (2, (int) left.size());
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < (int) left.size(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, (int) left.size() - start);
        block.setSize (2, n, false, false, true);
        block.copyFrom (0, 0, left.data() + start, n);
        block.copyFrom (1, 0, right.data() + start, n);
        processor.processBlock (block, midi);
        output.copyFrom (0, start, block, 0, 0, n);
        output.copyFrom (1, start, block, 1, 0, n);
    }
}

TEST_F (ProcessorTest, FeedsStartAtTheirInitialValues)
{
    EXPECT_EQ (processor->getName(), "Vexotune");
    EXPECT_FLOAT_EQ (processor->hostBpm.load(), 120.0f);
    EXPECT_FLOAT_EQ (processor->silenceSeconds.load(), 999.0f);
    EXPECT_EQ (processor->stepCount.load(), 8);
    EXPECT_FLOAT_EQ (processor->stepLengthMs.load(), 250.0f);
    EXPECT_FLOAT_EQ (processor->currentSampleRate.load(), 44100.0f);
    EXPECT_FLOAT_EQ (processor->intensityScale.load(), 1.0f);
    EXPECT_FALSE (processor->hostPlaying.load());
    EXPECT_FALSE (processor->editorOpen.load());
    EXPECT_EQ (processor->blockCounter.load(), 0);
    for (const auto& value : processor->randomSteps)
        EXPECT_FLOAT_EQ (value.load(), 0.5f);

    EXPECT_EQ (processor->scopeFrames.size(), 2048u);
    EXPECT_EQ (processor->inputRing.size(), 32768u);
    EXPECT_EQ (processor->outputRing.size(), 32768u);
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 0.25);
    EXPECT_FALSE (processor->acceptsMidi() || processor->producesMidi() || processor->isMidiEffect());
}

// The base delay is 8 ms, rounded, plus 2 samples; half of a 60 ms grain comes on top. That is 384
// + 2 + 1440 = 1826 at 48000 Hz, and 353 + 2 + 1323 = 1678 at 44100 Hz, where 352.8 rounds up. The
// getter and the atomic have to agree.
TEST_F (ProcessorTest, ReportsHalfAGrainPlusBaseDelayAsLatency)
{
    struct LatencyCase { double rate; int latency; };
    for (const auto& c : { LatencyCase { 48000, 1826 }, LatencyCase { 44100, 1678 }, LatencyCase { 96000, 3650 } })
    {
        test::onMessageThread ([&] { processor->prepareToPlay (c.rate, 512); });
        EXPECT_EQ (processor->getLatencySamples(), c.latency) << c.rate;
        EXPECT_EQ (processor->latencySamples.load(), c.latency) << c.rate;
        EXPECT_FLOAT_EQ (processor->currentSampleRate.load(), (float) c.rate);
    }
}

TEST_F (ProcessorTest, GrainChangesReachTheHostOnce300msAfterTheLast)
{
    LatencyListener listener;
    test::onMessageThread ([&]
    {
        processor->prepareToPlay (48000.0, 512);
        processor->stopTimer(); // the test drives the clock
        processor->addListener (&listener);
    });
    ASSERT_EQ (processor->getLatencySamples(), 1826);

    // Each step: a grain change (from this thread, as a host's or the audio thread's would be),
    // then a poll of the latency at that time on the message thread.
    struct Step { double ms; float grain; int latency; int reports; };
    // The grain of 100 ms set at the start would give 384 + 2 + 2400 = 2786, yet that value is
    // never reported, because the change to 120 arrives before 300 ms have passed.
    const Step steps[] = {
        { 0, 100.0f, 1826, 0 },     // seen
        { 100, 0.0f, 1826, 0 },
        { 200, 120.0f, 1826, 0 },   // a further change restarts the wait
        { 400, 0.0f, 1826, 0 },
        { 499, 0.0f, 1826, 0 },     // 299 ms of rest
        { 500, 0.0f, 3266, 1 },     // 384 + 2 + 2880
        { 2000, 0.0f, 3266, 1 },    // once
    };
    for (const auto& step : steps)
    {
        if (step.grain > 0.0f)
            setPlain (ParameterIDs::grain, step.grain);
        test::onMessageThread ([&] { processor->pollLatency (step.ms); });
        EXPECT_EQ (processor->getLatencySamples(), step.latency) << step.ms;
        EXPECT_EQ (listener.changes.load(), step.reports) << step.ms;
    }
    EXPECT_EQ (processor->latencySamples.load(), 3266);

    // The listener lives on this stack frame and has to be unregistered before it goes.
    test::onMessageThread ([&] { processor->removeListener (&listener); });
}

// Mix 50 keeps both the dry and the shifted path audible, so each can be checked for its return.
// The bad samples sit at 10000 to 10099 on the left, and at 10050 and 20000 on the right.
TEST_F (ProcessorTest, NonFiniteInputIsHeardAsSilenceAndTheSoundComesBack)
{
    test::onMessageThread ([&] { processor->prepareToPlay (48000.0, 512); });
    setPlain (ParameterIDs::wheel, 7.0f);
    setPlain (ParameterIDs::mix, 50.0f);

    constexpr int length = 48000;
    auto left = test::makeSine (220.0, 48000.0, length);
    auto right = left;
    for (int i = 10000; i < 10100; ++i)
        left[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
    right[10050] = std::numeric_limits<float>::infinity();
    right[20000] = -std::numeric_limits<float>::infinity();

    juce::AudioBuffer<float> output;
    processStereo (*processor, left, right, output);

    // The whole run is scanned: a NaN caught in a feedback or smoothing state would go on to the
    // last sample.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (ch, i))) << ch << ":" << i;

    // The sound is back as soon as the input is: the dry half one latency after the burst, the
    // shifted half once the taps have read a grain (60 ms) past it.
    const int back = 10100 + processor->getLatencySamples();
    EXPECT_GT (test::peak (output.getReadPointer (0) + back + 16, 480), 0.2f);
    EXPECT_GT (test::peak (output.getReadPointer (0) + back + 2880, 2000), 0.3f);
    // Starts well after the lone infinity at 20000, so the right channel has to have recovered
    // from both of its bad samples.
    EXPECT_GT (test::peak (output.getReadPointer (1) + 40000, 8000), 0.3f);
}

TEST_F (ProcessorTest, ABlockWithoutChannelsSoundsLikeASilentBlock)
{
    // Some hosts send a block with no channels. What follows must sound as if that block had
    // been silence, both in the taps and in the splice search that listens to the input.
    std::unique_ptr<VexotuneProcessor> silentOwner;
    test::onMessageThread ([&] { silentOwner = std::make_unique<VexotuneProcessor>(); });
    auto& silent = *silentOwner;
    const auto noise = test::makeNoise (512, 0.5f, 3);
    const auto input = test::makeSine (330.0, 48000.0, 16384);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> withEmptyBlock, withSilentBlock;

    // Both get the same noise block first, so the taps hold sound that would sit 512 samples out
    // of place if the empty block were dropped instead of counted as silence.
    for (auto* p : { processor.get(), &silent })
    {
        test::onMessageThread ([&] { p->prepareToPlay (48000.0, 512); });
        auto& wheel = *p->parameters.getParameter (ParameterIDs::wheel);
        wheel.setValueNotifyingHost (wheel.convertTo0to1 (7.0f));

        juce::AudioBuffer<float> block (2, 512);
        block.copyFrom (0, 0, noise.data(), 512);
        block.copyFrom (1, 0, noise.data(), 512);
        p->processBlock (block, midi);

        if (p == &silent)
        {
            // processBlock left its output in here, so the block has to be cleared to be silence.
            block.clear();
            p->processBlock (block, midi);
        }
        else
        {
            juce::AudioBuffer<float> empty (0, 512);
            p->processBlock (empty, midi);
        }
        processStereo (*p, input, input, p == &silent ? withSilentBlock : withEmptyBlock);
    }

    EXPECT_LT (test::maxAbsDifference (withEmptyBlock.getReadPointer (0), withSilentBlock.getReadPointer (0), 16384), 1e-6f);
    EXPECT_GT (test::peak (withEmptyBlock.getReadPointer (0) + 8192, 8192), 0.3f);
    test::onMessageThread ([&] { silentOwner.reset(); });
}

// In these cases a layout passes only when both sides have the same one or two channels; a
// disabled side fails even beside a legal one.
TEST_F (ProcessorTest, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    using Set = juce::AudioChannelSet;
    struct LayoutCase { Set in, out; bool accepted; };
    const LayoutCase cases[] = {
        { Set::mono(), Set::mono(), true },          { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },       { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },   { Set::stereo(), Set::disabled(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// Exact equality is possible because the delay, 1826 samples, is a whole number and the default
// settings neither shift nor scale the signal. Different noise on the left and right would reveal
// swapped or mixed channels.
TEST_F (ProcessorTest, WheelAtZeroPassesTheInputThroughDelayedByTheLatency)
{
    test::onMessageThread ([&] { processor->prepareToPlay (48000.0, 512); });
    const auto left = test::makeNoise (24000, 0.5f, 3);
    const auto right = test::makeNoise (24000, 0.5f, 4);
    juce::AudioBuffer<float> output;
    processStereo (*processor, left, right, output);

    const int latency = processor->getLatencySamples();
    for (int i = latency; i < 24000; ++i)
    {
        ASSERT_EQ (output.getSample (0, i), left[(size_t) (i - latency)]) << i;
        ASSERT_EQ (output.getSample (1, i), right[(size_t) (i - latency)]) << i;
    }
    EXPECT_FLOAT_EQ (processor->currentPitch.load(), 0.0f);
}

// Seven semitones up from 440 Hz is 440 * 2^(7/12), about 659.3 Hz, with 3 cents of error allowed.
// The first half second is left out of the measurement while the output starts up. The second part
// goes on with the same running processor, so mix and gain glide to their new values and only
// samples from 24000 on are compared.
TEST_F (ProcessorTest, WheelShiftsThePitchAndMixAndGainAreApplied)
{
    setPlain (ParameterIDs::wheel, 7.0f);
    test::onMessageThread ([&] { processor->prepareToPlay (48000.0, 512); });
    const auto sine = test::makeSine (440.0, 48000.0, 96000);
    juce::AudioBuffer<float> output;
    processStereo (*processor, sine, sine, output);

    const double measured = test::measureFrequency (output.getReadPointer (0) + 24000, 72000, 48000.0);
    EXPECT_NEAR (test::centsBetween (measured, 440.0 * std::exp2 (7.0 / 12.0)), 0.0, 3.0) << measured;
    EXPECT_FLOAT_EQ (processor->currentPitch.load(), 7.0f);

    // Mix 0 and -6 dB: the aligned dry signal at half amplitude once the smoothers settle.
    setPlain (ParameterIDs::mix, 0.0f);
    setPlain (ParameterIDs::output, -6.0f);
    const auto noise = test::makeNoise (48000, 0.5f, 9);
    processStereo (*processor, noise, noise, output);
    const float gain = juce::Decibels::decibelsToGain (-6.0f);
    const int latency = processor->getLatencySamples();
    for (int i = 24000; i < 48000; ++i)
        ASSERT_NEAR (output.getSample (0, i), noise[(size_t) (i - latency)] * gain, 1.0e-4f) << i;
}

// A host may restore its state between preparing and the first block (LV2 hosts do). Nothing has
// sounded yet, so the restored sound starts with the first sample, as when the state came first,
// instead of gliding there from the settings the processor was prepared with.
TEST_F (ProcessorTest, SettingsFromBeforeTheFirstBlockSoundFromTheFirstSample)
{
    const std::pair<const char*, float> settings[] = { { ParameterIDs::automation, 0.0f }, { ParameterIDs::wheel, 7.0f },
                                                       { ParameterIDs::mix, 60.0f }, { ParameterIDs::grain, 120.0f },
                                                       { ParameterIDs::output, -6.0f } };
    const auto noise = test::makeNoise (8192, 0.5f, 5);
    juce::AudioBuffer<float> settingsFirst, preparedFirst;

    // Each order gets a new processor, so nothing from the first run reaches the second. At grain
    // 120 the latency is 384 + 2 + 2880 = 3266 samples, which leaves over 4900 of the 8192 with
    // sound to compare.
    for (auto* output : { &settingsFirst, &preparedFirst })
    {
        test::onMessageThread ([&] { processor = std::make_unique<VexotuneProcessor>(); });
        if (output == &preparedFirst)
            test::onMessageThread ([&] { processor->prepareToPlay (48000.0, 512); });
        for (const auto& [id, value] : settings)
            setPlain (id, value);
        if (output == &settingsFirst)
            test::onMessageThread ([&] { processor->prepareToPlay (48000.0, 512); });
        processStereo (*processor, noise, noise, *output);
    }

    EXPECT_GT (settingsFirst.getMagnitude (0, 0, 8192), 0.1f);
    // Compared from sample 0, so even a short glide away from the prepared settings would show.
    EXPECT_LT (test::maxAbsDifference (settingsFirst.getReadPointer (0), preparedFirst.getReadPointer (0), 8192), 1.0e-6f);
}

// The cases place the cut-off for the second value between 0.9 and 0.99995: a value that only
// creeps towards 1 must not keep the dry path running for ever.
TEST (NeedDryRule, DrySignalIsComputedUnlessFullyWet)
{
    EXPECT_FALSE (VexotuneProcessor::needsDrySignal (100.0f, 1.0f));
    EXPECT_FALSE (VexotuneProcessor::needsDrySignal (100.0f, 0.99995f));
    EXPECT_TRUE (VexotuneProcessor::needsDrySignal (99.9f, 1.0f));
    EXPECT_TRUE (VexotuneProcessor::needsDrySignal (100.0f, 0.9f)); // still fading in
}

// One block lasts 480 / 48000 = 0.01 s, so the count grows by that much per silent block and drops
// to zero on one louder sample, here in the right channel.
TEST_F (ProcessorTest, SilenceGrowsBlockByBlockAndResetsOnSound)
{
    test::onMessageThread ([&] { processor->prepareToPlay (48000.0, 480); });
    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;

    block.clear();
    processor->processBlock (block, midi);
    EXPECT_FLOAT_EQ (processor->silenceSeconds.load(), 0.01f);

    block.clear();
    block.setSample (0, 10, 0.0003f); // at the threshold still counts as silence
    processor->processBlock (block, midi);
    EXPECT_FLOAT_EQ (processor->silenceSeconds.load(), 0.02f);

    // The block is not cleared and holds the last output, which is still silent: the 0.0003 sample
    // comes out only after a latency of 1826 samples. So -0.01 is the peak, reported as a
    // magnitude.
    block.setSample (1, 100, -0.01f);
    processor->processBlock (block, midi);
    EXPECT_FLOAT_EQ (processor->silenceSeconds.load(), 0.0f);
    EXPECT_FLOAT_EQ (processor->inputPeak.exchange (0.0f), 0.01f);
    EXPECT_EQ (processor->blockCounter.load(), 3);
}

TEST_F (ProcessorTest, FifosAreFedOnlyWhileAnEditorIsOpen)
{
    test::onMessageThread ([&] { processor->prepareToPlay (48000.0, 512); });
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const auto noise = test::makeNoise (512);

    for (int i = 0; i < 4; ++i)
    {
        block.copyFrom (0, 0, noise.data(), 512);
        block.copyFrom (1, 0, noise.data(), 512);
        processor->processBlock (block, midi);
    }
    EXPECT_EQ (processor->audioFifo.getNumReady(), 0);
    EXPECT_EQ (processor->scopeFifo.getNumReady(), 0);

    // The scope countdown ran out while closed: the very first sample pushes a frame.
    processor->editorOpen = true;
    block.copyFrom (0, 0, noise.data(), 512);
    block.copyFrom (1, 0, noise.data(), 512);
    processor->processBlock (block, midi);

    EXPECT_EQ (processor->audioFifo.getNumReady(), 512);
    // One frame each at samples 0, 240 and 480: 1 + 511 / 240 = 3 in integer division. At 48000
    // Hz, 240 samples are 5 ms.
    EXPECT_EQ (processor->scopeFifo.getNumReady(), 1 + (512 - 1) / 240);
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ (processor->inputRing[(size_t) i], noise[(size_t) i]) << i;

    const auto& first = processor->scopeFrames[0];
    EXPECT_LE (first.minimum, 0.0f);
    EXPECT_GE (first.maximum, 0.0f);
    EXPECT_FLOAT_EQ (first.pitchSemitones, 0.0f);
}

// A wheel off zero and a mix below 100 make both the shifted and the dry path work. The editor
// flag drops after block 25, so 26 blocks run with the editor open and 24 with it closed.
TEST_F (ProcessorTest, ProcessBlockDoesNotAllocate)
{
    setPlain (ParameterIDs::wheel, 5.0f);
    setPlain (ParameterIDs::mix, 60.0f);
    test::onMessageThread ([&] { processor->prepareToPlay (48000.0, 512); });
    processor->editorOpen = true;

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const auto noise = test::makeNoise (512);

    // Placed after the buffers and the noise, whose own allocations would otherwise count.
    test::ScopedAllocationCount allocations;
    for (int i = 0; i < 50; ++i)
    {
        block.copyFrom (0, 0, noise.data(), 512);
        block.copyFrom (1, 0, noise.data(), 512);
        processor->processBlock (block, midi);
        if (i == 25)
            processor->editorOpen = false;
    }
    EXPECT_EQ (allocations.count(), 0);
}
} // namespace

namespace
{
// One processor goes through all twelve pairs of rate and channel count, prepared anew each time
// without being rebuilt, so leftovers from the previous pair could show in the output or the
// latency.
TEST_F (ProcessorTest, ExtremeRatesBlockSizesAndLayoutsStayFiniteAndReportTheirLatency)
{
    // Hosts run anything from 8 kHz to 384 kHz, change the block size every block, exceed the
    // prepared size, prepare again mid-stream, and some send NaN bursts.
    setPlain (ParameterIDs::wheel, 5.0f);
    setPlain (ParameterIDs::mode, 3.0f); // PING: the pitch keeps moving
    setPlain (ParameterIDs::sync, 0.0f);
    setPlain (ParameterIDs::rateMs, 30.0f);
    setPlain (ParameterIDs::mix, 60.0f);

    juce::Random random (8192);
    juce::MidiBuffer midi;
    for (const double rate : { 8000.0, 22050.0, 44100.0, 96000.0, 192000.0, 384000.0 })
    {
        for (const int channels : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (channels) + " ch");
            test::onMessageThread ([&]
            {
                const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add (set);
                layout.outputBuses.add (set);
                ASSERT_TRUE (processor->setBusesLayout (layout));
                processor->prepareToPlay (rate, 512);
            });
            // 8L matches the long that lround returns, as std::max needs one type. At 22050 Hz the
            // sum is 176 + 2 + 661.5 = 839.5, rounded to 840.
            const int expectedLatency = (int) std::lround (std::max (8L, std::lround (rate * 0.008)) + 2 + 0.06 * rate / 2.0);
            EXPECT_EQ (processor->getLatencySamples(), expectedLatency);

            // Half a second in blocks of 1 … 8192 samples, a NaN burst a quarter of the way in.
            const int total = (int) (rate / 2);
            int position = 0;
            while (position < total)
            {
                // One block in four, on average, has 1 to 8 samples; the others have up to 8192,
                // sixteen times the 512 announced.
                const int n = random.nextInt (4) == 0 ? 1 + random.nextInt (8) : 1 + random.nextInt (8192);
                juce::AudioBuffer<float> block (channels, n);
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        const int t = position + i;
                        // t counts across blocks, so sine and burst do not depend on where blocks
                        // end; at 8000 Hz the burst covers samples 1000 to 1063.
                        const bool burst = t >= total / 4 && t < total / 4 + 64;
                        block.setSample (ch, i, burst ? std::numeric_limits<float>::quiet_NaN()
                                                      : 0.5f * (float) std::sin (0.05 * t));
                    }
                processor->processBlock (block, midi);

                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        const float y = block.getSample (ch, i);
                        ASSERT_TRUE (std::isfinite (y)) << position + i;
                        // Subnormal numbers make arithmetic slow on many processors, and a tail
                        // decaying towards zero can produce them.
                        ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL) << position + i;
                    }
                position += n;
            }
        }
    }
}
} // namespace

namespace
{
TEST_F (ProcessorTest, HeldPitchShortcutMatchesASampleBySampleRun)
{
    // Long blocks let the automation skip ahead while a pitch is held; one-sample blocks never
    // can. Both must give the same sound: steps with glides between them, the wheel arriving.
    std::unique_ptr<VexotuneProcessor> plainOwner;
    test::onMessageThread ([&] { plainOwner = std::make_unique<VexotuneProcessor>(); });
    const auto input = test::makeSine (330.0, 48000.0, 48000);
    juce::AudioBuffer<float> outputs[2];

    // Run 0 uses blocks of 2048, run 1 single samples; both are prepared for 2048, so that nothing
    // but the block size differs.
    for (int run = 0; run < 2; ++run)
    {
        auto& p = run == 0 ? *processor : *plainOwner;
        const auto set = [&p] (const char* id, float value)
        {
            auto& parameter = *p.parameters.getParameter (id);
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
        };
        set (ParameterIDs::sync, 0.0f);
        set (ParameterIDs::rateMs, 90.0f);
        set (ParameterIDs::glideSync, 0.0f);
        set (ParameterIDs::glide, 20.0f);
        set (ParameterIDs::wheel, 2.0f);
        // (step * 3) % 8 gives 0, 3, 6, 1, 4, 7, 2, 5: all eight values once and no two neighbours
        // alike, so each new step has a new value to move to.
        for (int step = 0; step < 8; ++step)
            set (VexotuneProcessor::stepParameterID (step).toRawUTF8(), (float) ((step * 3) % 8) / 7.0f);
        test::onMessageThread ([&] { p.prepareToPlay (48000.0, 2048); });
        processStereo (p, input, input, outputs[run], run == 0 ? 2048 : 1);
    }

    // A wrongly held ratio drifts the sine's phase and differs by tenths; what remains here
    // (about 2.6e-4, the same for any block size other than a multiple of the long one) is the
    // shifter's own dependence on where blocks end.
    EXPECT_LT (test::maxAbsDifference (outputs[0].getReadPointer (0), outputs[1].getReadPointer (0), 48000), 1.0e-3f);
    EXPECT_GT (test::peak (outputs[0].getReadPointer (0) + 24000, 24000), 0.3f);
    test::onMessageThread ([&] { plainOwner.reset(); });
}
} // namespace
