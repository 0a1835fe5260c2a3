// The preset bar and the save overlay, driven by synthetic mouse and key events.

#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/PresetBar.h"
#include "editor/SaveOverlay.h"
#include "editor/VexoLookAndFeel.h"
#include "presets/FactoryPresets.h"
#include "tests/support/PixelProbes.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
// A processor with an empty user preset folder (HOME is the test run's own temporary folder).
class PresetBarTest : public test::ProcessorTest
{
protected:
    void SetUp() override
    {
        test::ProcessorTest::SetUp();
        // Presets left over from an earlier run would change the menu, the arrow order and the
        // counts these tests rely on.
        getUserPresetFolder().deleteRecursively();
    }

    void TearDown() override
    {
        // Also clears up after the test that puts a plain file in the folder's place, even when
        // that test stops early: deleteRecursively() removes a file as well.
        getUserPresetFolder().deleteRecursively();
        test::ProcessorTest::TearDown();
    }

    // Saves the current sound as a user preset and goes back to "Init".
    void addUserPreset (const juce::String& name)
    {
        // A failed ASSERT leaves only this helper, so the calling test would go on without the
        // preset.
        ASSERT_TRUE (processor->saveUserPreset (getUserPresetFolder().getChildFile (name + ".vexotune")));
        processor->applyFactoryPreset (0);
    }

    // Any parameter change after a preset was loaded will do; the tests use it to make the sound
    // count as edited.
    void moveAKnob() { setPlain ("mix", 40.0f); }

    // Cast to int because menu IDs and preset indices are ints.
    int factoryCount() const { return (int) getFactoryPresets().size(); }
};

TEST_F (PresetBarTest, WidthGoesToPrevSaveGapNextThenTheNameBox)
{
    struct Case { int width; juce::Rectangle<int> prev, save, next, name; };
    // At 394, prev takes 34 on the left and save 58 on the right, from 336. Next ends 6 before
    // that and starts at 296, and the name box fills 40 to 290. At 144 nothing is left for the
    // name. At 100 only 2 px remain for next, between prev's end at 34 and the gap before 42. At
    // 20 prev alone takes the whole width, and no width goes negative.
    const Case cases[] = {
        { 394, { 0, 0, 34, 42 }, { 336, 0, 58, 42 }, { 296, 0, 34, 42 }, { 40, 0, 250, 42 } },
        { 144, { 0, 0, 34, 42 }, { 86, 0, 58, 42 }, { 46, 0, 34, 42 }, { 40, 0, 0, 42 } },
        { 100, { 0, 0, 34, 42 }, { 42, 0, 58, 42 }, { 34, 0, 2, 42 }, { 40, 0, 0, 42 } },
        { 20, { 0, 0, 20, 42 }, { 20, 0, 0, 42 }, { 20, 0, 0, 42 }, { 26, 0, 0, 42 } },
    };
    test::onMessageThread ([&]
    {
        PresetBar bar (*processor);
        for (const auto& c : cases)
        {
            bar.setSize (c.width, 42);
            EXPECT_EQ (bar.getPrevButton().getBounds(), c.prev) << c.width;
            EXPECT_EQ (bar.getSaveButton().getBounds(), c.save) << c.width;
            EXPECT_EQ (bar.getNextButton().getBounds(), c.next) << c.width;
            EXPECT_EQ (bar.getNameBox(), c.name) << c.width;
        }
    });
}

