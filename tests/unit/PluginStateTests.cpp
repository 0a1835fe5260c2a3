/*
 * Saves the plug-in's state, alters or damages the chunk, loads it again and compares parameters,
 * preset identity and the dirty flag. The helpers run saving and loading on the message thread;
 * chunkOf wraps hand-made XML in the binary form a saved state has, so a test can take a chunk
 * apart with getXmlFromBinary, edit the tree and hand it back. Good chunks must restore what was
 * saved, flawed numbers must land on legal values, and unreadable data must leave the processor as
 * it was.
 */
#include "engine/ParameterIDs.h"
#include "tests/support/ProcessorFixture.h"

#include <cmath>

namespace
{
class PluginStateTest : public test::ProcessorTest
{
protected:
    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock block;
        test::onMessageThread ([&] { processor->getStateInformation (block); });
        return block;
    }

    void restore (const void* data, int size)
    {
        test::onMessageThread ([&] { processor->setStateInformation (data, size); });
    }

    void restore (const juce::MemoryBlock& block) { restore (block.getData(), (int) block.getSize()); }

    // A chunk holding `xml`, as the host would hand it back.
    static juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    // The order is that of getParameters, so lists from two instances match only while both
    // register their parameters alike.
    std::vector<float> allValues()
    {
        std::vector<float> values;
        for (auto* p : processor->getParameters())
            values.push_back (p->getValue());
        return values;
    }
};

TEST_F (PluginStateTest, ARoundTripRestoresParametersAndIdentity)
{
    setPlain (ParameterIDs::wheel, 5.5f);
    setPlain (ParameterIDs::division, 12.0f);
    setPlain ("step17", 0.25f);
    test::onMessageThread ([&] { processor->applyFactoryPreset (8); });
    setPlain (ParameterIDs::mix, 42.0f); // an edit after the preset: dirty
    // Set directly on the processor, since the width is not a parameter; only the chunk can carry
    // it to the other instance.
    processor->uiWidth = 1400;
    const auto saved = allValues();
    const auto chunk = saveState();

    // The chunk is JUCE's binary XML: "VC2!", the XML length, the text, a zero byte.
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) chunk.getData(), 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt ((const char*) chunk.getData() + 4), (juce::uint32) chunk.getSize() - 9);

    // A fresh instance takes it all.
    std::unique_ptr<VexotuneProcessor> other;
    test::onMessageThread ([&]
    {
        other = std::make_unique<VexotuneProcessor>();
        other->setStateInformation (chunk.getData(), (int) chunk.getSize());
    });

    std::vector<float> restored;
    for (auto* p : other->getParameters())
        restored.push_back (p->getValue());
    // Exact float comparison: a value that lost digits on its way through the XML text would fail
    // here.
    EXPECT_EQ (restored, saved);
    EXPECT_EQ (other->getPresetName(), "Arp Climber");
    EXPECT_FALSE (other->isUserPreset());
    EXPECT_EQ (other->getCurrentProgram(), 8);
    EXPECT_TRUE (other->dirty.load()) << "kept as saved although every parameter was rewritten";
    EXPECT_EQ (other->uiWidth.load(), 1400);
    // One load counts as one new preset, however many parameters it rewrote.
    EXPECT_EQ (other->presetGeneration.load(), 1);
    test::onMessageThread ([&] { other.reset(); });
}

// The live tree is compared as text before and after saving, so an attribute that saving left
// behind in it would show, even though the chunk itself has to carry the identity.
TEST_F (PluginStateTest, SavingChangesNeitherDirtyNorTheLiveTree)
{
    const auto before = processor->parameters.state.createXml()->toString();
    const auto chunk = saveState();
    EXPECT_FALSE (processor->dirty.load());
    EXPECT_EQ (processor->parameters.state.createXml()->toString(), before);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Init");
    EXPECT_EQ (xml->getStringAttribute ("presetUser"), "0");
    EXPECT_EQ (xml->getStringAttribute ("program"), "0");
    EXPECT_EQ (xml->getStringAttribute ("dirty"), "0");
    EXPECT_EQ (xml->getStringAttribute ("uiWidth"), "0");
}

