/*
 * Saves, lists and loads user presets on disk and checks the file names, parameter values and
 * preset identity that result. A typed name is made legal, gets the extension and becomes the file
 * that the processor saves on the message thread; loading takes the preset's name from the file,
 * not from its contents. The fixture changes HOME before it asks for the preset folder, and
 * deletes the temporary folder afterwards. HOME belongs to the whole process, so TearDown puts it
 * back for the tests that follow.
 */
#include "engine/ParameterIDs.h"
#include "presets/UserPresets.h"
#include "tests/support/ProcessorFixture.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Points the user's Documents folder at a fresh temporary folder (through HOME).
class UserPresetTest : public test::ProcessorTest
{
protected:
    void SetUp() override
    {
        test::ProcessorTest::SetUp();
        // createTempFile only picks an unused name; the folder itself is made on the next line.
        home = juce::File::createTempFile ("vexotune-home");
        ASSERT_TRUE (home.createDirectory());
        // Copied into a String before setenv, which may invalidate the pointer getenv returned.
        if (const char* previous = std::getenv ("HOME"))
            previousHome = previous;
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        // Has to follow setenv: the path is worked out from HOME.
        folder = getUserPresetFolder();
    }

    void TearDown() override
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
        test::ProcessorTest::TearDown();
    }

    bool save (const juce::String& typed)
    {
        bool ok = false;
        test::onMessageThread ([&] { ok = processor->saveUserPreset (folder.getChildFile (legalPresetFileName (typed) + ".vexotune")); });
        return ok;
    }

    bool load (const juce::File& file)
    {
        bool ok = false;
        test::onMessageThread ([&] { ok = processor->loadUserPreset (file); });
        return ok;
    }

    juce::StringArray listedNames()
    {
        juce::StringArray names;
        for (const auto& file : listUserPresets())
            names.add (file.getFileName());
        return names;
    }

    float plain (const juce::String& id) { return processor->parameters.getRawParameterValue (id)->load(); }

    juce::File home, folder;
    juce::String previousHome;
};

TEST_F (UserPresetTest, SavesUnderTheTypedNameMadeLegal)
{
    EXPECT_EQ (folder, home.getChildFile ("Documents/Vexotune/Presets"));
    EXPECT_TRUE (listUserPresets().isEmpty()); // no folder yet

    test::onMessageThread ([&] { processor->applyFactoryPreset (4); });
    setPlain (ParameterIDs::wheel, 2.0f);
    // The slash, the colon and the question mark are dropped and the outer spaces trimmed, which
    // leaves "BigBass Two".
    ASSERT_TRUE (save ("  Big/Bass: Two?  "));

    EXPECT_TRUE (folder.getChildFile ("BigBass Two.vexotune").existsAsFile());
    EXPECT_EQ (processor->getPresetName(), "BigBass Two");
    EXPECT_TRUE (processor->isUserPreset());
    EXPECT_FALSE (processor->dirty.load());
    EXPECT_EQ (processor->getCurrentProgram(), 4); // the factory program stays

    const auto xml = juce::XmlDocument::parse (folder.getChildFile ("BigBass Two.vexotune"));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Vexotune"));
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "BigBass Two");
    EXPECT_EQ (xml->getNumChildElements(), 52);

    // The same name again replaces the file.
    setPlain (ParameterIDs::wheel, -3.0f);
    // Typed without the outer spaces, yet it gives the same legal name and so the same file.
    ASSERT_TRUE (save ("Big/Bass: Two?"));
    EXPECT_EQ (listedNames(), juce::StringArray ({ "BigBass Two.vexotune" }));
}

