/*
 * Checks that applying a theme swaps the shared palette, that colours derived from it follow, and
 * that the chosen theme is saved by name and found again by a new process. The current theme and
 * palette are global to the process, so tests that change them go back to theme 0. Loading is
 * tested in a child process, which gets the expected name through an environment variable.
 */
#include "editor/Palette.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
const char* const expectedThemeEnv = "VEXOTUNE_EXPECT_THEME";

TEST (Themes, ApplyClampsAndCountsEveryCall)
{
    test::onMessageThread ([]
    {
        // Counted from here because other tests in the process also apply themes. Out-of-range
        // indices are clamped, -1 to 0 and 9 to 5.
        const int before = themeGeneration.load();
        applyTheme (-1);
        EXPECT_EQ (currentTheme, 0);
        EXPECT_EQ (palette::accent, juce::Colour (0xFF00F0FF));
        applyTheme (9);
        EXPECT_EQ (currentTheme, 5);
        EXPECT_EQ (juce::String (getThemes()[(size_t) currentTheme].name), "Rose");
        EXPECT_EQ (palette::background, juce::Colour (0xFF0A0508));
        EXPECT_EQ (palette::pitchStops[4], juce::Colour (0xFFFFE9F2));
        applyTheme (5); // the same theme again still counts
        EXPECT_EQ (themeGeneration.load(), before + 3);
        applyTheme (0);
    });
}

TEST (Themes, PitchColourBlendsTheStops)
{
    test::onMessageThread ([]
    {
        applyTheme (0);
        EXPECT_EQ (pitchColour (-30.0f), palette::pitchStops[0]);
        EXPECT_EQ (pitchColour (0.0f), palette::pitchStops[2]);
        EXPECT_EQ (pitchColour (24.0f), palette::pitchStops[4]);
        // The stops lie 12 semitones apart around 0, so +6 is halfway from stop 2 to stop 3;
        // pitches outside are held at the end stops.
        EXPECT_EQ (pitchColour (6.0f), palette::pitchStops[2].interpolatedWith (palette::pitchStops[3], 0.5f));
    });
}

TEST (Themes, AccentFollowsThePaletteEntry)
{
    test::onMessageThread ([]
    {
        applyTheme (0);
        juce::Component plain, pointed;
        // Stores the address of the palette entry, not its colour, so the entry must outlive the
        // component's use of it.
        setAccent (pointed, &palette::accent4);
        EXPECT_EQ (getAccent (plain, palette::accent), palette::accent);
        EXPECT_EQ (getAccent (pointed, palette::accent), juce::Colour (0xFFFFB020));
        applyTheme (2); // Amber CRT: followed without touching the component
        EXPECT_EQ (getAccent (pointed, palette::accent), juce::Colour (0xFFFFA000));
        applyTheme (0);
    });
}

int runChild (const juce::String& filter, const juce::File& home, const juce::String& expectedTheme)
{
    return test::runInChildProcess (filter, home, expectedThemeEnv, expectedTheme);
}

TEST (ThemeSettings, TheChoiceIsSavedAndANewProcessOpensWithIt)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    test::onMessageThread ([] { selectTheme (2); });

    const auto file = getSharedSettings().getFile();
    EXPECT_EQ (file, home.getChildFile ("Vexotune/Vexotune.settings"));
    // A second object reads the file from disk, so a choice held only in memory would fail here.
    juce::PropertiesFile reread (sharedSettingsOptions());
    EXPECT_EQ (reread.getValue ("theme"), "Amber CRT");

    // The child has to run before theme 0 is selected again, which would replace the saved name.
    EXPECT_EQ (runChild ("ThemeSettingsChild.*", home, "Amber CRT"), 0);
    test::onMessageThread ([] { selectTheme (0); });
}

TEST (ThemeSettings, NamesThatMatchNoThemeExactlyChangeNothing)
{
    // One name differs in case, the other is unknown; both must leave theme 0, Neon.
    for (const auto* stored : { "amber crt", "Plaid" })
    {
        const auto home = test::homeWithSavedTheme (stored);
        ASSERT_NE (home, juce::File());
        EXPECT_EQ (runChild ("ThemeSettingsChild.*", home, "Neon"), 0) << stored;
        home.deleteRecursively();
    }
}

// Runs only as the child process of the tests above.
TEST (ThemeSettingsChild, LoadsTheSavedTheme)
{
    const char* expected = std::getenv (expectedThemeEnv);
    if (expected == nullptr)
        GTEST_SKIP() << "runs as a child process of the ThemeSettings tests";

    test::onMessageThread ([&]
    {
        loadThemeFromSettings();
        EXPECT_EQ (juce::String (getThemes()[(size_t) currentTheme].name), expected);
    });
}
} // namespace
