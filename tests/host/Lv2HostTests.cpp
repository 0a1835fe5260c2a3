// The built Vexotune.lv2, loaded through JUCE's LV2 hosting, next to the built VST3: the same
// plug-in in both formats, so the same settings give the same parameters, programs, latency,
// editor and audio.

#include "tests/support/MessageThread.h"
#include "tests/support/Signals.h"
#include "tools/host/ParameterIndex.h"
#include "tools/host/PluginChunk.h"
#include "tools/host/PluginLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
const juce::File lv2Bundle { VEXOTUNE_TEST_LV2 };
const juce::File vst3Bundle { VEXOTUNE_TEST_VST3 };
constexpr int blockSize = 512;

using Settings = std::vector<std::pair<const char*, const char*>>;

class Lv2HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fresh instances for each case, the old ones closed on the message thread as a host does.
        test::onMessageThread ([this] { lv2.reset(); vst3.reset(); });
        lv2 = load (lv2Bundle);
        vst3 = load (vst3Bundle);
        ASSERT_NE (lv2, nullptr) << error;
        ASSERT_NE (vst3, nullptr) << error;
    }

    void TearDown() override
    {
        test::onMessageThread ([this] { lv2.reset(); vst3.reset(); });
    }

    std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle)
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        test::onMessageThread ([&] { plugin = vexotune::host::loadPlugin (bundle, 48000.0, blockSize, error); });
        return plugin;
    }

    // Stereo: the LV2 declares the plug-in's default layout as a fixed pair of audio ports.
    static bool prepareStereo (juce::AudioPluginInstance& plugin)
    {
        bool laidOut = false;
        test::onMessageThread ([&]
        {
            laidOut = vexotune::host::setChannelCount (plugin, 2);
            plugin.prepareToPlay (48000.0, blockSize);
        });
        return laidOut;
    }

    // Sets plain values and choice names by parameter ID, as the renderer's --set does.
    static void apply (juce::AudioPluginInstance& plugin, const Settings& settings)
    {
        const vexotune::host::ParameterIndex index (plugin);
        for (const auto& [id, value] : settings)
        {
            const auto* parameter = index.find (id);
            ASSERT_NE (parameter, nullptr) << id;
            juce::String problem;
            const auto normalised = vexotune::host::ParameterIndex::toNormalised (*parameter, value, problem);
            ASSERT_TRUE (normalised.has_value()) << problem;
            parameter->parameter->setValueNotifyingHost (*normalised);
        }
    }

    static juce::AudioBuffer<float> process (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
    {
        juce::AudioBuffer<float> output (input);
        juce::AudioBuffer<float> block (input.getNumChannels(), blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start + blockSize <= input.getNumSamples(); start += blockSize)
        {
            for (int ch = 0; ch < input.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, input, ch, start, blockSize);
            plugin.processBlock (block, midi);
            for (int ch = 0; ch < input.getNumChannels(); ++ch)
                output.copyFrom (ch, start, block, ch, 0, blockSize);
        }
        return output;
    }

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> lv2, vst3;
};

