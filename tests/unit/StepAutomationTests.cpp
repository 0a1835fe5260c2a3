#include "engine/ParameterIDs.h"
#include "tests/support/ProcessorFixture.h"

#include <cmath>

namespace
{
// A host transport the test sets between blocks.
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        if (ppq.has_value())
            info.setPpqPosition (*ppq);
        return info;
    }

    double bpm = 120.0;
    bool playing = false;
    std::optional<double> ppq;
};

class StepAutomationTest : public test::ProcessorTest
{
protected:
    void prepare (double rate = 48000.0)
    {
        test::onMessageThread ([&] { processor->prepareToPlay (rate, 4096); });
    }

    // Runs `numSamples` samples of silence; the feeds then describe the block's end.
    void run (int numSamples)
    {
        juce::AudioBuffer<float> block (2, numSamples);
        block.clear();
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
    }

    void setStep (int index, float position) { setPlain (VexotuneProcessor::stepParameterID (index), position); }

    // Steps of 10 ms (480 samples at 48 kHz), no glide, no snap: the pitch follows the steps.
    void useTenMillisecondSteps()
    {
        setPlain (ParameterIDs::sync, 0.0f);
        setPlain (ParameterIDs::rateMs, 10.0f);
        setPlain (ParameterIDs::glideSync, 0.0f);
        setPlain (ParameterIDs::glide, 0.0f);
        setPlain (ParameterIDs::snap, 0.0f);
        setPlain (ParameterIDs::steps, 2.0f);
        setStep (0, 0.5f); // 0 st between -12 and +12
        setStep (1, 1.0f); // +12 st
    }

    TestPlayHead playHead;
};

TEST_F (StepAutomationTest, DefaultsHoldThePitchAtExactlyZero)
{
    prepare();
    run (4096);
    EXPECT_EQ (processor->currentPitch.load(), 0.0f);
    EXPECT_EQ (processor->targetPitch.load(), 0.0f);
}

TEST_F (StepAutomationTest, WithoutAPlayHeadStepsRunFreelyAt120Bpm)
{
    prepare();
    for (int i = 0; i < 6; ++i)
        run (4000); // two steps of 1/8 at 120 BPM = 24000 samples
    run (120);

    EXPECT_FLOAT_EQ (processor->stepLengthMs.load(), 250.0f); // 12000 samples per step
    EXPECT_EQ (processor->currentStep.load(), 2);
    EXPECT_NEAR (processor->stepPhase.load(), 0.01f, 1.0e-6f);
    EXPECT_FLOAT_EQ (processor->hostBpm.load(), 120.0f);
    EXPECT_FALSE (processor->hostPlaying.load());
}

TEST_F (StepAutomationTest, LocksToTheHostPositionWhileSyncedAndPlaying)
{
    processor->setPlayHead (&playHead);
    prepare();
    playHead.playing = true;
    playHead.ppq = 3.25; // 1/8 steps: step 6.5

    run (1);
    EXPECT_EQ (processor->currentStep.load(), 6);
    EXPECT_NEAR (processor->stepPhase.load(), 0.5f, 1.0e-3f);
    EXPECT_EQ (processor->stepCount.load(), 8);
    EXPECT_EQ (processor->patternCycle.load(), 0);
    EXPECT_TRUE (processor->hostPlaying.load());

    playHead.ppq = 9.0; // step 18 of 8: third pass, step 2
    run (1);
    EXPECT_EQ (processor->currentStep.load(), 2);
    EXPECT_EQ (processor->patternCycle.load(), 2);

    playHead.ppq = -0.75; // before the song start: step -1.5
    run (1);
    EXPECT_EQ (processor->currentStep.load(), 6);
    EXPECT_EQ (processor->patternCycle.load(), -1);

    playHead.bpm = 90.0; // the step length follows the tempo
    run (1);
    EXPECT_NEAR (processor->stepLengthMs.load(), 60000.0f / 90.0f * 0.5f, 1.0e-3f);
    processor->setPlayHead (nullptr);
}

TEST_F (StepAutomationTest, TransportStartingWithoutAPositionRestartsTheClock)
{
    processor->setPlayHead (&playHead);
    prepare();
    run (4000);
    run (4000);
    run (4000);
    run (4000); // stopped: free-running to step 1.33
    EXPECT_EQ (processor->currentStep.load(), 1);

    playHead.playing = true; // playing, but no ppq
    run (600);
    EXPECT_EQ (processor->currentStep.load(), 0);
    EXPECT_NEAR (processor->stepPhase.load(), 600.0f / 12000.0f, 1.0e-5f);

    run (600); // still playing: not restarted again
    EXPECT_NEAR (processor->stepPhase.load(), 1200.0f / 12000.0f, 1.0e-5f);
    processor->setPlayHead (nullptr);
}

