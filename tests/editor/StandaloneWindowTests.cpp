// A person at the Standalone app: the real app under the suite's X server, driven with xdotool
// (pointer and clicks), checked on screenshots of its window and on the state it saves on closing.

#include "editor/VexotuneEditor.h"
#include "engine/ParameterIDs.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/MessageThread.h"
#include "tests/support/ScreenGrab.h"
#include "tests/support/Snapshots.h"
#include "tests/support/XdoTool.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
namespace id = ParameterIDs;

class StandaloneWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = juce::File::createTempFile ("vexotune-standalone-home");
        ASSERT_TRUE (home.createDirectory());
        // A fresh home: default window size, no saved state, the first factory preset.
        ASSERT_TRUE (app.start ({ "env", "HOME=" + home.getFullPathName(), VEXOTUNE_STANDALONE_APP }, 0));

        // The app may take a while to start on a busy machine, and its window shows before it
        // has its final size.
        for (int waited = 0; waited < 60000 && frame.getWidth() <= VexotuneEditor::canvasWidth; waited += 250)
        {
            frame = test::findWindow ("^Vexotune$", 60);
            juce::Thread::sleep (250);
        }
        ASSERT_GT (frame.getWidth(), VexotuneEditor::canvasWidth) << "the Standalone window never appeared";

        // JUCE's own window frame: an even border round the title bar and the content, whose
        // bottom is the editor at its default size.
        const int border = (frame.getWidth() - VexotuneEditor::canvasWidth) / 2;
        editor = { frame.getX() + border, frame.getBottom() - border - VexotuneEditor::canvasHeight,
                   VexotuneEditor::canvasWidth, VexotuneEditor::canvasHeight };
        titleBarCloseButton = { frame.getRight() - border - 16, frame.getY() + border + 12 };
    }

    void TearDown() override
    {
        if (app.isRunning())
            app.kill();
        home.deleteRecursively();
    }

    juce::Image shot() { return test::grabScreen (editor); }

    // Waits (up to 20 s: the app repaints on its own frame clock) until `area` of the editor
    // differs from `before` in more than `pixels` pixels, and returns the screenshot.
    juce::Image waitForChange (const juce::Image& before, juce::Rectangle<int> area, int pixels)
    {
        juce::Image now;
        for (int waited = 0; waited < 20000; waited += 100)
        {
            now = shot();
            if (test::differingPixels (now.getClippedImage (area), before.getClippedImage (area)) > pixels)
                return now;
            juce::Thread::sleep (100);
        }
        ADD_FAILURE() << "no change in " << area.toString() << " of the editor";
        return now;
    }

    // Canvas point to screen, as xdotool arguments.
    juce::StringArray at (int x, int y) const
    {
        return { juce::String (editor.getX() + x), juce::String (editor.getY() + y) };
    }

    juce::StringArray clickAt (int x, int y) const { return test::clickAt (editor.getPosition() + juce::Point<int> (x, y)); }

    // Every thread's stack in the app (its pid from its window), for a failure message.
    juce::String stacksOfTheApp() const
    {
        const auto window = juce::StringArray::fromLines (test::runCommand ({ "xdotool", "search", "--name", "^Vexotune$" }).trim())[0];
        const auto pid = test::runCommand ({ "xdotool", "getwindowpid", window }).trim();
        if (pid.isEmpty())
            return "(no pid)";
        return test::runCommand ({ "gdb", "-p", pid, "-batch", "-ex", "thread apply all bt 20" });
    }

    juce::File home;
    juce::ChildProcess app;
    juce::Rectangle<int> frame, editor;
    juce::Point<int> titleBarCloseButton;
};

