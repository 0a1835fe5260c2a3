// The built Vexotune.vst3, loaded through JUCE's VST3 hosting as a DAW loads it.

#include "tests/support/MessageThread.h"
#include "tests/support/Signals.h"
#include "tools/host/ParameterIndex.h"
#include "tools/host/PluginChunk.h"
#include "tools/host/PluginLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>


namespace
{
const juce::File bundle { VEXOTUNE_TEST_VST3 };

class HostedPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::onMessageThread ([this]
        {
            plugin = vexotune::host::loadPlugin (bundle, 48000.0, 512, error);
        });
        ASSERT_NE (plugin, nullptr) << error;
    }

    void TearDown() override
    {
        test::onMessageThread ([this] { plugin.reset(); });
    }

    void prepare (int channels, double rate = 48000.0)
    {
        test::onMessageThread ([&]
        {
            ASSERT_TRUE (vexotune::host::setChannelCount (*plugin, channels));
            plugin->prepareToPlay (rate, 512);
        });
    }

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (HostedPluginTest, Identity)
{
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Vexotune");
    EXPECT_EQ (description.manufacturerName, "Kestrowe");
    EXPECT_EQ (description.version, VEXOTUNE_PROJECT_VERSION);
    EXPECT_EQ (description.category, "Fx|Pitch Shift");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 0.25);
}

TEST_F (HostedPluginTest, ShowsTheFiftyTwoParametersWithTheirNamesAndTexts)
{
    const vexotune::host::ParameterIndex index (*plugin);
    ASSERT_EQ (index.all().size(), 52u);
    EXPECT_EQ (index.all().front().id, "wheel");
    EXPECT_EQ (index.all().back().id, "step32");

    struct Shown { const char* id; const char* name; const char* defaultText; double min, max; };
    const Shown cases[] = {
        { "wheel", "Wheel", "0.00 st", -24, 24 },             { "lowLimit", "Low Limit", "-12 st", -24, 24 },
        { "highLimit", "High Limit", "+12 st", -24, 24 },     { "auto", "Automation", "On", 0, 1 },
        { "mode", "Pattern", "SEQ", 0, 4 },                   { "steps", "Steps", "8", 1, 32 },
        { "division", "Step Length", "1/8", 0, 16 },          { "rateMs", "Step Time", "250 ms", 10, 4000 },
        { "glide", "Glide", "30.0 ms", 0, 2000 },             { "snap", "Snap", "SEMI", 0, 6 },
        { "grain", "Grain", "60.0 ms", 15, 200 },             { "mix", "Mix", "100 %", 0, 100 },
        { "output", "Output", "0.0 dB", -24, 12 },            { "glidePct", "Glide Length", "20% STEP", 0, 100 },
        { "glideCurve", "Glide Curve", "NATURAL", -100, 100 }, { "intensity", "Intensity", "100 %", 0, 100 },
        { "step17", "Step 17", "0.5", 0, 1 },
    };

    for (const auto& c : cases)
    {
        const auto* parameter = index.find (c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        EXPECT_EQ (parameter->name, c.name);
        EXPECT_TRUE (parameter->defaultText.startsWith (c.defaultText)) << c.id << ": " << parameter->defaultText;
        EXPECT_NEAR (parameter->minimum, c.min, 1.0e-3) << c.id;
        EXPECT_NEAR (parameter->maximum, c.max, 1.0e-3) << c.id;
    }

    // A plain value typed by a user reaches the plug-in as that value.
    juce::String problem;
    const auto* wheel = index.find ("wheel");
    const auto normalised = vexotune::host::ParameterIndex::toNormalised (*wheel, "7", problem);
    ASSERT_TRUE (normalised.has_value()) << problem;
    EXPECT_EQ (wheel->parameter->getText (*normalised, 64), "+7.00 st");
    EXPECT_FALSE (vexotune::host::ParameterIndex::toNormalised (*wheel, "30", problem).has_value());
    EXPECT_TRUE (problem.contains ("-24 … 24")) << problem;
    EXPECT_TRUE (vexotune::host::ParameterIndex::toNormalised (*index.find ("mode"), "RAND", problem).has_value());
}

TEST_F (HostedPluginTest, ReportsItsLatency)
{
    prepare (2);
    EXPECT_EQ (plugin->getLatencySamples(), 1826);
    prepare (2, 44100.0);
    EXPECT_EQ (plugin->getLatencySamples(), 1678);
}

TEST_F (HostedPluginTest, MonoAndStereoPassThroughAtWheelZero)
{
    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        prepare (channels);
        const int latency = plugin->getLatencySamples();

        std::vector<std::vector<float>> input;
        for (int ch = 0; ch < channels; ++ch)
            input.push_back (test::makeNoise (24576, 0.5f, (unsigned) ch + 1));

        juce::AudioBuffer<float> block (channels, 512);
        juce::MidiBuffer midi;
        std::vector<std::vector<float>> output ((size_t) channels, std::vector<float> (24576));

        for (int start = 0; start < 24576; start += 512)
        {
            for (int ch = 0; ch < channels; ++ch)
                block.copyFrom (ch, 0, input[(size_t) ch].data() + start, 512);
            plugin->processBlock (block, midi);
            for (int ch = 0; ch < channels; ++ch)
                std::copy (block.getReadPointer (ch), block.getReadPointer (ch) + 512,
                           output[(size_t) ch].begin() + start);
        }

        for (int ch = 0; ch < channels; ++ch)
            for (int i = latency; i < 24576; ++i)
                ASSERT_EQ (output[(size_t) ch][(size_t) i], input[(size_t) ch][(size_t) (i - latency)]) << ch << ":" << i;

        test::onMessageThread ([&] { plugin->releaseResources(); });
    }
}
TEST_F (HostedPluginTest, ShowsTheFactoryPresetsAsItsProgramList)
{
    ASSERT_EQ (plugin->getNumPrograms(), 26);
    EXPECT_EQ (plugin->getProgramName (0), "Init");
    EXPECT_EQ (plugin->getProgramName (25), "Half-Strength Arp");

    test::onMessageThread ([&] { plugin->setCurrentProgram (8); });
    EXPECT_EQ (plugin->getCurrentProgram(), 8);

    const vexotune::host::ParameterIndex index (*plugin);
    const auto text = [&] (const char* id)
    {
        const auto* p = index.find (id);
        return p->parameter->getText (p->parameter->getValue(), 64);
    };
    EXPECT_EQ (text ("highLimit"), "+19 st");
    EXPECT_EQ (text ("division"), "1/16T");
    EXPECT_EQ (text ("snap"), "MINOR");
    EXPECT_EQ (text ("steps"), "12");

    const auto state = vexotune::host::chunkXml (vexotune::host::readPluginChunk (*plugin));
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("presetName"), "Arp Climber");
}

