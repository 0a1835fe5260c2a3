// "Reduced motion": chosen in the theme menu, remembered in the settings file and followed by
// every window; with it on, decorative motion stops and what carries information still moves.

#include "displays/HourglassDisplay.h"
#include "displays/WaveScope.h"
#include "editor/ReducedMotion.h"
#include "editor/ThemeButton.h"
#include "engine/ParameterIDs.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace
{
namespace id = ParameterIDs;
// The parent test sets this variable to "1" for the process it starts, and the child test skips
// itself where it is missing. Both ends must use this one constant: a skipped test still ends with
// exit code 0, so a mismatch would pass with nothing checked.
const char* const childVariable = "VEXOTUNE_REDUCED_MOTION_CHILD";

// What a run of frames showed, decorative and informational.
struct Seen
{
    // Sets keep distinct values, so a size above 1 means the value changed between two seen
    // frames. Floats are compared exactly: something that stands still has to return the identical
    // number each frame.
    std::set<float> spinAngles, pulses, rotorAngles, teethAngles, playheads;
    std::set<juce::String> stepReadouts;
    std::set<juce::uint32> glassColours;
    size_t mostGrains = 0;
    bool flipped = false;
    // Peaks that start at zero, so a single frame above zero is enough to prove a flash; the eye
    // below works the other way round, as a minimum that starts fully open.
    float glassFlash = 0.0f, wheelFlash = 0.0f, stepFlash = 0.0f, logoPulse = 0.0f, outputLevel = 0.0f;
    float leastEyeOpen = 1.0f;
    int scopeFramesAdded = 0;
};

class ReducedMotionTest : public test::EditorTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the lines below use its processor and editor; TearDown
        // runs in the reverse order.
        EditorTest::SetUp();
        test::onMessageThread ([this]
        {
            // 480 samples at 48 kHz are 10 ms, which is why the four blocks per frame in play()
            // make 40 ms.
            processor->prepareToPlay (48000.0, 480);
            processor->editorOpen = true;
            // Free-running 200 ms steps of a climbing pattern: a 1.6 s cycle, long enough to flip.
            test::setPlain (*processor, id::sync, 0.0f);
            test::setPlain (*processor, id::rateMs, 200.0f);
            test::setPlain (*processor, id::steps, 8.0f);
            // The values run evenly from 0 to 1 in sevenths, so no two steps are alike and the
            // readout can show eight different texts.
            for (int i = 0; i < 8; ++i)
                test::setPlain (*processor, VexotuneProcessor::stepParameterID (i), (float) i / 7.0f);
            // Fixed seeds keep the grains and blinks the same from run to run.
            dynamic_cast<HourglassDisplay&> (editor->getContent().getHourglass()).setGrainSeed (7);
            editor->getContent().getLogo().setBlinkSeed (7);
        });
    }

    void TearDown() override
    {
        // The choice belongs to the whole process, not to this fixture. TearDown also runs after a
        // failed expectation, so later tests start with full motion again.
        test::onMessageThread ([] { chooseReducedMotion (false); });
        EditorTest::TearDown();
    }

    // Six seconds of 25 frames a second, the audio running between them, seen from the fifth frame
    // (the glass moves on every second frame: by then it has taken the mode up).
    Seen play()
    {
        Seen seen;
        auto& content = editor->getContent();
        auto& glass = dynamic_cast<HourglassDisplay&> (content.getHourglass());
        auto& scope = dynamic_cast<WaveScope&> (content.getWaveScope());
        // Both modes run in the same editor, so the scope already holds history at the second
        // call; only the difference counts.
        const int scopeFramesBefore = scope.getHistoryCount();
        for (int frame = 0; frame < 150; ++frame)
        {
            // Audio runs on the calling thread, while ticking and reading the displays happen on
            // the message thread. 150 frames of 40 ms are 6 s, or 30 steps of 200 ms: 3.75 cycles,
            // so every step comes up several times.
            test::runAudio (*processor, 4); // 40 ms
            test::onMessageThread ([&]
            {
                content.tick (0.04f);
                if (frame < 4)
                    return;
                seen.spinAngles.insert (glass.getSpinAngle());
                seen.mostGrains = std::max (seen.mostGrains, glass.getGrainCount());
                // Progress is negative while no flip is under way, so zero already counts as
                // flipping.
                seen.flipped = seen.flipped || glass.getFlipProgress() >= 0.0f;
                seen.glassFlash = juce::jmax (seen.glassFlash, glass.getStepFlash());
                seen.stepReadouts.insert (glass.stepText());
                seen.glassColours.insert (glass.bodyColour().getARGB());
                seen.outputLevel = juce::jmax (seen.outputLevel, glass.getOutputLevel());
                seen.pulses.insert (scope.getPulse());
                seen.rotorAngles.insert (content.getPitchWheel().getRotorAngle());
                seen.teethAngles.insert (content.getPitchWheel().getTeethAngle());
                seen.wheelFlash = juce::jmax (seen.wheelFlash, content.getPitchWheel().getStepFlash());
                seen.playheads.insert (content.getStepSequencer().getPlayhead());
                for (int step = 0; step < 8; ++step)
                    seen.stepFlash = juce::jmax (seen.stepFlash, content.getStepSequencer().getStepFlash (step));
                seen.logoPulse = juce::jmax (seen.logoPulse, content.getLogo().getStepPulse());
                seen.leastEyeOpen = juce::jmin (seen.leastEyeOpen, content.getLogo().getEyeOpen());
            });
        }
        seen.scopeFramesAdded = scope.getHistoryCount() - scopeFramesBefore;
        return seen;
    }
};

