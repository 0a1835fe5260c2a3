#include "engine/ParameterIDs.h"
#include "tests/support/ProcessorFixture.h"

#include <cmath>

namespace
{
using ParameterLayoutTest = test::ProcessorTest;

const char* const expectedIDs[] = { "wheel", "lowLimit", "highLimit", "auto", "mode", "steps", "sync",
                                    "division", "rateMs", "glide", "snap", "grain", "mix", "output",
                                    "spring", "glideSync", "glidePct", "glideCurve", "fine", "intensity" };

const char* const expectedNames[] = { "Wheel", "Low Limit", "High Limit", "Automation", "Pattern", "Steps",
                                      "Tempo Sync", "Step Length", "Step Time", "Glide", "Snap", "Grain", "Mix",
                                      "Output", "Wheel Spring", "Glide % of Step", "Glide Length", "Glide Curve",
                                      "Fine (cents) View", "Intensity" };

TEST_F (ParameterLayoutTest, HoldsTwentyControlsThenThirtyTwoStepsInOrder)
{
    const auto& all = processor->getParameters();
    ASSERT_EQ (all.size(), 52);

    for (int i = 0; i < all.size(); ++i)
    {
        auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[i]);
        ASSERT_NE (withID, nullptr);
        EXPECT_EQ (withID->getVersionHint(), 1) << i;

        if (i < 20)
        {
            EXPECT_EQ (withID->getParameterID(), expectedIDs[i]);
            EXPECT_EQ (withID->getName (100), expectedNames[i]);
        }
        else
        {
            EXPECT_EQ (withID->getParameterID(), "step" + juce::String (i - 19));
            EXPECT_EQ (withID->getName (100), "Step " + juce::String (i - 19));
        }
    }

    EXPECT_EQ (VexotuneProcessor::stepParameterID (0), "step1");
    EXPECT_EQ (VexotuneProcessor::stepParameterID (31), "step32");
}

struct RangeCase
{
    const char* id;
    float minimum, maximum, interval, defaultValue;
    float centre; // the value at the middle of the normalised range
    const char* label;
};

TEST_F (ParameterLayoutTest, RangesDefaultsSkewCentresAndLabels)
{
    const RangeCase cases[] = {
        { "wheel", -24, 24, 0.01f, 0, 0, "st" },        { "lowLimit", -24, 24, 0.01f, -12, 0, "st" },
        { "highLimit", -24, 24, 0.01f, 12, 0, "st" },   { "rateMs", 10, 4000, 0.1f, 250, 250, "ms" },
        { "glide", 0, 2000, 0.1f, 30, 120, "ms" },      { "grain", 15, 200, 0.1f, 60, 60, "ms" },
        { "mix", 0, 100, 0.1f, 100, 50, "%" },          { "output", -24, 12, 0.1f, 0, -6, "dB" },
        { "glidePct", 0, 100, 0.1f, 20, 50, "%" },      { "glideCurve", -100, 100, 0.1f, 0, 0, "%" },
        { "intensity", 0, 100, 0.1f, 100, 50, "%" },    { "step1", 0, 1, 0.0001f, 0.5f, 0.5f, "" },
        { "step32", 0, 1, 0.0001f, 0.5f, 0.5f, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = parameter (c.id);
        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.minimum);
        EXPECT_FLOAT_EQ (range.end, c.maximum);
        EXPECT_FLOAT_EQ (range.interval, c.interval);
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), c.defaultValue, 1.0e-4f);
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, 0.05f);
        EXPECT_EQ (p.getLabel(), c.label);
    }

    struct Discrete { const char* id; int steps; float defaultValue; };
    for (const auto& d : { Discrete { "auto", 2, 1 }, Discrete { "mode", 5, 0 }, Discrete { "steps", 32, 8 },
                           Discrete { "sync", 2, 1 }, Discrete { "division", 17, 7 }, Discrete { "snap", 7, 1 },
                           Discrete { "spring", 2, 0 }, Discrete { "glideSync", 2, 1 }, Discrete { "fine", 2, 0 } })
    {
        SCOPED_TRACE (d.id);
        auto& p = parameter (d.id);
        EXPECT_EQ (p.getNumSteps(), d.steps);
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), d.defaultValue);
        EXPECT_EQ (p.getLabel(), "");
    }
}