TEST_F (HostedPluginTest, AStateMovesToASecondInstance)
{
    test::onMessageThread ([&] { plugin->setCurrentProgram (12); });
    const vexotune::host::ParameterIndex index (*plugin);
    juce::String problem;
    const auto* wheel = index.find ("wheel");
    wheel->parameter->setValueNotifyingHost (*vexotune::host::ParameterIndex::toNormalised (*wheel, "-3.5", problem));

    juce::MemoryBlock state;
    test::onMessageThread ([&] { plugin->getStateInformation (state); });

    std::unique_ptr<juce::AudioPluginInstance> second;
    test::onMessageThread ([&]
    {
        second = vexotune::host::loadPlugin (bundle, 48000.0, 512, error);
        if (second != nullptr)
            second->setStateInformation (state.getData(), (int) state.getSize());
    });
    ASSERT_NE (second, nullptr) << error;

    const auto& mine = plugin->getParameters();
    const auto& theirs = second->getParameters();
    ASSERT_EQ (mine.size(), theirs.size());
    for (int i = 0; i < mine.size(); ++i)
        EXPECT_EQ (theirs[i]->getValue(), mine[i]->getValue()) << mine[i]->getName (64);

    const auto copied = vexotune::host::chunkXml (vexotune::host::readPluginChunk (*second));
    ASSERT_NE (copied, nullptr);
    EXPECT_EQ (copied->getStringAttribute ("presetName"), "Hyperpop Flip");
    EXPECT_EQ (copied->getStringAttribute ("dirty"), "1");
    test::onMessageThread ([&] { second.reset(); });
}

// A host's bypass (the bypass parameter JUCE's VST3 wrapper adds) keeps the track in time: the
// input delayed by exactly the reported latency, and switching in and out fades instead of
// jumping between the shifted and the dry signal.
TEST_F (HostedPluginTest, BypassKeepsTheTrackInTimeAndSwitchesWithoutAClick)
{
    prepare (2);
    const int latency = plugin->getLatencySamples();
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    const vexotune::host::ParameterIndex index (*plugin);
    juce::String problem;
    const auto* wheel = index.find ("wheel");
    wheel->parameter->setValueNotifyingHost (*vexotune::host::ParameterIndex::toNormalised (*wheel, "7", problem));

    constexpr int blockSize = 512;
    juce::MidiBuffer midi;
    const auto run = [&] (const std::vector<float>& input, const std::function<void (int block)>& beforeBlock)
    {
        std::vector<float> output (input.size());
        juce::AudioBuffer<float> block (2, blockSize);
        for (int start = 0; start + blockSize <= (int) input.size(); start += blockSize)
        {
            beforeBlock (start / blockSize);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input.data() + start, blockSize);
            plugin->processBlock (block, midi);
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + blockSize, output.begin() + start);
        }
        return output;
    };

    // Bypassed throughout: the delayed input, sample for sample, although the wheel is at +7 st.
    const auto noise = test::makeNoise (48 * blockSize, 0.5f, 7);
    bypass->setValueNotifyingHost (1.0f);
    const auto bypassed = run (noise, [] (int) {});
    for (int i = latency; i < (int) noise.size(); ++i)
        ASSERT_EQ (bypassed[(size_t) i], noise[(size_t) (i - latency)]) << i;

    // A sine with the bypass switched every 20 blocks: no sample-to-sample step larger than the
    // steady signals' own (the shifted sine a fifth up is the steeper one), plus what a 5 ms
    // fade between two half-scale signals adds.
    const auto sine = test::makeSine (440.0, 48000.0, 400 * blockSize, 0.5f);
    const auto toggled = run (sine, [&] (int block) { bypass->setValueNotifyingHost (block / 20 % 2 == 0 ? 0.0f : 1.0f); });
    const float shiftedSlope = 0.5f * juce::MathConstants<float>::twoPi * 440.0f * 1.4983f / 48000.0f;
    const float fadeStep = 1.0f / (0.005f * 48000.0f);
    float largestStep = 0.0f;
    int where = 0;
    for (size_t i = (size_t) latency + 4800; i < toggled.size(); ++i)
    {
        const auto step = std::abs (toggled[i] - toggled[i - 1]);
        if (step > largestStep)
        {
            largestStep = step;
            where = (int) i;
        }
    }
    EXPECT_LT (largestStep, shiftedSlope * 1.1f + fadeStep) << "at sample " << where;
    wheel->parameter->setValueNotifyingHost (*vexotune::host::ParameterIndex::toNormalised (*wheel, "0", problem));
}
} // namespace