// Builds such a state by deleting the glideSync entry from a fresh chunk. Loading it has to give
// sync off and a curve of 50, without marking the preset as edited.
TEST_F (PluginStateTest, OldStatesWithoutGlideSyncKeepMillisecondGlides)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (saveState().getData(), (int) saveState().getSize());
    ASSERT_NE (xml, nullptr);
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (param->getStringAttribute ("id") == "glideCurve")
            param->setAttribute ("value", -80.0);
        if (param->getStringAttribute ("id") == "glideSync")
        {
            xml->removeChildElement (param, true);
            // The entry just deleted is the one the iterator stands on, so the loop must not
            // advance from it.
            break;
        }
    }
    xml->setAttribute ("dirty", "0");

    restore (chunkOf (*xml));
    EXPECT_EQ (parameter (ParameterIDs::glideSync).getValue(), 0.0f);
    EXPECT_FLOAT_EQ (parameter (ParameterIDs::glideCurve).convertFrom0to1 (parameter (ParameterIDs::glideCurve).getValue()), 50.0f);
    EXPECT_FALSE (processor->dirty.load());
}

// Legal programs run from 0 to 25. Numbers outside go to the nearer end, even when the text does
// not fit an int: 99999999999 becomes 25. A chunk that holds nothing but a program falls back to
// the name Init, width 0 and not dirty.
TEST_F (PluginStateTest, IdentityDefaultsAndClamps)
{
    struct IdentityCase { const char* program; int expected; };
    for (const auto& c : { IdentityCase { "99", 25 }, IdentityCase { "-3", 0 }, IdentityCase { "7", 7 },
                           IdentityCase { "-2147483648", 0 }, IdentityCase { "99999999999", 25 } })
    {
        juce::XmlElement xml ("Vexotune");
        xml.setAttribute ("program", c.program);
        restore (chunkOf (xml));
        EXPECT_EQ (processor->getCurrentProgram(), c.expected) << c.program;
        EXPECT_EQ (processor->getPresetName(), "Init");
        EXPECT_EQ (processor->uiWidth.load(), 0);
        EXPECT_FALSE (processor->dirty.load());
    }

    // Missing parameters go back to their defaults; the root tag's case does not matter.
    setPlain (ParameterIDs::wheel, 9.0f);
    juce::XmlElement lowerCase ("vexotune");
    restore (chunkOf (lowerCase));
    EXPECT_FLOAT_EQ (parameter (ParameterIDs::wheel).getValue(), 0.5f);
}

// The wheel is moved off its default first, so a load that merely reset the parameters would show
// as a change too. All cases run on one processor against the same snapshot of values, generation
// and dirty flag.
TEST_F (PluginStateTest, BadDataChangesNothing)
{
    setPlain (ParameterIDs::wheel, 3.0f);
    const auto values = allValues();
    const auto generation = processor->presetGeneration.load();
    const bool dirty = processor->dirty.load();

    const auto good = saveState();
    juce::Random random (7);
    juce::MemoryBlock noise (300);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    juce::XmlElement other ("SomethingElse");
    other.createNewChildElement ("PARAM")->setAttribute ("id", "wheel");
    const auto wrongRoot = chunkOf (other);
    juce::MemoryBlock notXml;
    notXml.append ("VC2!", 4);
    // The header fits this chunk, which has 4 + 4 + 21 = 29 bytes, and 29 - 9 = 20, so the refusal
    // has to come from parsing the text.
    const juce::uint32 length = 20;
    notXml.append (&length, 4);
    notXml.append ("this is not xml at all", 21);

    // Found by fuzzing: text JUCE's parser mishandles, each a fixture.
    const auto fixture = [] (const char* name)
    {
        juce::MemoryBlock chunk;
        // EXPECT, because ASSERT cannot be used in a lambda that returns a value. A missing file
        // must fail here: its empty chunk would otherwise pass as one more empty block.
        EXPECT_TRUE (juce::File (VEXOTUNE_FIXTURE_DIR).getChildFile (name).loadFileAsData (chunk)) << name;
        return chunk;
    };
    // Its last byte announces three more: the parser would read past the end of the text.
    const auto notUtf8 = fixture ("not-utf8.vststate");
    // Loaded, it took the first value and saved the last: the sound changed on the next reload.
    const auto repeatedAttribute = fixture ("repeated-attribute.vststate");
    // "<?x?>" followed by text inside an element made the parser loop for ever.
    const auto instructionThenText = fixture ("instruction-then-text.vststate");

    // Holds bare pointers, so the blocks above have to live until the loop ends.
    struct BadCase { const char* what; const void* data; int size; };
    const BadCase cases[] = {
        { "random bytes", noise.getData(), (int) noise.getSize() },
        { "an empty block", nullptr, 0 },
        { "a truncated chunk", good.getData(), (int) good.getSize() / 2 },
        { "eight bytes", good.getData(), 8 },
        { "another root", wrongRoot.getData(), (int) wrongRoot.getSize() },
        { "not XML", notXml.getData(), (int) notXml.getSize() },
        { "text that is not UTF-8", notUtf8.getData(), (int) notUtf8.getSize() },
        { "an attribute named twice", repeatedAttribute.getData(), (int) repeatedAttribute.getSize() },
        { "an instruction before text", instructionThenText.getData(), (int) instructionThenText.getSize() },
    };

    for (const auto& c : cases)
    {
        restore (c.data, c.size);
        EXPECT_EQ (allValues(), values) << c.what;
        EXPECT_EQ (processor->presetGeneration.load(), generation) << c.what;
        EXPECT_EQ (processor->dirty.load(), dirty) << c.what;
    }
}