TEST_F (PresetBarTest, KindLabelNameAndTheEditedMark)
{
    test::onMessageThread ([this]
    {
        PresetBar bar (*processor);
        bar.setSize (394, 42);
        EXPECT_EQ (bar.kindText(), "FACTORY 01/26");
        EXPECT_EQ (bar.nameText(), "Init");

        // Indices count from 0 and the label from 1, so preset 2 reads 03. The 26 is the number of
        // factory presets and changes with the list.
        processor->applyFactoryPreset (2);
        EXPECT_EQ (bar.kindText(), "FACTORY 03/26");
        EXPECT_EQ (bar.nameText(), "Chipmunk Rise");
        processor->applyFactoryPreset (6);
        EXPECT_EQ (bar.kindText(), "FACTORY 07/26");

        moveAKnob();
        EXPECT_EQ (bar.nameText(), juce::String (getFactoryPresets()[6].name) + " *");
        addUserPreset ("Lead");
        // Loaded explicitly, since addUserPreset() goes back to Init after saving. The file holds
        // the edited sound, so it shows without the mark.
        ASSERT_TRUE (processor->loadUserPreset (getUserPresetFolder().getChildFile ("Lead.vexotune")));
        EXPECT_EQ (bar.kindText(), "USER");
        EXPECT_EQ (bar.nameText(), "Lead");
    });
}

TEST_F (PresetBarTest, TheEditedMarkIsDrawnAfterTheName)
{
    test::onMessageThread ([this]
    {
        // A fixed theme, because the brightness threshold below depends on the colours in use.
        applyTheme (0);
        // Declared before the bar so that it is destroyed after it; the bar still lets go of it at
        // the end.
        VexoLookAndFeel look;
        PresetBar bar (*processor);
        bar.setLookAndFeel (&look);
        bar.setSize (394, 42);

        // Bright pixels just right of the name, where " *" goes.
        const auto markPixels = [&]
        {
            bar.tick (1.0f); // no flash left
            const auto box = bar.getNameBox().toFloat();
            // The name's end is measured, not looked up: 12 px of inset plus the text width. The
            // font has to match the one the bar draws with, or the counted strip misses the mark.
            const float nameEnd = box.getX() + 12.0f
                                + juce::GlyphArrangement::getStringWidth (uiFont (17.0f, juce::Font::bold, 0.06f), processor->getPresetName());
            const auto image = bar.createComponentSnapshot (bar.getLocalBounds());
            int count = 0;
            for (int y = (int) box.getY() + 12; y < (int) box.getBottom(); ++y)
                for (int x = (int) nameEnd + 3; x < (int) nameEnd + 24; ++x)
                    count += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
            return count;
        };

        const int clean = markPixels();
        EXPECT_LE (clean, 6); // at most the last letter's overhang
        moveAKnob();
        // Compared with the unedited count, because the last letter may reach a few pixels into
        // the strip.
        EXPECT_GT (markPixels(), clean + 10);
        processor->applyFactoryPreset (1); // loading any preset removes it
        EXPECT_LE (markPixels(), 6);
        bar.setLookAndFeel (nullptr);
    });
}

TEST_F (PresetBarTest, ArrowsWrapAcrossFactoryAndUserPresets)
{
    test::onMessageThread ([this]
    {
        PresetBar bar (*processor);
        bar.setSize (394, 42);
        bar.setVisible (true);
        // The point only has to lie inside the button, which is 34 by 42 here.
        const auto prev = [&] { test::click (bar.getPrevButton(), { 10.0f, 10.0f }); };
        const auto next = [&] { test::click (bar.getNextButton(), { 10.0f, 10.0f }); };

        prev(); // no user files: Init -> the last factory preset and back
        EXPECT_EQ (processor->getPresetName(), "Half-Strength Arp");
        next();
        EXPECT_EQ (processor->getPresetName(), "Init");

        addUserPreset ("Beta");
        addUserPreset ("alpha");
        // addUserPreset() left Init current, so the step from the factory list into the user list
        // starts from its last entry again.
        processor->applyFactoryPreset (factoryCount() - 1);
        next();
        // User presets sort without regard to case: alpha comes before Beta, though a plain
        // character comparison would put the capital B first.
        EXPECT_EQ (processor->getPresetName(), "alpha");
        EXPECT_TRUE (processor->isUserPreset());
        next();
        EXPECT_EQ (processor->getPresetName(), "Beta");
        next();
        EXPECT_EQ (processor->getPresetName(), "Init");
        prev();
        EXPECT_EQ (processor->getPresetName(), "Beta");
        // Two steps back: from Beta to alpha, then across the border to the last factory preset.
        prev();
        prev();
        EXPECT_EQ (processor->getPresetName(), "Half-Strength Arp");

        // The current user file disappears: the next step starts again at Init.
        ASSERT_TRUE (processor->loadUserPreset (getUserPresetFolder().getChildFile ("alpha.vexotune")));
        ASSERT_TRUE (getUserPresetFolder().getChildFile ("alpha.vexotune").deleteFile());
        prev();
        // A current preset that is no longer in the list has no neighbours, so even a step back
        // lands on Init and not on the last entry.
        EXPECT_EQ (processor->getPresetName(), "Init");
        EXPECT_FALSE (processor->isUserPreset());
    });
}

