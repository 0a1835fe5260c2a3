#include "engine/ParameterIDs.h"
#include "presets/FactoryPresets.h"
#include "tests/support/ProcessorFixture.h"

namespace
{
class FactoryPresetTest : public test::ProcessorTest
{
protected:
    float plain (const juce::String& id) { return processor->parameters.getRawParameterValue (id)->load(); }
    float step (int index) { return plain (VexotuneProcessor::stepParameterID (index)); }
    void apply (int index) { test::onMessageThread ([&] { processor->applyFactoryPreset (index); }); }
};

TEST_F (FactoryPresetTest, ProgramListNames)
{
    EXPECT_EQ (processor->getNumPrograms(), 26);
    EXPECT_EQ (processor->getProgramName (0), "Init");
    EXPECT_EQ (processor->getProgramName (8), "Arp Climber");
    EXPECT_EQ (processor->getProgramName (25), "Half-Strength Arp");
    EXPECT_EQ (processor->getProgramName (26), "");
    EXPECT_EQ (processor->getProgramName (-1), "");
    EXPECT_EQ (juce::String (getFactoryPresets()[15].description), "Random pentatonic 65 ms blips. Talking machine.");
}

TEST_F (FactoryPresetTest, EveryPresetWritesEveryParameter)
{
    namespace id = ParameterIDs;
    for (int index = 0; index < 26; ++index)
    {
        // Scramble everything first: nothing of the previous sound may stay.
        for (auto* p : processor->getParameters())
            p->setValueNotifyingHost (0.123f);

        apply (index);
        const auto& preset = getFactoryPresets()[(size_t) index];
        SCOPED_TRACE (preset.name);

        EXPECT_NEAR (plain (id::wheel), preset.wheel, 0.005f);
        EXPECT_NEAR (plain (id::lowLimit), preset.lowLimit, 0.005f);
        EXPECT_NEAR (plain (id::highLimit), preset.highLimit, 0.005f);
        EXPECT_EQ (plain (id::automation) > 0.5f, preset.autoOn);
        EXPECT_EQ ((int) plain (id::mode), preset.mode);
        EXPECT_EQ ((int) plain (id::steps), preset.steps);
        EXPECT_EQ (plain (id::sync) > 0.5f, preset.sync);
        EXPECT_EQ ((int) plain (id::division), preset.division);
        EXPECT_NEAR (plain (id::rateMs), preset.rateMs, 0.05f);
        EXPECT_NEAR (plain (id::glide), preset.glide, 0.05f);
        EXPECT_EQ ((int) plain (id::snap), preset.snap);
        EXPECT_NEAR (plain (id::grain), preset.grain, 0.05f);
        EXPECT_NEAR (plain (id::mix), preset.mix, 0.05f);
        EXPECT_NEAR (plain (id::output), preset.output, 0.05f);
        EXPECT_EQ (plain (id::spring) > 0.5f, preset.spring);
        EXPECT_EQ (plain (id::glideSync) > 0.5f, preset.glideSync);
        EXPECT_NEAR (plain (id::glidePct), preset.glidePct, 0.05f);
        EXPECT_NEAR (plain (id::glideCurve), preset.glideCurve, 0.05f);
        EXPECT_EQ (plain (id::fine) > 0.5f, preset.fine);
        EXPECT_NEAR (plain (id::intensity), preset.intensity, 0.05f);

        for (int s = 0; s < 32; ++s)
        {
            const float semitones = preset.stepValues[(size_t) s % preset.stepValues.size()];
            ASSERT_NEAR (step (s), stepPosition (semitones, preset.lowLimit, preset.highLimit), 0.0001f) << "step " << s + 1;
        }

        EXPECT_EQ (processor->getPresetName(), preset.name);
        EXPECT_EQ (processor->getCurrentProgram(), index);
        EXPECT_FALSE (processor->isUserPreset());
        EXPECT_FALSE (processor->dirty.load());
    }
    EXPECT_EQ (processor->presetGeneration.load(), 26);
}

TEST_F (FactoryPresetTest, StepPositionsBetweenTheLimits)
{
    struct StepCase { int preset; std::vector<float> first; };
    const StepCase cases[] = {
        { 3, { 1, 1, 1, 1 } },   // Doom Drop: 0 st at the top of -24 … 0
        { 23, { 0, 0, 0, 0 } },  // Micro Drift: 0 st below 0.1 … 0.4
        { 0, { 0.5f, 0.5f } },   // Init
        { 4, { 1, 0, 1, 0 } },   // Octave Pogo: +12, -12
    };

    for (const auto& c : cases)
    {
        apply (c.preset);
        for (int s = 0; s < 32; ++s)
            EXPECT_FLOAT_EQ (step (s), c.first[(size_t) s % c.first.size()]) << c.preset << " step " << s + 1;
    }

    // Arp Climber: steps 13 … 24 repeat 1 … 12, steps 25 … 32 repeat 1 … 8.
    test::onMessageThread ([&] { processor->setCurrentProgram (8); });
    EXPECT_EQ (processor->getCurrentProgram(), 8);
    EXPECT_EQ (processor->getPresetName(), "Arp Climber");
    for (int s = 12; s < 32; ++s)
        EXPECT_FLOAT_EQ (step (s), step (s % 12)) << s + 1;
    EXPECT_NEAR (step (5), 1.0f, 1.0e-4f); // +19 st is the high limit
}

TEST_F (FactoryPresetTest, OutOfRangeProgramsAndClampedIndices)
{
    apply (5);
    const auto generation = processor->presetGeneration.load();
    test::onMessageThread ([&]
    {
        processor->setCurrentProgram (26);
        processor->setCurrentProgram (-1);
    });
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (processor->presetGeneration.load(), generation);

    apply (-1);
    EXPECT_EQ (processor->getPresetName(), "Init");
    apply (40);
    EXPECT_EQ (processor->getPresetName(), "Half-Strength Arp");
    EXPECT_EQ (processor->getCurrentProgram(), 25);

    EXPECT_FALSE (processor->dirty.load());
    setPlain (ParameterIDs::glide, 99.0f);
    EXPECT_TRUE (processor->dirty.load());
}

TEST_F (FactoryPresetTest, TheSpecialPresets)
{
    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const juce::String name (presets[i].name);
        EXPECT_EQ (! presets[i].autoOn || presets[i].spring, name == "Wheel Only") << name;
        EXPECT_EQ (presets[i].fine, name == "Micro Drift" || name == "Cent Wobble") << name;
        EXPECT_EQ (presets[i].intensity < 100.0f, name == "Half-Strength Arp") << name;
    }
}
} // namespace