TEST_F (PluginStateTest, AValueThatIsNotANumberLoadsAsTheDefault)
{
    // "nan" parses as NaN, which would reach the audio thread; the rest of the chunk still loads.
    setPlain (ParameterIDs::wheel, 9.0f);
    juce::MemoryBlock chunk;
    ASSERT_TRUE (juce::File (VEXOTUNE_FIXTURE_DIR).getChildFile ("nan-values.vststate").loadFileAsData (chunk));
    restore (chunk);

    for (auto* p : processor->getParameters())
        EXPECT_TRUE (std::isfinite (p->getValue())) << p->getName (20);
    // The wheel stood at 9 before, so 0.5 shows that it was set to its default and not merely
    // skipped.
    EXPECT_FLOAT_EQ (parameter (ParameterIDs::wheel).getValue(), 0.5f);
    EXPECT_FLOAT_EQ (processor->parameters.getRawParameterValue (ParameterIDs::grain)->load(), 60.0f);
    EXPECT_FLOAT_EQ (processor->parameters.getRawParameterValue (ParameterIDs::mix)->load(), 50.0f);
    EXPECT_EQ (processor->getPresetName(), "Damaged");
}

// Found by fuzzing: JUCE adds up an exponent's digits in an int, so 1e4294967297 read as 10.
TEST_F (PluginStateTest, NumbersPastAnyRangeLoadAsTheNearestEnd)
{
    // 4294967297 is 2^32 + 1, which wraps to 1 in 32 bits. The expected results are the upper end
    // for wheel, the lower end for mix, and the lower end for grain as well, since 7e-99999999999
    // is next to nothing.
    juce::XmlElement xml ("Vexotune");
    const auto value = [&xml] (const char* id, const char* text)
    {
        auto* child = xml.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", text);
    };
    value (ParameterIDs::wheel, "1e4294967297");
    value (ParameterIDs::mix, "-1E+00000000000000000004294967297");
    value (ParameterIDs::grain, "7e-99999999999");
    restore (chunkOf (xml));

    EXPECT_FLOAT_EQ (processor->parameters.getRawParameterValue (ParameterIDs::wheel)->load(), 24.0f);
    EXPECT_FLOAT_EQ (parameter (ParameterIDs::mix).getValue(), 0.0f);
    EXPECT_FLOAT_EQ (parameter (ParameterIDs::grain).getValue(), 0.0f);
}

// Follows the dirty flag through an edit, a new identity that clears it, a guarded write and an
// unguarded one. The order matters: each check starts from the flag the step before it left.
TEST_F (PluginStateTest, OnlyUserAndHostEditsMarkThePresetEdited)
{
    EXPECT_FALSE (processor->dirty.load());
    setPlain (ParameterIDs::mix, 50.0f);
    EXPECT_TRUE (processor->dirty.load());

    test::onMessageThread ([&] { processor->setPresetIdentity ("Mine", true, -1); });
    EXPECT_FALSE (processor->dirty.load());
    EXPECT_EQ (processor->getPresetName(), "Mine");
    EXPECT_TRUE (processor->isUserPreset());
    // The -1 given for a user preset reads back as program 0.
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->presetGeneration.load(), 1);

    // The plug-in's own writes under loadingState do not count.
    processor->loadingState = true;
    processor->setParameterPlain (ParameterIDs::mix, 70.0f);
    // Until this is cleared, the writes below would not count as edits either.
    processor->loadingState = false;
    EXPECT_FALSE (processor->dirty.load());

    // setParameterPlain snaps to the parameter's legal values; unknown IDs are ignored.
    processor->setParameterPlain (ParameterIDs::steps, 7.6f);
    EXPECT_FLOAT_EQ (processor->parameters.getRawParameterValue (ParameterIDs::steps)->load(), 8.0f);
    // The flag found true below comes from the steps write above, made outside loadingState.
    processor->setParameterPlain ("nonsense", 1.0f);
    EXPECT_TRUE (processor->dirty.load());
}
} // namespace