TEST_F (PresetBarTest, MenuListsFactoryAndUserPresetsAndTheTwoCommands)
{
    struct Item { int id; juce::String text; bool ticked, header, separator; };
    // Flattens the menu into plain items, headers and separators included, so that the positions
    // checked below are the rows of the menu.
    const auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        juce::PopupMenu::MenuItemIterator it (menu);
        while (it.next())
            items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isTicked, it.getItem().isSectionHeader,
                               it.getItem().isSeparator });
        return items;
    };

    test::onMessageThread ([&]
    {
        const int factory = factoryCount();
        processor->applyFactoryPreset (4);
        auto entries = buildPresetEntries();
        auto items = itemsOf (PresetBar::buildMenu (entries, processor->currentEntryIndex (entries)));
        // One header, the factory presets, a separator and two commands: 29 rows for 26 presets.
        ASSERT_EQ ((int) items.size(), 1 + factory + 3);
        EXPECT_TRUE (items[0].header);
        EXPECT_EQ (items[0].text, "FACTORY");
        EXPECT_EQ (items[1].id, 1);
        EXPECT_EQ (items[1].text, "01   Init");
        // The header takes row 0, so preset index 4 is on row 5.
        EXPECT_TRUE (items[5].ticked);
        EXPECT_EQ (items[(size_t) factory].text, "26   Half-Strength Arp");
        EXPECT_TRUE (items[(size_t) factory + 1].separator);
        EXPECT_EQ (items[(size_t) factory + 2].id, PresetBar::saveAsItem);
        EXPECT_EQ (items[(size_t) factory + 2].text, "Save preset as...");
        EXPECT_EQ (items[(size_t) factory + 3].id, PresetBar::openFolderItem);
        EXPECT_EQ (items[(size_t) factory + 3].text, "Open user preset folder");
        int ticks = 0;
        for (const auto& item : items)
            ticks += item.ticked ? 1 : 0;
        EXPECT_EQ (ticks, 1);

        addUserPreset ("Lead");
        addUserPreset ("Pad");
        ASSERT_TRUE (processor->loadUserPreset (getUserPresetFolder().getChildFile ("Pad.vexotune")));
        // The list is a snapshot: it has to be built again before the new files can appear in the
        // menu.
        entries = buildPresetEntries();
        items = itemsOf (PresetBar::buildMenu (entries, processor->currentEntryIndex (entries)));
        // The extra 3 rows are the USER header and the two presets saved above.
        ASSERT_EQ ((int) items.size(), 1 + factory + 3 + 3);
        const size_t user = (size_t) factory + 1;
        EXPECT_TRUE (items[user].header);
        EXPECT_EQ (items[user].text, "USER");
        // IDs number the presets alone and skip the header: with 26 factory presets the USER
        // header is on row 27, and the first user preset, on row 28, has ID 27.
        EXPECT_EQ (items[user + 1].id, factory + 1);
        EXPECT_EQ (items[user + 1].text, "Lead");
        EXPECT_EQ (items[user + 2].id, factory + 2);
        EXPECT_TRUE (items[user + 2].ticked);
        EXPECT_FALSE (items[5].ticked);

        // Answers: a preset, the save command, a dismissal.
        PresetBar bar (*processor);
        int saves = 0;
        bar.onSave = [&saves] { ++saves; };
        bar.handleMenuResult (factory + 1, entries);
        EXPECT_EQ (processor->getPresetName(), "Lead");
        // An ID is the entry's index plus one, so 3 loads index 2. That leaves 0 free for JUCE's
        // answer when a menu is dismissed.
        bar.handleMenuResult (3, entries);
        EXPECT_EQ (processor->getPresetName(), "Chipmunk Rise");
        // The save command only calls onSave; the bar itself loads and writes nothing.
        bar.handleMenuResult (PresetBar::saveAsItem, entries);
        EXPECT_EQ (saves, 1);
        bar.handleMenuResult (0, entries);
        EXPECT_EQ (processor->getPresetName(), "Chipmunk Rise");
    });
}