TEST_F (StepAutomationTest, WithoutGlideEachStepLandsOnItsNoteAtItsFirstSample)
{
    useTenMillisecondSteps();
    prepare();

    // Sample by sample: the pitch is the current step's note, from the step's first sample on.
    // (The step feed describes the clock after the block, i.e. the next sample's step.)
    int stepChanges = 0, stepOfSample = 0;
    for (int i = 0; i < 480 * 5; ++i)
    {
        run (1);
        ASSERT_FLOAT_EQ (processor->currentPitch.load(), stepOfSample == 1 ? 12.0f : 0.0f) << "sample " << i;
        const int next = processor->currentStep.load();
        stepChanges += next != stepOfSample ? 1 : 0;
        stepOfSample = next;
    }
    EXPECT_GE (stepChanges, 4);
}

TEST_F (StepAutomationTest, AGlideOfAWholeStepEndsJustShortAndTheNextStartsThere)
{
    useTenMillisecondSteps();
    setPlain (ParameterIDs::glideSync, 1.0f);
    setPlain (ParameterIDs::glidePct, 100.0f);
    prepare();

    // Into the second step (0 -> +12), then sample by sample to the third (back to 0).
    run (480 + 240);
    EXPECT_NEAR (processor->currentPitch.load(), 6.0f, 0.1f); // the S-curve half-way

    while (processor->currentStep.load() == 1)
        run (1);
    const float reached = processor->currentPitch.load(); // the last sample of the step

    run (1);
    EXPECT_LT (reached, 12.0f);
    EXPECT_GT (reached, 11.99f);
    EXPECT_FLOAT_EQ (processor->currentPitch.load(), reached); // the new segment starts there
    EXPECT_FLOAT_EQ (processor->targetPitch.load(), 0.0f);
}

TEST_F (StepAutomationTest, ASmallTargetMoveShiftsARunningGlide)
{
    // A one-second glide from 0 to +6; half-way the wheel moves by 0.05 st (below the
    // jump threshold): the glide keeps its progress and is shifted by 0.05.
    const auto pitchAfterGlide = [this] (bool nudge)
    {
        useTenMillisecondSteps();
        setPlain (ParameterIDs::rateMs, 2000.0f);
        setPlain (ParameterIDs::glide, 1000.0f);
        setPlain (ParameterIDs::steps, 1.0f);
        setStep (0, 0.75f);
        setPlain (ParameterIDs::wheel, 0.0f);
        prepare();
        run (24000);
        if (nudge)
            setPlain (ParameterIDs::wheel, 0.05f);
        run (12000);
        return processor->currentPitch.load();
    };

    const float plain = pitchAfterGlide (false);
    const float nudged = pitchAfterGlide (true);
    EXPECT_GT (plain, 4.5f); // 75 % of the way, on the S-curve
    EXPECT_LT (plain, 5.5f);
    EXPECT_NEAR (nudged - plain, 0.05f, 0.005f);
}

TEST_F (StepAutomationTest, RandDrawsAValuePerStepAndPublishesIt)
{
    useTenMillisecondSteps();
    setPlain (ParameterIDs::mode, 4.0f);
    setPlain (ParameterIDs::steps, 4.0f);
    prepare();

    run (480 * 4);
    int changed = 0;
    for (int i = 0; i < 4; ++i)
    {
        const float value = processor->randomSteps[(size_t) i].load();
        EXPECT_GE (value, 0.0f);
        EXPECT_LT (value, 1.0f);
        EXPECT_FLOAT_EQ (processor->stepDisplayValue (i), value);
        changed += juce::exactlyEqual (value, 0.5f) ? 0 : 1;
    }
    EXPECT_EQ (changed, 4);
    EXPECT_FLOAT_EQ (processor->randomSteps[4].load(), 0.5f); // outside the pattern: untouched
}

TEST_F (StepAutomationTest, StepDisplayValueFollowsThePattern)
{
    setStep (2, 0.8f);
    EXPECT_FLOAT_EQ (processor->stepDisplayValue (2), 0.8f); // SEQ
    EXPECT_FLOAT_EQ (processor->stepDisplayValue (40), 0.5f); // clamped to step 32

    setPlain (ParameterIDs::mode, 1.0f); // UP over 8 steps, not clamped past them
    EXPECT_FLOAT_EQ (processor->stepDisplayValue (7), 1.0f);
    EXPECT_GT (processor->stepDisplayValue (9), 1.0f);

    setPlain (ParameterIDs::mode, 3.0f); // PING
    EXPECT_FLOAT_EQ (processor->stepDisplayValue (4), 1.0f);
}

TEST_F (StepAutomationTest, IntensityScalesTheShiftAndTheLimits)
{
    useTenMillisecondSteps();
    setPlain (ParameterIDs::intensity, 50.0f);
    prepare();
    run (600);
    EXPECT_FLOAT_EQ (processor->currentPitch.load(), 6.0f);
    EXPECT_FLOAT_EQ (processor->intensityScale.load(), 0.5f);

    setPlain (ParameterIDs::intensity, 0.0f);
    setPlain (ParameterIDs::wheel, 9.0f);
    run (4000);
    EXPECT_FLOAT_EQ (processor->currentPitch.load(), 0.0f);
}
} // namespace