TEST_F (StandaloneWindowTest, APersonPlaysItWithThePointerAndTheStateIsSavedOnClosing)
{
    const juce::Rectangle<int> presetBar { 348, 12, 394, 42 }, stepEditor { 14, 438, 1092, 134 },
                               wheel { 14, 70, 360, 360 }, knobs { 160, 584, 820, 104 };

    auto before = waitForChange (juce::Image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true),
                                 { 0, 0, 1120, 700 }, 100000);
    juce::Thread::sleep (1000); // the first frames settle
    before = shot();
    test::writePng (before, "standalone-1-start");

    // Without an audio device (as on a build machine) the window says so instead of staying mute.
    const bool noAudioDevice = ! juce::File ("/dev/snd").isDirectory();
    if (noAudioDevice)
    {
        // Its text is the only bright thing over the silent scope.
        int brightPixels = 0;
        for (int y = 204; y < 280; ++y)
            for (int x = 766; x < 1086; ++x)
                brightPixels += before.getPixelAt (x, y).getPerceivedBrightness() > 0.8f ? 1 : 0;
        EXPECT_GT (brightPixels, 150);
    }

    // The next preset: the name box changes.
    ASSERT_TRUE (test::xdotool (clickAt (348 + 394 - 58 - 6 - 17, 33)));
    auto after = waitForChange (before, presetBar, 200);
    test::writePng (after, "standalone-2-next-preset");

    // The STEPS die: the bars of the step editor move.
    before = after;
    ASSERT_TRUE (test::xdotool (clickAt (798, 33)));
    after = waitForChange (before, stepEditor, 500);
    test::writePng (after, "standalone-3-steps-die");

    // A clockwise twist of the rotor, from 12 o'clock to about 2 o'clock.
    before = after;
    juce::StringArray drag { "mousemove" };
    drag.addArray (at (194, 207));
    drag.addArray ({ "sleep", "0.2", "mousedown", "1" });
    for (int degrees = 5; degrees <= 60; degrees += 5)
    {
        const double angle = juce::degreesToRadians ((double) degrees);
        drag.add ("mousemove");
        drag.addArray (at (194 + juce::roundToInt (60.0 * std::sin (angle)), 267 - juce::roundToInt (60.0 * std::cos (angle))));
        drag.addArray ({ "sleep", "0.05" });
    }
    drag.addArray ({ "mouseup", "1" });
    ASSERT_TRUE (test::xdotool (drag));
    after = waitForChange (before, wheel, 500);
    test::writePng (after, "standalone-4-wheel");

    // The logo opens the about sheet over everything; a click anywhere closes it again.
    before = after;
    ASSERT_TRUE (test::xdotool (clickAt (100, 32)));
    after = waitForChange (before, knobs, 2000);
    test::writePng (after, "standalone-5-about");
    EXPECT_LT (test::meanBrightness (after, knobs), test::meanBrightness (before, knobs));

    ASSERT_TRUE (test::xdotool (clickAt (560, 520)));
    const auto closed = waitForChange (after, knobs, 2000);
    test::writePng (closed, "standalone-6-about-closed");
    EXPECT_NEAR (test::meanBrightness (closed, knobs), test::meanBrightness (before, knobs), 0.02f);

    // The title bar's close button: the app saves its state and quits. An app that hangs while
    // quitting fails with its threads' stacks.
    ASSERT_TRUE (test::xdotool (test::clickAt (titleBarCloseButton)));
    if (! app.waitForProcessToFinish (15000))
    {
        test::writePng (test::grabScreen (frame), "standalone-7-still-open");
        FAIL() << "the close button did not quit the app; where it was:\n" << stacksOfTheApp();
    }

    juce::PropertiesFile::Options options;
    juce::PropertiesFile settings (home.getChildFile (".config/Vexotune.settings"), options);
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (settings.getValue ("filterState")));

    test::onMessageThread ([&]
    {
        VexotuneProcessor saved, preset;
        saved.setStateInformation (state.getData(), (int) state.getSize());
        preset.setCurrentProgram (1);

        EXPECT_EQ (saved.getPresetName(), preset.getPresetName()); // the next preset
        EXPECT_TRUE (saved.dirty.load());                          // edited since
        EXPECT_GT (test::plain (saved, id::wheel), 3.0f);          // the twist, not sprung back
        int movedSteps = 0;
        for (int step = 0; step < 8; ++step)
        {
            const auto stepID = VexotuneProcessor::stepParameterID (step);
            movedSteps += std::abs (test::plain (saved, stepID) - test::plain (preset, stepID)) > 1e-4f ? 1 : 0;
        }
        EXPECT_GT (movedSteps, 0); // the die
    });
}
} // namespace