TEST_F (PresetBarTest, APressOnTheNameBoxOpensTheMenuInTheEditorsLook)
{
    VexoLookAndFeel look;
    // Held outside the message thread calls because the bar has to live on between them, until the
    // dismissed menu has closed.
    std::unique_ptr<PresetBar> bar;
    test::onMessageThread ([&]
    {
        bar = std::make_unique<PresetBar> (*processor);
        bar->setLookAndFeel (&look);
        bar->setSize (394, 42);
        bar->mouseDown (test::mouseAt (*bar, { 20.0f, 20.0f })); // on the prev arrow's place: no menu
        EXPECT_EQ (test::findOpenMenu(), nullptr);

        bar->mouseDown (test::mouseAt (*bar, { 200.0f, 20.0f }));
        auto* menu = test::findOpenMenu();
        // A failed ASSERT leaves only this lambda, so the clean-up in the last call still runs.
        ASSERT_NE (menu, nullptr);
        // The menu takes the look of the bar that opened it, not JUCE's default one.
        EXPECT_EQ (&menu->getLookAndFeel(), &look);
        EXPECT_GE (menu->getWidth(), 394); // at least as wide as the bar
        juce::PopupMenu::dismissAllActiveMenus();
    });
    // The menu closes through messages, so the queue has to run before the checks below can find
    // it gone.
    test::letMessagesRun (50);
    test::onMessageThread ([&]
    {
        EXPECT_EQ (test::findOpenMenu(), nullptr);
        EXPECT_EQ (processor->getPresetName(), "Init"); // dismissed: nothing loaded
        bar->setLookAndFeel (nullptr);
        bar.reset();
    });
}

TEST_F (PresetBarTest, ABarTooNarrowForANameBoxDrawsNoOutlineInItsPlace)
{
    test::onMessageThread ([this]
    {
        applyTheme (0);
        PresetBar bar (*processor);
        bar.setSize (144, 42);
        const auto image = bar.createComponentSnapshot (bar.getLocalBounds());
        // At width 144 the name box is empty and stands at x = 40, between prev's end at 34 and
        // next's start at 46. An outline drawn around the empty box would leave a line in this
        // gap, which has to stay fully transparent.
        for (int x = 35; x < 45; ++x)
            for (int y = 0; y < 42; y += 3)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    });
}

