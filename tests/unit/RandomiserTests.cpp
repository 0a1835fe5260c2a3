/*
 * Rolls the processor's dice from known seeds and checks the parameters each roll leaves behind. A
 * test seeds the dice, runs the roll on the message thread and reads plain values back; a roll's
 * result depends on the draws made since seeding. Tests that need one particular RANGE result
 * first search for a seed with a local copy of the roll's tables, so the table values and draw
 * order here have to match the processor's.
 */
#include "engine/ParameterIDs.h"
#include "engine/PitchRules.h"
#include "tests/support/ProcessorFixture.h"

#include <optional>

namespace
{
class RandomiserTest : public test::ProcessorTest
{
protected:
    // Reads the value in the parameter's own unit (semitones, ms), not the normalised 0 to 1. The
    // ID has to exist: JUCE returns null for an unknown one, and it is dereferenced here.
    float plain (const juce::String& id) { return processor->parameters.getRawParameterValue (id)->load(); }
    void onMessageThread (const std::function<void()>& work) { test::onMessageThread (work); }

    // A dice seed whose RANGE roll draws this low and high (the first two draws), if one is found.
    static std::optional<juce::int64> seedDrawingRange (float low, float high)
    {
        // Repeated entries are weights: -12, -7 and -5 come up 2 times in 11, the other lows once.
        // Reordering either table changes which seed yields which pair.
        const float lows[] = { -24, -12, -12, -7, -7, -5, -5, -3, -2, -1, 0 };
        const float highs[] = { 1, 2, 3, 5, 5, 7, 7, 12, 12, 19, 24 };
        for (juce::int64 i = 0; i < 20000; ++i)
        {
            // Spread out (small seeds start alike); unsigned, as the product outgrows int64.
            const auto seed = (juce::int64) ((juce::uint64) i * 0x9E3779B97F4AEEull);
            juce::Random probe (seed);
            const float drawnLow = lows[probe.nextInt (11)];
            const float drawnHigh = highs[probe.nextInt (11)];
            if (juce::exactlyEqual (drawnLow, low) && juce::exactlyEqual (drawnHigh, high))
                return seed;
        }
        // A pair of unrepeated values has a chance of 1 in 121, about 165 hits in 20000 seeds, so
        // an empty result in practice means that the pair is not in the tables.
        return std::nullopt;
    }
};

TEST_F (RandomiserTest, RangeKeepsAtLeastThreeSemitones)
{
    for (int seed = 0; seed < 300; ++seed)
    {
        processor->setDiceSeed (seed);
        onMessageThread ([&] { processor->randomiseRange(); });
        const float low = plain (ParameterIDs::lowLimit), high = plain (ParameterIDs::highLimit);
        ASSERT_GE (high - low, 3.0f) << seed;
        ASSERT_LE (high, 24.0f) << seed;
        ASSERT_GE (low, -24.0f) << seed;
    }
}

// -1 to 1 is 2 semitones wide, so the high limit moves to -1 + 7 = 6, and 0 to 2 likewise ends at
// 7. -24 to 24 is wide enough and stays. The low limit is kept in all three cases.
TEST_F (RandomiserTest, RangeWidensNarrowDrawsToAFifthAbove)
{
    struct Pair { float low, high, expectedHigh; };
    for (const auto& pair : { Pair { -1, 1, 6 }, Pair { 0, 2, 7 }, Pair { -24, 24, 24 } })
    {
        const auto seed = seedDrawingRange (pair.low, pair.high);
        ASSERT_TRUE (seed.has_value()) << pair.low << " " << pair.high;
        processor->setDiceSeed (*seed);
        onMessageThread ([&] { processor->randomiseRange(); });
        EXPECT_FLOAT_EQ (plain (ParameterIDs::lowLimit), pair.low);
        EXPECT_FLOAT_EQ (plain (ParameterIDs::highLimit), pair.expectedHigh);
    }
}

TEST_F (RandomiserTest, StepsSnapIntoTheLimitsAndSwitchToSeq)
{
    setPlain (ParameterIDs::lowLimit, -5.0f);
    setPlain (ParameterIDs::highLimit, 7.0f);
    setPlain (ParameterIDs::snap, 2.0f); // MAJOR
    // A mode other than 0, so that the check after the first roll shows the roll itself switching.
    setPlain (ParameterIDs::mode, 3.0f);

    for (int seed = 1; seed <= 20; ++seed)
    {
        processor->setDiceSeed (seed);
        onMessageThread ([&] { processor->randomiseSteps(); });
        EXPECT_EQ ((int) plain (ParameterIDs::mode), 0);

        for (int s = 0; s < 32; ++s)
        {
            const float position = plain (VexotuneProcessor::stepParameterID (s));
            // A step stores its position between the limits: 0 is -5, 1 is +7, and 0.25 gives -5 +
            // 0.25 * 12 = -2. A pitch already on the scale snaps to itself, which is what the next
            // check uses.
            const float pitch = -5.0f + position * 12.0f;
            ASSERT_NEAR (pitch, snapPitch (pitch, -5.0f, 7.0f, snapMajor), 0.002f) << "seed " << seed << " step " << s + 1;
        }
    }

    // FREE snaps with SEMI: every step is on a whole semitone.
    setPlain (ParameterIDs::snap, 0.0f);
    onMessageThread ([&] { processor->randomiseSteps(); });
    for (int s = 0; s < 32; ++s)
    {
        const float pitch = -5.0f + plain (VexotuneProcessor::stepParameterID (s)) * 12.0f;
        EXPECT_NEAR (pitch, std::round (pitch), 0.002f) << s + 1;
    }

    // Equal limits: every step in the middle.
    setPlain (ParameterIDs::lowLimit, 3.0f);
    // With no span between the limits a pitch can't be turned into a position (it would divide by
    // 0), hence the fixed 0.5.
    setPlain (ParameterIDs::highLimit, 3.0f);
    onMessageThread ([&] { processor->randomiseSteps(); });
    for (int s = 0; s < 32; ++s)
        EXPECT_FLOAT_EQ (plain (VexotuneProcessor::stepParameterID (s)), 0.5f) << s + 1;
}

TEST_F (RandomiserTest, TimeDrawsShortGlidesAboutHalfTheTime)
{
    setPlain (ParameterIDs::glideSync, 0.0f);
    // Seeded once, outside the loop: seeding before each draw would repeat the same glide 400
    // times.
    processor->setDiceSeed (42);
    int shortGlides = 0;
    constexpr int draws = 400;
    for (int i = 0; i < draws; ++i)
    {
        onMessageThread ([&] { processor->randomiseTime(); });
        shortGlides += plain (ParameterIDs::glide) <= 15.0f ? 1 : 0;
        ASSERT_GE (plain (ParameterIDs::rateMs), 30.0f - 0.1f);
        ASSERT_LE (plain (ParameterIDs::rateMs), 900.0f + 0.1f);
        ASSERT_LE (plain (ParameterIDs::glide), 700.0f + 0.1f);
    }
    // Passes for 148 to 212 short glides out of 400; the fixed seed makes the count repeatable.
    EXPECT_NEAR ((double) shortGlides / draws, 0.45, 0.08);
}

TEST_F (RandomiserTest, AllLeavesMixOutputIntensityAndTheWheelAlone)
{
    namespace id = ParameterIDs;
    setPlain (id::mix, 63.0f);
    setPlain (id::output, -4.5f);
    setPlain (id::intensity, 71.0f);
    setPlain (id::wheel, 2.5f);
    setPlain (id::spring, 1.0f);
    // Off beforehand, so the check for 1 shows that ALL turns it on; from the second roll on it is
    // on already.
    setPlain (id::automation, 0.0f);

    juce::Array<int> modes;
    for (int seed = 0; seed < 60; ++seed)
    {
        processor->setDiceSeed (seed);
        onMessageThread ([&] { processor->randomiseAll(); });
        EXPECT_FLOAT_EQ (plain (id::mix), 63.0f);
        EXPECT_FLOAT_EQ (plain (id::output), -4.5f);
        EXPECT_FLOAT_EQ (plain (id::intensity), 71.0f);
        EXPECT_FLOAT_EQ (plain (id::wheel), 2.5f);
        EXPECT_FLOAT_EQ (plain (id::spring), 1.0f);
        EXPECT_FLOAT_EQ (plain (id::automation), 1.0f);
        EXPECT_GE (plain (id::grain), 18.0f - 0.1f);
        EXPECT_LE (plain (id::grain), 160.0f + 0.1f);
        modes.addIfNotAlreadyThere ((int) plain (id::mode));
    }
    EXPECT_GT (modes.size(), 2); // ALL may end on any mode
}

TEST_F (RandomiserTest, EveryDiceMarksThePresetEdited)
{
    // Robot Stairs spans -5 ... +12: a RANGE roll that draws exactly those limits changes no
    // parameter, and must still show the preset as edited.
    const auto sameRangeSeed = seedDrawingRange (-5.0f, 12.0f);
    ASSERT_TRUE (sameRangeSeed.has_value());

    struct Roll { const char* die; juce::int64 seed; std::function<void()> roll; };
    const Roll rolls[] = {
        { "RANGE (same limits)", *sameRangeSeed, [this] { processor->randomiseRange(); } },
        { "RANGE", 7, [this] { processor->randomiseRange(); } },
        { "TIME", 7, [this] { processor->randomiseTime(); } },
        { "STEPS", 7, [this] { processor->randomiseSteps(); } },
        { "ALL", 7, [this] { processor->randomiseAll(); } },
    };
    for (const auto& r : rolls)
    {
        // Loading the preset clears the edited mark left by the previous die, so each roll is
        // judged on its own.
        onMessageThread ([&] { processor->applyFactoryPreset (1); });
        ASSERT_FALSE (processor->dirty.load());
        // Read after the load, so that a change could only come from the roll, which edits the
        // preset but must not count as loading one.
        const auto generation = processor->presetGeneration.load();
        processor->setDiceSeed (r.seed);
        onMessageThread (r.roll);
        EXPECT_TRUE (processor->dirty.load()) << r.die;
        EXPECT_EQ (processor->getPresetName(), "Robot Stairs") << r.die;
        EXPECT_EQ (processor->presetGeneration.load(), generation) << r.die;
    }

    // The same-limits roll really left every parameter as it was.
    onMessageThread ([&] { processor->applyFactoryPreset (1); });
    processor->setDiceSeed (*sameRangeSeed);
    onMessageThread ([&] { processor->randomiseRange(); });
    EXPECT_FLOAT_EQ (plain (ParameterIDs::lowLimit), -5.0f);
    EXPECT_FLOAT_EQ (plain (ParameterIDs::highLimit), 12.0f);
}
} // namespace
