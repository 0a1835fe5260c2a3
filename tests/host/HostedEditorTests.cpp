// The editor of the built VST3 as a DAW shows it: opened while audio runs, resized by the host,
// re-themed from its own menu with the pointer (xdotool), closed; several times over.

#include "tests/host/HostAudioThread.h"
#include "tests/support/MessageThread.h"
#include "tests/support/ScreenGrab.h"
#include "tests/support/XdoTool.h"
#include "tools/host/PluginChunk.h"
#include "tools/host/PluginLoader.h"

#include <gtest/gtest.h>

namespace
{
const juce::File bundle { VEXOTUNE_TEST_VST3 };

// The plug-in's shared settings in the test's home folder (a fresh one for each run of the binary).
juce::File sharedSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Vexotune/Vexotune.settings");
}

// The theme the plug-in saved there ("" before any).
juce::String savedTheme()
{
    const auto xml = juce::XmlDocument::parse (sharedSettingsFile());
    if (xml == nullptr)
        return {};
    for (auto* value : xml->getChildIterator())
        if (value->getStringAttribute ("name") == "theme")
            return value->getStringAttribute ("val");
    return {};
}

TEST (HostedEditor, OpensResizesChangesThemeAndClosesWhileAudioRuns)
{
    juce::String error;
    auto plugin = test::loadPrepared (bundle, error);
    ASSERT_NE (plugin, nullptr) << error;
    test::HostAudioThread audio (*plugin);

    const int widths[] = { 1600, 1120, 960, 1400 }; // heights of whole pixels at 1120 × 700
    for (int round = 0; round < 4; ++round)
    {
        const int width = widths[round];
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        test::onMessageThread ([&]
        {
            editor.reset (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
        });
        ASSERT_NE (editor, nullptr);
        test::letMessagesRun (300);

        // The host resizes the window; the plug-in takes the new size and keeps its width.
        test::onMessageThread ([&] { editor->setSize (width, width * 700 / 1120); });
        int storedWidth = 0;
        for (int waited = 0; waited < 10000 && storedWidth != width; waited += 100)
        {
            test::letMessagesRun (100);
            const auto state = vexotune::host::chunkXml (vexotune::host::readPluginChunk (*plugin));
            storedWidth = state != nullptr ? state->getIntAttribute ("uiWidth") : 0;
        }
        EXPECT_EQ (storedWidth, width);

        // A click on the theme button opens the theme menu; a click on one of its items picks
        // another theme.
        juce::Point<int> origin;
        test::onMessageThread ([&] { origin = editor->getScreenPosition(); });
        const float scale = (float) width / 1120.0f;
        // On a busy machine a click can come before the resized window takes pointer events:
        // click again while no menu shows.
        juce::Rectangle<int> menu;
        for (int attempt = 0; attempt < 3 && menu.isEmpty(); ++attempt)
        {
            ASSERT_TRUE (test::xdotool (test::clickAt (origin + juce::Point<float> (1043.0f * scale, 667.0f * scale).toInt())));
            menu = test::findWindow ("^menu$", 10);
        }
        ASSERT_FALSE (menu.isEmpty()) << "the theme menu did not open at width " << width;
        const auto before = savedTheme();
        // Two themes in turn: one two thirds down the menu, one in the middle (below the themes
        // come "Reduced motion" and, on Windows, "Software drawing").
        const int y = round % 2 == 0 ? menu.getY() + menu.getHeight() * 2 / 3 : menu.getCentreY();
        for (int attempt = 0; attempt < 3 && savedTheme() == before; ++attempt)
        {
            if (attempt > 0 && test::findWindow ("^menu$", 1).isEmpty())
                break; // the menu took the click but chose nothing new: fail below
            ASSERT_TRUE (test::xdotool (test::clickAt ({ menu.getCentreX(), y })));
            for (int waited = 0; waited < 10000 && savedTheme() == before; waited += 100)
                juce::Thread::sleep (100);
        }
        EXPECT_NE (savedTheme(), before) << "no new theme at width " << width;
        test::letMessagesRun (200);

        test::onMessageThread ([&] { editor.reset(); });
    }

    audio.stop();
    EXPECT_GT (audio.blockCount(), 50);

    // Closing a window leaves messages of the plug-in's own JUCE pending for a moment. JUCE's Linux
    // event loop collects the ready descriptors' callbacks before it calls any of them, and its
    // VST3 host run loop registers the plug-in's descriptors with callbacks that hold a raw pointer
    // to itself. Deleting the last instance frees that run loop, so when the plug-in's descriptor
    // was ready in the same round as the message that deletes it, its callback runs on freed
    // memory (a crash about once in 80 runs here). A host-side fault: delete the instance once the
    // plug-in's messages have drained, as a DAW does some time after closing the window.
    test::letMessagesRun (300);
    test::onMessageThread ([&] { plugin.reset(); });
}
} // namespace