TEST_F (UserPresetTest, ListsAnyCaseOfTheExtensionInReadingOrder)
{
    ASSERT_TRUE (folder.createDirectory());
    for (const auto* name : { "Zed.VEXOTUNE", "Beta.vexotune", "alpha.vexotune", "notes.txt" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("<Vexotune/>"));

    // Case is ignored: by character code, Beta and Zed would come before alpha. notes.txt is left
    // out for its extension.
    EXPECT_EQ (listedNames(), juce::StringArray ({ "alpha.vexotune", "Beta.vexotune", "Zed.VEXOTUNE" }));

    const auto entries = buildPresetEntries();
    // The 26 factory presets (0 to 25) come first, then the 3 user files (26 to 28). User entries
    // have the factory index -1 and a name without the extension.
    ASSERT_EQ (entries.size(), 29u);
    EXPECT_EQ (entries[0].name, "Init");
    EXPECT_EQ (entries[25].factoryIndex, 25);
    EXPECT_FALSE (entries[25].isUser);
    EXPECT_TRUE (entries[28].isUser);
    EXPECT_EQ (entries[28].name, "Zed");
    EXPECT_EQ (entries[28].factoryIndex, -1);
}

TEST_F (UserPresetTest, LoadingRestoresTheFileAndNamesItAfterTheFile)
{
    // Neither value is a default, and both are still set when Partial is loaded, so 60 and 0
    // afterwards show a reset to defaults and not leftovers.
    setPlain (ParameterIDs::grain, 150.0f);
    setPlain (ParameterIDs::wheel, 4.0f);
    ASSERT_TRUE (save ("Keep"));

    // Written by hand: another inner name, and only two parameters.
    const auto partial = folder.getChildFile ("Partial.vexotune");
    ASSERT_TRUE (partial.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<Vexotune presetName=\"Something Else\">\n"
                                          "  <PARAM id=\"mix\" value=\"25.0\"/>\n"
                                          "  <PARAM id=\"steps\" value=\"3.0\"/>\n"
                                          "</Vexotune>\n"));
    ASSERT_TRUE (load (partial));
    EXPECT_EQ (processor->getPresetName(), "Partial");
    EXPECT_FLOAT_EQ (plain (ParameterIDs::mix), 25.0f);
    EXPECT_FLOAT_EQ (plain (ParameterIDs::steps), 3.0f);
    EXPECT_FLOAT_EQ (plain (ParameterIDs::grain), 60.0f);   // missing: default
    EXPECT_FLOAT_EQ (plain (ParameterIDs::wheel), 0.0f);
    EXPECT_FLOAT_EQ (plain (ParameterIDs::glideSync), 1.0f); // no compatibility step for files
    EXPECT_FALSE (processor->dirty.load());

    ASSERT_TRUE (load (folder.getChildFile ("Keep.vexotune")));
    EXPECT_FLOAT_EQ (plain (ParameterIDs::grain), 150.0f);
    EXPECT_FLOAT_EQ (plain (ParameterIDs::wheel), 4.0f);
    EXPECT_EQ (processor->getPresetName(), "Keep");
}

TEST_F (UserPresetTest, BadFilesChangeNothing)
{
    setPlain (ParameterIDs::wheel, 4.0f);
    ASSERT_TRUE (folder.createDirectory());
    const auto generation = processor->presetGeneration.load();

    const auto notXml = folder.getChildFile ("broken.vexotune");
    ASSERT_TRUE (notXml.replaceWithText ("{ definitely not xml"));
    const auto otherRoot = folder.getChildFile ("other.vexotune");
    ASSERT_TRUE (otherRoot.replaceWithText ("<Preset><PARAM id=\"wheel\" value=\"0\"/></Preset>"));

    // Three ways to fail: no XML, XML with another root tag, and no file. The second holds a wheel
    // of 0, so reading its parameters in spite of the root would show as a lost 4.
    for (const auto& file : { notXml, otherRoot, folder.getChildFile ("missing.vexotune") })
    {
        EXPECT_FALSE (load (file)) << file.getFileName();
        EXPECT_FLOAT_EQ (plain (ParameterIDs::wheel), 4.0f);
        EXPECT_EQ (processor->presetGeneration.load(), generation);
        EXPECT_EQ (processor->getPresetName(), "Init");
    }
}

TEST_F (UserPresetTest, AFileThatTripsTheXmlParserChangesNothing)
{
    // Found by fuzzing: the first has bytes that do not continue their lead byte inside "<?x...?>",
    // in the second an instruction is followed by text. JUCE's parser looped for ever on both.
    setPlain (ParameterIDs::wheel, 4.0f);
    const auto generation = processor->presetGeneration.load();
    for (const auto* name : { "Stray Bytes.vexotune", "Instruction Then Text.vexotune" })
    {
        // That the load returns at all is part of the check.
        EXPECT_FALSE (load (juce::File (VEXOTUNE_FIXTURE_DIR).getChildFile (name))) << name;
        EXPECT_FLOAT_EQ (plain (ParameterIDs::wheel), 4.0f);
        EXPECT_EQ (processor->presetGeneration.load(), generation);
        EXPECT_EQ (processor->getPresetName(), "Init");
    }
}