TEST_F (PresetBarTest, NameBoxFlashesOnOpeningAndOnEveryPresetChange)
{
    test::onMessageThread ([this]
    {
        PresetBar bar (*processor);
        bar.setSize (394, 42);
        // The flash starts at 1 and loses 2 per second: 0.1 s leaves 0.8, another 0.25 s leaves
        // 0.3, and the next tick stops at 0 instead of going below it.
        bar.tick (0.1f); // a new editor flashes once
        EXPECT_FLOAT_EQ (bar.getFlash(), 0.8f);
        bar.tick (0.25f);
        EXPECT_NEAR (bar.getFlash(), 0.3f, 1.0e-6f);
        bar.tick (0.25f);
        EXPECT_FLOAT_EQ (bar.getFlash(), 0.0f);
        bar.tick (0.25f);
        EXPECT_FLOAT_EQ (bar.getFlash(), 0.0f);

        processor->applyFactoryPreset (3);
        bar.tick (0.1f);
        EXPECT_FLOAT_EQ (bar.getFlash(), 0.8f);
        moveAKnob(); // an edit is no new preset
        // 0.4 s takes the remaining 0.8 down to 0. Had the edit started a new flash, 0.2 would be
        // left.
        bar.tick (0.4f);
        EXPECT_FLOAT_EQ (bar.getFlash(), 0.0f);
    });
}

TEST_F (PresetBarTest, TooltipDescribesTheFactoryPreset)
{
    test::onMessageThread ([this]
    {
        PresetBar bar (*processor);
        processor->applyFactoryPreset (2);
        EXPECT_EQ (bar.getTooltip(), "Ramps up an octave every bar of 16ths.  (click for the preset list)");
        addUserPreset ("Lead");
        ASSERT_TRUE (processor->loadUserPreset (getUserPresetFolder().getChildFile ("Lead.vexotune")));
        // A user preset has no description, so only the hint about the click remains.
        EXPECT_EQ (bar.getTooltip(), "Click for the preset list");
    });
}

//==============================================================================
class SaveOverlayTest : public PresetBarTest
{
protected:
    void SetUp() override
    {
        // The base class creates the processor that the overlay is given, so it goes first;
        // TearDown runs the other way round.
        PresetBarTest::SetUp();
        test::onMessageThread ([this]
        {
            overlay = std::make_unique<SaveOverlay> (*processor);
            overlay->setBounds (0, 0, 1120, 700);
            // Starts hidden, so a visible overlay proves that open() showed it.
            overlay->setVisible (false);
        });
    }

    void TearDown() override
    {
        test::onMessageThread ([this] { overlay.reset(); });
        PresetBarTest::TearDown();
    }

    // The text field answers Return and Escape through the message queue: press, then let it run.
    void pressKey (int keyCode)
    {
        test::onMessageThread ([this, keyCode] { overlay->getNameField().keyPressed (juce::KeyPress (keyCode)); });
        // An empty call waits its turn behind the message the key press posted; once it returns,
        // the field has answered. So pressKey() belongs on the test's own thread, not inside a
        // message thread call.
        test::onMessageThread ([] {});
    }

    std::unique_ptr<SaveOverlay> overlay;
};

TEST_F (SaveOverlayTest, OpensWithTheNameSelectedAndMineForAFactoryPreset)
{
    test::onMessageThread ([this]
    {
        processor->applyFactoryPreset (10);
        ASSERT_EQ (processor->getPresetName(), "Siren");
        overlay->open();
        EXPECT_TRUE (overlay->isVisible());
        EXPECT_EQ (overlay->getNameField().getText(), "Siren (mine)");
        // The whole proposed name is selected, so typing replaces it: Siren (mine) has 12
        // characters.
        EXPECT_EQ (overlay->getNameField().getHighlightedRegion(), juce::Range<int> (0, 12));
    });

    pressKey (juce::KeyPress::returnKey);
    test::onMessageThread ([this]
    {
        EXPECT_FALSE (overlay->isVisible());
        EXPECT_TRUE (getUserPresetFolder().getChildFile ("Siren (mine).vexotune").existsAsFile());

        addUserPreset ("Lead");
        ASSERT_TRUE (processor->loadUserPreset (getUserPresetFolder().getChildFile ("Lead.vexotune")));
        overlay->open();
        // A user preset is offered under its own name, without the suffix a factory preset gets.
        EXPECT_EQ (overlay->getNameField().getText(), "Lead");
        EXPECT_EQ (overlay->getNameField().getHighlightedRegion(), juce::Range<int> (0, 4));
    });
}

