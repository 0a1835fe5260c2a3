// The first editor opened in a host process shows the saved theme everywhere, JUCE's own
// widgets included.

#include "editor/Palette.h"
#include "engine/VexotuneProcessor.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Serves two purposes in the child process: its presence tells the child test to run, and its
// value is the index of the theme to expect.
const char* const savedThemeEnv = "VEXOTUNE_FIRST_EDITOR_THEME";

TEST (FirstEditor, ShowsTheSavedThemeInJuceWidgetsFromTheStart)
{
    // The theme is saved by name here and expected by index in the child, so "Amber CRT" has to
    // stay at index 2 of getThemes().
    const auto home = test::homeWithSavedTheme ("Amber CRT");
    ASSERT_NE (home, juce::File());
    // The filter matches the child test but not this one, so the child does not start another. An
    // exit code of 0 means that no test failed there.
    EXPECT_EQ (test::runInChildProcess ("FirstEditorChild.*", home, savedThemeEnv, "2"), 0);
    home.deleteRecursively();
}

// Runs only as the child process of the test above: the first editor of a fresh process.
TEST (FirstEditorChild, LookAndFeelColoursMatchTheSavedTheme)
{
    const char* expected = std::getenv (savedThemeEnv);
    if (expected == nullptr)
        GTEST_SKIP() << "runs as a child process of FirstEditor";

    test::onMessageThread ([&]
    {
        VexotuneProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        const auto& theme = getThemes()[(size_t) juce::String (expected).getIntValue()];
        // No theme is applied in this test, so the index can only come from the saved setting. If
        // it is wrong, the colour checks are skipped as pointless.
        ASSERT_EQ (currentTheme, juce::String (expected).getIntValue());

        // Reads the theme's own table rather than the current palette, so a palette still holding
        // another theme's colours cannot agree with itself.
        const auto colour = [&theme] (int paletteIndex) { return juce::Colour (theme.colours[(size_t) paletteIndex]); };
        const auto& look = editor->getLookAndFeel();
        struct Expected { int id; juce::Colour colour; };
        for (const auto& e : { Expected { juce::PopupMenu::backgroundColourId, colour (1) },
                               Expected { juce::PopupMenu::headerTextColourId, colour (8) },
                               Expected { juce::TooltipWindow::backgroundColourId, colour (1) },
                               Expected { juce::TooltipWindow::textColourId, colour (12) },
                               Expected { juce::ComboBox::backgroundColourId, colour (1) },
                               Expected { juce::ComboBox::arrowColourId, colour (7) },
                               Expected { juce::TextEditor::backgroundColourId, colour (0) },
                               Expected { juce::TextEditor::focusedOutlineColourId, colour (7) },
                               Expected { juce::TextButton::buttonColourId, colour (3) } })
            EXPECT_EQ (look.findColour (e.id), e.colour) << juce::String::toHexString (e.id);
        editor.reset();
    });
}
} // namespace