TEST_F (ParameterLayoutTest, ValueTexts)
{
    struct TextCase { const char* id; float value; const char* text; };
    const TextCase cases[] = {
        { "wheel", 3, "+3.00 st" },          { "wheel", -12.5f, "-12.50 st" },     { "wheel", 0, "0.00 st" },
        { "wheel", 0.003f, "0.00 st" },      { "wheel", 0.01f, "+0.01 st" },
        { "highLimit", 12, "+12 st" },       { "lowLimit", -7.25f, "-7.25 st" },   { "lowLimit", 0, "0 st" },
        { "highLimit", 11.996f, "+12 st" },  { "highLimit", 11.99f, "+11.99 st" },
        { "rateMs", 45, "45.0 ms" },         { "rateMs", 99.9f, "99.9 ms" },       { "rateMs", 100, "100 ms" },
        { "rateMs", 250, "250 ms" },         { "glide", 123.4f, "123.4 ms" },      { "rateMs", 1000, "1.00 s" },
        { "rateMs", 1500, "1.50 s" },        { "rateMs", 4000, "4.00 s" },         { "grain", 60, "60.0 ms" },
        { "mix", 100, "100 %" },             { "intensity", 49.6f, "50 %" },
        { "output", 3.5f, "+3.5 dB" },       { "output", -24, "-24.0 dB" },        { "output", 0, "0.0 dB" },
        { "glidePct", 20, "20% STEP" },
        { "glideCurve", -40, "40% SNAP" },   { "glideCurve", -100, "100% SNAP" },  { "glideCurve", 40, "40% SOFT" },
        { "glideCurve", -0.5f, "NATURAL" },  { "glideCurve", 0.5f, "NATURAL" },
        { "mode", 4, "RAND" },               { "snap", 5, "OCT+5" },               { "division", 14, "1 BAR" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        // The unsnapped normalised value, as a host may send it.
        const float normalised = p.getNormalisableRange().convertTo0to1 (c.value);
        EXPECT_EQ (p.getText (normalised, 100), c.text) << c.id << " = " << c.value;
    }
}

TEST (ChoiceLists, NamesAndDivisionBeats)
{
    EXPECT_EQ (patternModeNames().joinIntoString (","), "SEQ,UP,DOWN,PING,RAND");
    EXPECT_EQ (snapModeNames().joinIntoString (","), "FREE,SEMI,MAJOR,MINOR,PENTA,OCT+5,OCTAVE");
    EXPECT_EQ (divisionNames().joinIntoString (","),
               "1/64,1/32T,1/32,1/16T,1/16,1/16D,1/8T,1/8,1/8D,1/4T,1/4,1/4D,1/2,1/2D,1 BAR,2 BARS,4 BARS");

    struct BeatsCase { int index; double beats; };
    for (const auto& c : { BeatsCase { 0, 0.0625 }, BeatsCase { 1, 1.0 / 12.0 }, BeatsCase { 5, 0.375 },
                           BeatsCase { 6, 1.0 / 3.0 }, BeatsCase { 7, 0.5 }, BeatsCase { 9, 2.0 / 3.0 },
                           BeatsCase { 16, 16.0 }, BeatsCase { -3, 0.0625 }, BeatsCase { 40, 16.0 } })
        EXPECT_DOUBLE_EQ (divisionBeats (c.index), c.beats) << c.index;
}
} // namespace

namespace
{
TEST (ValueToText, ThresholdsOnUnsnappedValues)
{
    EXPECT_EQ (formatSemitones (0.003f, 0), "0.00 st");
    EXPECT_EQ (formatSemitones (0.006f, 0), "+0.01 st");
    EXPECT_EQ (formatLimit (11.996f, 0), "+12 st");
    EXPECT_EQ (formatLimit (-0.003f, 0), "0 st");
    EXPECT_EQ (formatMilliseconds (999.9f, 0), "999.9 ms");
    EXPECT_EQ (formatDecibels (0.04f, 0), "0.0 dB");
    EXPECT_EQ (formatCurve (0.6f, 0), "1% SOFT");
}
} // namespace