TEST_F (SaveOverlayTest, NamesWithNothingLegalSaveNothingAndKeepItOpen)
{
    test::onMessageThread ([this] { overlay->open(); });
    // Each text is empty once the illegal characters and the outer spaces are gone, and both ways
    // of saving, Return and the button, have to refuse it without a message.
    for (const auto* typed : { "", "    ", "///", "<>:|?*", " ~ " })
    {
        // The false tells JUCE to send no text change message.
        test::onMessageThread ([this, typed] { overlay->getNameField().setText (typed, false); });
        pressKey (juce::KeyPress::returnKey);
        test::onMessageThread ([this, typed]
        {
            test::click (overlay->getSaveButton(), { 10.0f, 10.0f });
            EXPECT_TRUE (overlay->isVisible()) << typed;
            EXPECT_TRUE (overlay->getStatusMessage().isEmpty()) << typed;
        });
    }

    test::onMessageThread ([this]
    {
        EXPECT_TRUE (listUserPresets().isEmpty());
        overlay->getNameField().setText ("  a/b  ", false); // made legal
        test::click (overlay->getSaveButton(), { 10.0f, 10.0f });
        EXPECT_FALSE (overlay->isVisible());
        // The slash is dropped and the outer spaces are trimmed, leaving ab as the preset's name.
        EXPECT_EQ (processor->getPresetName(), "ab");
    });
}

TEST_F (SaveOverlayTest, AFailedWriteSaysWhereAndStaysOpen)
{
    // A file where the folder should be: nothing can be written inside it.
    const auto folder = getUserPresetFolder();
    // The parent has to exist before a file can be written in the preset folder's place.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    test::onMessageThread ([this]
    {
        overlay->open();
        overlay->getNameField().setText ("Lead", false);
    });
    pressKey (juce::KeyPress::returnKey);
    test::onMessageThread ([this, folder]
    {
        EXPECT_TRUE (overlay->isVisible());
        EXPECT_EQ (overlay->getStatusMessage(), "Could not write " + folder.getChildFile ("Lead.vexotune").getFullPathName());
        // The typed name stays in the field, so the user can try again.
        EXPECT_EQ (overlay->getNameField().getText(), "Lead");
    });

    // A message as long as a deep path keeps the sheet's inner margin on the right.
    test::onMessageThread ([this]
    {
        overlay->getNameField().setText ("A name long enough to fill the line to the sheet's right margin", false);
        test::click (overlay->getSaveButton(), { 10.0f, 10.0f });
        const auto box = overlay->getBox();
        const auto image = overlay->createComponentSnapshot (overlay->getLocalBounds(), true, 1.0f);
        const auto messageRow = box.withTrimmedTop (40).withHeight (16);
        // The most common colour in the row is taken as the background; pixels that differ from it
        // count as text.
        const auto panel = test::commonColour (image, messageRow);
        // Measured from the box's left edge: the left margin plus the width the text may take.
        const int textEnd = SaveOverlay::margin + SaveOverlay::innerWidth;
        // The last 40 px of the text width must hold ink. Without this, a message that was too
        // short would pass the margin check below while proving nothing.
        EXPECT_GT (test::inkPixels (image, messageRow.withWidth (textEnd).withTrimmedLeft (textEnd - 40), panel), 20);
        // Beyond the text width the row has to be empty; the last three pixels at the box's edge
        // are left out.
        EXPECT_EQ (test::inkPixels (image, messageRow.withTrimmedLeft (textEnd + 1).withTrimmedRight (3), panel), 0);
        overlay->getNameField().setText ("Lead", false);
    });

    pressKey (juce::KeyPress::escapeKey);
    test::onMessageThread ([this, folder]
    {
        EXPECT_FALSE (overlay->isVisible());
        EXPECT_TRUE (overlay->getStatusMessage().isNotEmpty()); // kept until the next attempt

        // With the blocking file gone the next save succeeds: it creates the folder itself, and it
        // clears the old message.
        ASSERT_TRUE (folder.deleteFile());
        overlay->open();
        test::click (overlay->getSaveButton(), { 10.0f, 10.0f });
        EXPECT_FALSE (overlay->isVisible());
        EXPECT_TRUE (overlay->getStatusMessage().isEmpty());
    });
}