TEST_F (ReducedMotionTest, DecorationStandsStillWhileWhatInformsMoves)
{
    // Full motion comes first and proves that each probe can see movement; without it, the reduced
    // run would also pass for a display that never moves. The second run then switches an editor
    // that is already in motion.
    for (const bool reduced : { false, true })
    {
        test::onMessageThread ([reduced] { chooseReducedMotion (reduced); });
        const auto seen = play();
        const auto mode = reduced ? "reduced motion" : "full motion";

        // Decoration: in full motion all of it moves, with reduced motion none of it.
        EXPECT_EQ (seen.spinAngles.size() > 1, ! reduced) << mode << ": the glass spins";
        EXPECT_EQ (seen.mostGrains > 0, ! reduced) << mode << ": grains fall";
        EXPECT_EQ (seen.flipped, ! reduced) << mode << ": the glass flips over";
        EXPECT_EQ (seen.glassFlash > 0.0f, ! reduced) << mode << ": the glass flashes";
        EXPECT_EQ (seen.wheelFlash > 0.0f, ! reduced) << mode << ": the wheel's glow flashes";
        EXPECT_EQ (seen.teethAngles.size() > 1, ! reduced) << mode << ": the rotor's teeth turn with the pitch";
        EXPECT_EQ (seen.stepFlash > 0.0f, ! reduced) << mode << ": a step's bar flashes";
        EXPECT_EQ (seen.logoPulse > 0.0f, ! reduced) << mode << ": the logo's antenna pulses";
        EXPECT_EQ (seen.leastEyeOpen < 1.0f, ! reduced) << mode << ": the logo blinks";
        // The limit is 2 here, not 1: up to two distinct pulse values still count as standing
        // still.
        EXPECT_EQ (seen.pulses.size() > 2, ! reduced) << mode << ": the scope's dot pulses";
        EXPECT_EQ (seen.glassColours.size() > 1, ! reduced) << mode << ": the glass changes colour with every step";

        // Information moves in both.
        EXPECT_GT (seen.rotorAngles.size(), 4u) << mode << ": the rotor's pointer shows the pitch";
        EXPECT_GT (seen.playheads.size(), 20u) << mode << ": the playhead runs";
        // Exactly eight, one text for each step: fewer would mean a missed step, more a text that
        // belongs to none.
        EXPECT_EQ (seen.stepReadouts.size(), 8u) << mode << ": the glass's step readout";
        EXPECT_GT (seen.outputLevel, 0.1f) << mode << ": the meters";
        EXPECT_GT (seen.scopeFramesAdded, 500) << mode << ": the scope's trace";
    }
}

TEST (ReducedMotionSetting, TheThemeMenuTurnsItOnForEveryWindowAndANewProcessRemembers)
{
    test::onMessageThread ([]
    {
        // The menu item toggles the choice, so the checks below hold only when it starts switched
        // off.
        ASSERT_FALSE (reducedMotion());
        const int generation = reducedMotionGeneration.load();
        ThemeButton::handleMenuResult (ThemeButton::reducedMotionItem);
        EXPECT_TRUE (reducedMotion());
        EXPECT_EQ (reducedMotionGeneration.load(), generation + 1) << "open windows notice on their next frame";

        // The menu is built after the choice was made, since its tick shows the state at that
        // moment.
        juce::PopupMenu::MenuItemIterator items (ThemeButton::buildMenu());
        bool ticked = false;
        while (items.next())
            ticked = ticked || (items.getItem().itemID == ThemeButton::reducedMotionItem && items.getItem().isTicked);
        EXPECT_TRUE (ticked);

        // Saved at once, not when the process ends.
        const juce::PropertiesFile onDisk (sharedSettingsOptions());
        // A second PropertiesFile reads the file itself, not the settings held in memory. The
        // fallback is false, so a missing key fails the check.
        EXPECT_TRUE (onDisk.getBoolValue ("reducedMotion", false));
    });

    const auto home = juce::File (juce::String (std::getenv ("HOME")));
    // Called outside the message thread, so that thread is not held up while the child runs. The
    // child gets the same home folder in order to find the same settings file.
    EXPECT_EQ (test::runInChildProcess ("ReducedMotionChild.*", home, childVariable, "1"), 0);

    test::onMessageThread ([]
    {
        // Choosing the item again switches it off. This test has no fixture to reset the choice,
        // so this step also restores it for the tests that follow.
        ThemeButton::handleMenuResult (ThemeButton::reducedMotionItem);
        EXPECT_FALSE (reducedMotion());
        // Here the fallback is true, so the check passes only if false was really written.
        EXPECT_FALSE (juce::PropertiesFile (sharedSettingsOptions()).getBoolValue ("reducedMotion", true));
    });
}

// Runs only as the child process of the test above: a fresh process reads the saved choice.
TEST (ReducedMotionChild, AFreshProcessReadsTheChoice)
{
    if (std::getenv (childVariable) == nullptr)
        GTEST_SKIP() << "runs as a child process of ReducedMotionSetting";
    // Nothing in this process has chosen reduced motion, so true can only come from the saved
    // file.
    test::onMessageThread ([] { EXPECT_TRUE (reducedMotion()); });
}
} // namespace
