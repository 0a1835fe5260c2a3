#include "engine/PitchRules.h"

#include <gtest/gtest.h>

namespace
{
TEST (SnapPitch, QuantisesIntoTheRangeByMode)
{
    struct SnapCase { float pitch, low, high; int mode; float expected; };
    const SnapCase cases[] = {
        { 1.5f, -12, 12, snapMajor, 2 },        // 2 is closer than 0
        { 5.5f, -12, 12, snapMajor, 5 },        // between 5 and 7
        { 3.0f, -12, 12, snapMajor, 2 },        // halfway between 2 and 4: the lower wins
        { 4.0f, -12, 12, snapMinor, 3 },        // halfway between 3 and 5
        { -1.2f, -12, 12, snapMinor, -2 },      // pitch class 10
        { 13.0f, -24, 24, snapPenta, 12 },
        { 9.0f, -12, 12, snapOctaveFifth, 7 },  // 7 is closer than 12
        { 5.0f, -12, 12, snapOctave, 0 },
        { 2.5f, -12, 12, snapSemi, 3 },         // halves away from zero
        { -2.5f, -12, 12, snapSemi, -3 },
        { 0.7f, 0.6f, 0.9f, snapSemi, 0.7f },   // the nearest semitone is outside: unsnapped
        { 0.7f, 0.6f, 0.9f, snapMajor, 0.7f },  // no note of the scale inside
        { 30.0f, -12, 12, snapFree, 12 },       // confined to the range
        { -30.0f, -12, 12, snapFree, -12 },
        { 100.0f, -12, 12, snapMajor, 12 },
        { 11.9994f, -12, 11.9995f, snapOctave, 12 }, // 0.001 of slack at the ends
        { 3.3f, -12, 12, 42, 3 },               // an unknown mode rounds like SEMI
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (snapPitch (c.pitch, c.low, c.high, c.mode), c.expected)
            << c.pitch << " in " << c.low << " … " << c.high << ", mode " << c.mode;
}

TEST (EffectiveSnapMode, StepsAsideWhenTheRangeHoldsFewerThanTwoNotes)
{
    struct ModeCase { float low, high; int mode, expected; };
    const ModeCase cases[] = {
        { -12, 12, snapOctave, snapOctave },  // -12, 0, 12
        { -6, 6, snapOctave, snapFree },      // 0 only
        { 0, 7, snapOctaveFifth, snapOctaveFifth },
        { 0, 6.5f, snapOctaveFifth, snapFree },
        { 0, 0, snapSemi, snapFree },         // intensity 0
        { 0, 0, snapMajor, snapFree },
        { 0.2f, 1.2f, snapSemi, snapFree },   // only 1 inside
        { 0, 1, snapSemi, snapSemi },
        { -12, 12, snapFree, snapFree },
    };

    for (const auto& c : cases)
        EXPECT_EQ (effectiveSnapMode (c.low, c.high, c.mode), c.expected) << c.low << " … " << c.high << ", mode " << c.mode;
}

TEST (GlideCurve, EndsAndMiddles)
{
    for (const float k : { -1.0f, -0.3f, 0.0f, 0.6f, 1.0f })
    {
        EXPECT_FLOAT_EQ (glideCurve (0.0f, k), 0.0f) << k;
        EXPECT_FLOAT_EQ (glideCurve (1.0f, k), 1.0f) << k;
        EXPECT_FLOAT_EQ (glideCurve (-2.0f, k), 0.0f) << k;
        EXPECT_FLOAT_EQ (glideCurve (3.0f, k), 1.0f) << k;
    }

    EXPECT_FLOAT_EQ (glideCurve (0.5f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ (glideCurve (0.5f, -1.0f), 0.0625f);
    EXPECT_FLOAT_EQ (glideCurve (0.5f, 1.0f), 0.9375f);
    EXPECT_LT (glideCurve (0.25f, -1.0f), glideCurve (0.25f, 0.0f)); // creeps
    EXPECT_GT (glideCurve (0.25f, 1.0f), glideCurve (0.25f, 0.0f));  // leaves fast
}

TEST (PatternStepValue, UpDownAndPingForOneAndEightSteps)
{
    EXPECT_FLOAT_EQ (patternStepValue (0, 1, patternUp), 1.0f);
    EXPECT_FLOAT_EQ (patternStepValue (0, 1, patternDown), 0.0f);
    EXPECT_FLOAT_EQ (patternStepValue (0, 1, patternPing), 0.5f);

    const float ping[] = { 0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ (patternStepValue (i, 8, patternUp), (float) i / 7.0f) << i;
        EXPECT_FLOAT_EQ (patternStepValue (i, 8, patternDown), 1.0f - (float) i / 7.0f) << i;
        EXPECT_FLOAT_EQ (patternStepValue (i, 8, patternPing), ping[i]) << i;
    }

    // Past the pattern's length nothing is clamped.
    EXPECT_GT (patternStepValue (9, 8, patternUp), 1.0f);
    EXPECT_LT (patternStepValue (9, 8, patternDown), 0.0f);
    EXPECT_LE (patternStepValue (20, 8, patternPing), 0.0f);
}
} // namespace