// fitMessageLine() is static and needs neither processor nor overlay, so this runs without the
// fixture.
TEST (SaveOverlayMessage, ALongPathShrinksThenKeepsItsEndWhereTheFileNameIs)
{
    const auto font = uiFont (11.0f, juce::Font::plain, 0.0f);
    const juce::String shortMessage = "Could not write /home/me/Documents/Vexotune/Presets/Lead.vexotune";
    // Twelve folder names of 22 characters each make 264 before the file name, too long for 416 px
    // even in the smallest font.
    const auto longMessage = "Could not write /" + juce::String::repeatedString ("very-long-folder-name/", 12) + "Lead.vexotune";

    const auto [shortLine, shortFont] = SaveOverlay::fitMessageLine (shortMessage, font, 416.0f);
    // A line that fits after shrinking keeps its full text; only the font may change.
    EXPECT_EQ (shortLine, shortMessage);
    EXPECT_LE (juce::GlyphArrangement::getStringWidth (shortFont, shortLine), 416.5f);

    const auto [longLine, longFont] = SaveOverlay::fitMessageLine (longMessage, font, 416.0f);
    // Shrinking stops at a height of 8. After that the start of the path is cut away and replaced
    // by a single ellipsis character.
    EXPECT_FLOAT_EQ (longFont.getHeight(), 8.0f);
    EXPECT_TRUE (longLine.endsWith ("very-long-folder-name/Lead.vexotune")) << longLine;
    EXPECT_TRUE (longLine.startsWithChar ((juce::juce_wchar) 0x2026));
    EXPECT_LE (juce::GlyphArrangement::getStringWidth (longFont, longLine), 416.0f);
}

TEST_F (SaveOverlayTest, EscapeCancelAndAClickOutsideTheBoxCloseItWithoutSaving)
{
    juce::Rectangle<int> box;
    test::onMessageThread ([this, &box] { box = overlay->getBox(); });
    // Centred in the 1120 by 700 overlay: (1120 - 440) / 2 = 340 and (700 - 190) / 2 = 255.
    EXPECT_EQ (box, juce::Rectangle<int> (340, 255, 440, 190));

    // Wraps work so that calling it later runs it on the message thread. The escape case goes
    // without, as pressKey() makes its own calls there and needs the queue to run in between.
    const auto onUi = [] (std::function<void()> work) { return [work] { test::onMessageThread (work); }; };
    struct Way { const char* name; std::function<void()> act; bool closes; };
    // The inside press lands 70 px below the box's centre at y = 350, so at 420, still above the
    // bottom edge at 445. It is the one way that has to leave the overlay open.
    const Way ways[] = {
        { "escape", [this] { pressKey (juce::KeyPress::escapeKey); }, true },
        { "cancel", onUi ([this] { test::click (overlay->getCancelButton(), { 10.0f, 10.0f }); }), true },
        { "outside", onUi ([this] { overlay->mouseDown (test::mouseAt (*overlay, { 100.0f, 100.0f })); }), true },
        { "inside", onUi ([this, box] { overlay->mouseDown (test::mouseAt (*overlay, box.toFloat().getCentre().translated (0.0f, 70.0f))); }), false },
    };
    for (const auto& way : ways)
    {
        // Opened anew for every way, because the one before may have closed it.
        test::onMessageThread ([this] { overlay->open(); });
        way.act();
        test::onMessageThread ([this, &way] { EXPECT_EQ (overlay->isVisible(), ! way.closes) << way.name; });
    }
    EXPECT_TRUE (listUserPresets().isEmpty());
}
} // namespace