TEST_F (Lv2HostTest, ShowsTheSameParametersProgramsAndLatencyAsTheVst3)
{
    const auto description = lv2->getPluginDescription();
    EXPECT_EQ (description.name, "Vexotune");
    EXPECT_EQ (description.manufacturerName, "Kestrowe");
    EXPECT_EQ (description.fileOrIdentifier, "https://kestrowe.com/plugins/vexotune");
    EXPECT_FALSE (description.isInstrument);

    const vexotune::host::ParameterIndex lv2Index (*lv2), vst3Index (*vst3);
    ASSERT_EQ (lv2Index.all().size(), 52u);
    ASSERT_EQ (lv2Index.all().size(), vst3Index.all().size());
    for (size_t i = 0; i < lv2Index.all().size(); ++i)
    {
        const auto& mine = lv2Index.all()[i];
        const auto* theirs = vst3Index.find (mine.id);
        ASSERT_NE (theirs, nullptr) << mine.id;
        EXPECT_EQ (mine.name, theirs->name);
        EXPECT_EQ (mine.discrete, theirs->discrete) << mine.id;
        EXPECT_NEAR (mine.minimum, theirs->minimum, 1.0e-3) << mine.id;
        EXPECT_NEAR (mine.maximum, theirs->maximum, 1.0e-3) << mine.id;
        if (mine.discrete && ! mine.parameter->isBoolean())
        {
            EXPECT_EQ (mine.valueStrings, theirs->valueStrings) << mine.id;
        }
    }

    // Every factory program is a preset; JUCE's LV2 hosting lists them in its own order.
    juce::StringArray lv2Programs, vst3Programs;
    test::onMessageThread ([&]
    {
        for (int i = 0; i < lv2->getNumPrograms(); ++i)
            lv2Programs.add (lv2->getProgramName (i));
        for (int i = 0; i < vst3->getNumPrograms(); ++i)
            vst3Programs.add (vst3->getProgramName (i));
    });
    lv2Programs.sort (false);
    vst3Programs.sort (false);
    EXPECT_EQ (lv2Programs.size(), 26);
    EXPECT_EQ (lv2Programs, vst3Programs);

    // The VST3's latency (PluginHostTests): an LV2 plug-in reports it through its latency port,
    // which a processed block fills.
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    for (const auto& [rate, latency] : { std::pair { 48000.0, 1826 }, std::pair { 44100.0, 1678 } })
    {
        SCOPED_TRACE (rate);
        test::onMessageThread ([&] { lv2->prepareToPlay (rate, blockSize); });
        process (*lv2, silence);
        EXPECT_EQ (lv2->getLatencySamples(), latency);
    }

}

// On its own, without a VST3 in the process: with this editor opened next to a VST3 instance,
// JUCE's VST3 hosting now and then crashed at exit, in the file descriptor callback of its freed
// run loop (about 1 run in 8).
TEST (Lv2HostedEditor, OpensThroughTheLv2Ui)
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String error;
    test::onMessageThread ([&] { plugin = vexotune::host::loadPlugin (lv2Bundle, 48000.0, blockSize, error); });
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_TRUE (plugin->hasEditor());

    test::onMessageThread ([&]
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 600);
        EXPECT_GT (editor->getHeight(), 400);
    });
    test::onMessageThread ([&] { plugin.reset(); });
}

TEST_F (Lv2HostTest, GivesTheSameAudioAsTheVst3ForTheSameSettings)
{
    struct Case { const char* what; Settings settings; };
    const Case cases[] = {
        { "defaults", {} },
        { "a fifth up, half wet", { { "auto", "off" }, { "wheel", "7" }, { "mix", "50" }, { "grain", "120" } } },
        { "an octave down, scale snap", { { "auto", "off" }, { "wheel", "-12" }, { "snap", "MAJOR" }, { "output", "-6" } } },
        { "a rising pattern of 16th steps", { { "mode", "UP" }, { "division", "1/16" }, { "steps", "4" }, { "highLimit", "7" } } },
    };

    constexpr int length = 48000;
    juce::AudioBuffer<float> input (2, length);
    const auto left = test::makeSine (220.0, 48000.0, length);
    const auto right = test::makeNoise (length, 0.3f, 9);
    input.copyFrom (0, 0, left.data(), length);
    input.copyFrom (1, 0, right.data(), length);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Fresh instances for each case, the old ones closed on the message thread as a host does.
        test::onMessageThread ([this] { lv2.reset(); vst3.reset(); });
        lv2 = load (lv2Bundle);
        vst3 = load (vst3Bundle);
        ASSERT_NE (lv2, nullptr) << error;
        ASSERT_NE (vst3, nullptr) << error;

        std::vector<juce::AudioBuffer<float>> outputs;
        for (auto* plugin : { lv2.get(), vst3.get() })
        {
            ASSERT_TRUE (prepareStereo (*plugin));
            apply (*plugin, c.settings);
            outputs.push_back (process (*plugin, input));
        }

        float largestDifference = 0.0f, loudest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
            {
                largestDifference = std::max (largestDifference, std::abs (outputs[0].getSample (ch, i) - outputs[1].getSample (ch, i)));
                loudest = std::max (loudest, std::abs (outputs[1].getSample (ch, i)));
            }
        EXPECT_GT (loudest, 0.05f);
        EXPECT_LT (largestDifference, 1.0e-4f);
    }
}

