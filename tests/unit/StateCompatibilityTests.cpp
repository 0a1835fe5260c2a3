// Projects and preset files saved by earlier builds must keep loading to the same sound. The
// fixtures were written by the plug-in itself (a host state chunk through the VST3, a user preset
// file through the preset bar's save) and are never regenerated: a change that breaks them
// breaks users' projects.

#include "engine/ParameterIDs.h"
#include "tests/support/ProcessorFixture.h"

namespace
{
const juce::File fixtures { VEXOTUNE_FIXTURE_DIR };

class StateCompatibilityTest : public test::ProcessorTest
{
protected:
    float plain (const juce::String& id) { return processor->parameters.getRawParameterValue (id)->load(); }

    struct Expected { const char* id; float value; };

    void expectPlainValues (std::initializer_list<Expected> expected)
    {
        for (const auto& e : expected)
            EXPECT_NEAR (plain (e.id), e.value, 1.0e-4f) << e.id;
    }
};

TEST_F (StateCompatibilityTest, AHostChunkFromVersion111LoadsToTheSameParameters)
{
    juce::MemoryBlock chunk;
    ASSERT_TRUE (fixtures.getChildFile ("arp-climber-edited-1.1.1.vststate").loadFileAsData (chunk));
    test::onMessageThread ([&] { processor->setStateInformation (chunk.getData(), (int) chunk.getSize()); });

    // Arp Climber, then edited: wheel +3, mix 50 %, PING, snap OCTAVE, step 5 moved.
    expectPlainValues ({ { "wheel", 3.0f }, { "lowLimit", 0.0f }, { "highLimit", 19.0f }, { "auto", 1.0f },
                         { "mode", 3.0f }, { "steps", 12.0f }, { "sync", 1.0f }, { "division", 3.0f },
                         { "snap", 6.0f }, { "mix", 50.0f }, { "output", -1.5f }, { "spring", 0.0f },
                         { "glideSync", 1.0f }, { "fine", 0.0f }, { "intensity", 100.0f }, { "step5", 0.25f } });
    EXPECT_EQ (processor->getPresetName(), "Arp Climber");
    EXPECT_FALSE (processor->isUserPreset());
    EXPECT_TRUE (processor->dirty.load());
    EXPECT_EQ (processor->getCurrentProgram(), 8);

    // Every value the chunk holds comes back as it was saved.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    int checked = 0;
    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        EXPECT_NEAR (plain (param->getStringAttribute ("id")), (float) param->getDoubleAttribute ("value"), 1.0e-4f)
            << param->getStringAttribute ("id");
        ++checked;
    }
    EXPECT_EQ (checked, 52);
}

TEST_F (StateCompatibilityTest, AUserPresetFileFromVersion111LoadsToTheSameParameters)
{
    const auto file = fixtures.getChildFile ("Wobble Mine.vexotune");
    bool loaded = false;
    test::onMessageThread ([&] { loaded = processor->loadUserPreset (file); });
    ASSERT_TRUE (loaded);

    expectPlainValues ({ { "wheel", -2.5f }, { "lowLimit", -12.0f }, { "highLimit", 7.0f }, { "mode", 4.0f },
                         { "steps", 16.0f }, { "rateMs", 180.0f }, { "sync", 0.0f }, { "glide", 45.0f },
                         { "glideCurve", -40.0f }, { "grain", 90.0f }, { "mix", 80.0f }, { "output", -3.0f },
                         { "intensity", 75.0f }, { "step1", 0.0f }, { "step2", 1.0f } });
    EXPECT_EQ (processor->getPresetName(), "Wobble Mine");
    EXPECT_TRUE (processor->isUserPreset());
    EXPECT_FALSE (processor->dirty.load());
}
} // namespace