TEST_F (UserPresetTest, AValueThatIsNotANumberLoadsAsTheDefault)
{
    setPlain (ParameterIDs::wheel, 4.0f);
    // The load succeeds: a value that is not a number is replaced by the default and does not get
    // the file refused. The file need not lie in the preset folder either.
    ASSERT_TRUE (load (juce::File (VEXOTUNE_FIXTURE_DIR).getChildFile ("Nan Values.vexotune")));

    for (auto* p : processor->getParameters())
        EXPECT_TRUE (std::isfinite (p->getValue())) << p->getName (20);
    EXPECT_FLOAT_EQ (plain (ParameterIDs::wheel), 0.0f);
    EXPECT_FLOAT_EQ (plain (ParameterIDs::grain), 60.0f);
    EXPECT_FLOAT_EQ (plain (ParameterIDs::mix), 50.0f);
    EXPECT_EQ (processor->getPresetName(), "Nan Values");
}

TEST_F (UserPresetTest, APresetFileWithADocumentTypeIsRefused)
{
    // A DOCTYPE naming another file (it could as well be /dev/zero, which never ends), and one whose
    // entities, built from each other, made JUCE's parser loop until memory ran out (found by
    // fuzzing). The plug-in writes neither; the settings stay as they were.
    ASSERT_TRUE (folder.createDirectory());
    // Gives the entity w a value, so following the DOCTYPE would load wheel as 7 and show up
    // below.
    ASSERT_TRUE (folder.getChildFile ("other.dtd").replaceWithText ("<!ENTITY w \"7.0\">"));
    // The second is in lower case, so the refusal can't depend on the spelling DOCTYPE; its w
    // would expand to 777.
    const char* const doctypes[] = { "<!DOCTYPE Vexotune SYSTEM \"other.dtd\">",
                                     "<!doctype Vexotune [<!ENTITY v \"7\"><!ENTITY w \"&v;&v;&v;\">]>" };
    for (const auto* doctype : doctypes)
    {
        // Differs from the 50 in the file, so a partial load would be noticed; wheel is still at
        // its default 0.
        setPlain (ParameterIDs::mix, 80.0f);
        const auto file = folder.getChildFile ("Doctype.vexotune");
        ASSERT_TRUE (file.replaceWithText (juce::String ("<?xml version=\"1.0\"?>\n") + doctype + "\n"
                                           "<Vexotune><PARAM id=\"wheel\" value=\"&w;\"/><PARAM id=\"mix\" value=\"50\"/></Vexotune>"));

        EXPECT_FALSE (load (file)) << doctype;
        EXPECT_FLOAT_EQ (plain (ParameterIDs::wheel), 0.0f) << doctype;
        EXPECT_FLOAT_EQ (plain (ParameterIDs::mix), 80.0f) << doctype;
    }
}

TEST_F (UserPresetTest, AFailedWriteReturnsFalseAndKeepsTheIdentity)
{
    setPlain (ParameterIDs::wheel, 1.0f);
    // A folder that is not empty stands where the file would go.
    ASSERT_TRUE (folder.getChildFile ("Taken.vexotune").getChildFile ("keep").create());

    // Starts true and becomes false only when both saves fail; the second is tried only after the
    // first has returned false.
    bool ok = true;
    test::onMessageThread ([&]
    {
        ok = processor->saveUserPreset (folder.getChildFile ("Taken.vexotune"))
          || processor->saveUserPreset (juce::File ("/proc/vexotune-test/Presets/x.vexotune")); // cannot be created
    });
    EXPECT_FALSE (ok);
    EXPECT_EQ (processor->getPresetName(), "Init");
    // Still marked as edited from the wheel change: a failed save must not clear the mark.
    EXPECT_TRUE (processor->dirty.load());
    EXPECT_EQ (processor->presetGeneration.load(), 0);
}