// An LV2 plug-in is prepared as it is instantiated, before the host restores the session's state
// into it (JUCE's LV2 hosting makes a new instance from the state when it prepares). The restored
// sound must start with the first sample, as it does in the VST3, not glide there from defaults.
TEST_F (Lv2HostTest, AStateRestoredAfterPreparingSoundsFromTheFirstSample)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    ASSERT_TRUE (prepareStereo (*vst3));
    apply (*vst3, { { "auto", "off" }, { "wheel", "7" }, { "mix", "60" }, { "grain", "120" }, { "output", "-6" } });
    process (*vst3, silence);
    const auto state = vexotune::host::readPluginChunk (*vst3);
    test::onMessageThread ([this] { vst3.reset(); });
    vst3 = load (vst3Bundle);
    ASSERT_NE (vst3, nullptr) << error;

    constexpr int length = 8 * blockSize;
    juce::AudioBuffer<float> input (2, length);
    const auto sine = test::makeSine (220.0, 48000.0, length);
    for (int ch = 0; ch < 2; ++ch)
        input.copyFrom (ch, 0, sine.data(), length);

    std::vector<juce::AudioBuffer<float>> outputs;
    for (auto* plugin : { vst3.get(), lv2.get() })
    {
        test::onMessageThread ([&] { vexotune::host::writePluginChunk (*plugin, state); });
        ASSERT_TRUE (prepareStereo (*plugin));
        outputs.push_back (process (*plugin, input));
    }
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_GT (outputs[0].getMagnitude (ch, 0, length), 0.05f);
        EXPECT_LT (test::maxAbsDifference (outputs[0].getReadPointer (ch), outputs[1].getReadPointer (ch), length), 1.0e-4f) << ch;
    }
}

TEST_F (Lv2HostTest, AStateSavedThroughLv2Restores)
{
    ASSERT_TRUE (prepareStereo (*lv2));
    // By name: JUCE's LV2 hosting numbers the presets in its own order.
    test::onMessageThread ([&]
    {
        for (int i = 0; i < lv2->getNumPrograms(); ++i)
            if (lv2->getProgramName (i) == "Hyperpop Flip")
                lv2->setCurrentProgram (i);
    });
    apply (*lv2, { { "wheel", "-3.5" }, { "steps", "5" } });
    // LV2 hosting hands parameter changes to the plug-in with the next block.
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    process (*lv2, silence);

    juce::MemoryBlock state;
    test::onMessageThread ([&] { lv2->getStateInformation (state); });
    EXPECT_TRUE (state.toString().contains ("https://kestrowe.com/plugins/vexotune"));

    auto second = load (lv2Bundle);
    ASSERT_NE (second, nullptr) << error;
    test::onMessageThread ([&] { second->setStateInformation (state.getData(), (int) state.getSize()); });
    // The plug-in tells the host its restored values with the next block, as it does in a DAW.
    ASSERT_TRUE (prepareStereo (*second));
    process (*second, silence);

    const vexotune::host::ParameterIndex mine (*lv2), theirs (*second);
    ASSERT_EQ (mine.all().size(), theirs.all().size());
    for (size_t i = 0; i < mine.all().size(); ++i)
        EXPECT_EQ (theirs.all()[i].parameter->getValue(), mine.all()[i].parameter->getValue()) << mine.all()[i].id;
    EXPECT_EQ (theirs.find ("wheel")->parameter->getText (theirs.find ("wheel")->parameter->getValue(), 64), "-3.5");

    const auto copied = vexotune::host::chunkXml (vexotune::host::readPluginChunk (*second));
    ASSERT_NE (copied, nullptr);
    EXPECT_EQ (copied->getStringAttribute ("presetName"), "Hyperpop Flip");
    EXPECT_EQ (copied->getStringAttribute ("dirty"), "1");

    // The plug-in's own chunk is the same in both formats: the VST3 takes it as it is.
    test::onMessageThread ([&] { vexotune::host::writePluginChunk (*vst3, vexotune::host::readPluginChunk (*second)); });
    const vexotune::host::ParameterIndex vst3Index (*vst3);
    const auto* wheel = vst3Index.find ("wheel");
    EXPECT_EQ (wheel->parameter->getText (wheel->parameter->getValue(), 64), "-3.50 st");
    test::onMessageThread ([&] { second.reset(); });
}
} // namespace