TEST_F (UserPresetTest, TypedNamesNeverLeaveThePresetFolder)
{
    // Separators, parent folders, a drive letter, reserved Windows device names and a leading "~".
    // The last matters because JUCE's getChildFile takes a path starting with "~" as absolute and
    // ignores the folder it is called on.
    const char* const attempts[] = { "../../escape", "/etc/passwd", "..", "C:\\Windows\\win.ini",
                                     "sub/dir/name", "CON", "nul.txt", "Lpt1", "com9 ", "~/home", "~ ~x", "~\t~/y" };
    for (const auto* typed : attempts)
    {
        const auto legal = legalPresetFileName (typed);
        EXPECT_FALSE (legal.containsAnyOf ("/\\:")) << typed;
        ASSERT_TRUE (save (typed)) << typed;
        const auto file = folder.getChildFile (legal + ".vexotune");
        EXPECT_EQ (file.getParentDirectory(), folder) << typed;
        EXPECT_TRUE (file.existsAsFile()) << typed;
    }

    // Windows reserves device names even with an extension, so both get a "_" in front. "Console"
    // only begins like one and stays.
    EXPECT_EQ (legalPresetFileName ("CON"), "_CON");
    EXPECT_EQ (legalPresetFileName ("nul.txt"), "_nul.txt");
    EXPECT_EQ (legalPresetFileName ("Console"), "Console");
    EXPECT_EQ (legalPresetFileName ("   "), "");
    EXPECT_EQ (legalPresetFileName ("~ ~x"), "x"); // a "~" bared by trimming the first one
    EXPECT_EQ (legalPresetFileName (juce::String::repeatedString ("x", 300)).length(), 128);

    // A legal name stays as it is when made legal again, so saving under the name shown overwrites
    // that preset instead of writing another.
    const auto xs = juce::String::repeatedString ("x", 200);
    // Here the cut to 128 meets the other rules: a "_" added after the cut would make 129
    // characters, and the next pass would cut again. Taking the "~" away bares "com1", which then
    // needs a "_" of its own.
    for (const auto& typed : { "CON." + xs, "~ com1." + xs, xs + ".ext", "LPT2 " + xs })
    {
        const auto legal = legalPresetFileName (typed);
        EXPECT_LE (legal.length(), 128) << typed;
        EXPECT_EQ (legalPresetFileName (legal), legal) << typed;
    }

    // Nothing was written anywhere else under the home folder.
    for (const auto& file : home.findChildFiles (juce::File::findFiles, true))
        EXPECT_TRUE (file.isAChildOf (folder)) << file.getFullPathName();
}

TEST_F (UserPresetTest, LongNamesInAnyScriptCanBeSaved)
{
    // 128 characters of Japanese take 384 bytes in UTF-8, over the 255 a file name may hold.
    const auto typed = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac")), 70);
    // 70 times 2 characters is 140, or 420 bytes. At 3 bytes each, 224 bytes hold 74 characters,
    // so here the byte limit cuts before the 128 characters do.
    const auto legal = legalPresetFileName (typed);
    EXPECT_LE (legal.getNumBytesAsUTF8(), 224u); // room for the extension and the save's temporary name
    // Only the end is cut off, between characters and not inside a 3-byte sequence.
    EXPECT_TRUE (typed.startsWith (legal));
    ASSERT_TRUE (save (typed));
    EXPECT_TRUE (folder.getChildFile (legal + ".vexotune").existsAsFile());
    EXPECT_EQ (processor->getPresetName(), legal);
}

TEST_F (UserPresetTest, CurrentEntryFollowsTheIdentity)
{
    test::onMessageThread ([&] { processor->applyFactoryPreset (6); });
    EXPECT_EQ (processor->currentEntryIndex (buildPresetEntries()), 6);

    ASSERT_TRUE (save ("b"));
    ASSERT_TRUE (save ("a"));
    // The preset saved last is the current one; it follows the factory entries 0 to 25, and "b"
    // comes after it at 27.
    EXPECT_EQ (processor->currentEntryIndex (buildPresetEntries()), 26); // "a" sorts first

    folder.getChildFile ("a.vexotune").deleteFile();
    // The identity still names the deleted file, but the freshly built list no longer has it.
    EXPECT_EQ (processor->currentEntryIndex (buildPresetEntries()), -1);
}
} // namespace
