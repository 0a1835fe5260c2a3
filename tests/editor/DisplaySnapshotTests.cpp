// Renders the pitch wheel and the step editor in their typical states, fed by a processor that
// runs audio, to PNG contact sheets (build/snapshots/), and probes a few pixels of them.

#include "displays/PitchWheel.h"
#include "displays/StepSequencer.h"
#include "editor/Palette.h"
#include "editor/ReducedMotion.h"
#include "editor/VexoLookAndFeel.h"
#include "engine/ParameterIDs.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
namespace id = ParameterIDs;

// One parameter and its value in the parameter's own units, such as semitones or milliseconds, as
// render() hands it to test::setPlain().
struct Setting
{
    juce::String id;
    float value;
};

// One state to render: parameter values (applied in order), then optional mouse work.
template <typename Display>
struct Shot
{
    const char* caption;
    // Where an ID occurs twice the later value wins, which lets a shot add its own settings after
    // a shared list.
    std::vector<Setting> settings;
    // May be left empty; render() checks before calling it. It gets the live display after its
    // animations have had time to settle.
    std::function<void (Display&)> interact;
};

// Sets up a fresh processor, lets it play 0.3 s of audio, runs 60 display frames and renders.
template <typename Display>
juce::Image render (const Shot<Display>& shot, juce::Rectangle<int> bounds)
{
    // Declared before the display so that it outlives it. The display is also detached from it
    // before the function returns, since JUCE requires that no component still uses a
    // look-and-feel when that is destroyed.
    VexoLookAndFeel look;
    VexotuneProcessor processor;
    // Blocks of 480 samples at 48 kHz last 10 ms each, so the 30 blocks run below make the 0.3 s.
    processor.prepareToPlay (48000.0, 480);
    Display display (processor);
    display.setLookAndFeel (&look);
    display.setBounds (bounds);
    for (const auto& setting : shot.settings)
        test::setPlain (processor, setting.id, setting.value);

    test::runAudio (processor, 30);
    // Sixty frames of 1/30 s are two seconds of display time, for gliding parts to reach their
    // places before the picture is taken.
    for (int frame = 0; frame < 60; ++frame)
        display.tick (1.0f / 30.0f, false);
    if (shot.interact)
        shot.interact (display);
    // One more frame after the mouse work, so that the display can take up what it changed before
    // it is drawn.
    display.tick (1.0f / 30.0f, false);

    auto image = display.createComponentSnapshot (display.getLocalBounds());
    display.setLookAndFeel (nullptr);
    return image;
}

// Rounds to the nearest pixel. A position outside the image reads as transparent black, brightness
// 0, so a wrong coordinate can look like a dark spot.
float brightness (const juce::Image& image, juce::Point<float> where)
{
    return image.getPixelAt (juce::roundToInt (where.x), juce::roundToInt (where.y)).getPerceivedBrightness();
}

// Built once and shared by both themes. The order is part of the test: it compares cells 0 and 2
// by index and relies on the last shot being the one that changes reduced motion.
const std::vector<Shot<PitchWheel>>& wheelShots()
{
    const auto hoverHigh = [] (PitchWheel& wheel)
    {
        // Asked of the wheel when the shot is rendered, because the position depends on the bounds
        // it has been given by then.
        const auto where = wheel.handlePosition (12.0f);
        wheel.mouseMove (test::mouseAt (wheel, where, juce::ModifierKeys()));
    };
    static const std::vector<Shot<PitchWheel>> shots {
        { "coarse, wheel +7", { { id::wheel, 7.0f } }, {} },
        { "fine, +37 cents", { { id::fine, 1.0f }, { id::lowLimit, -0.5f }, { id::highLimit, 0.8f }, { id::wheel, 0.37f } }, {} },
        { "intensity 50%", { { id::intensity, 50.0f }, { id::wheel, 4.0f } }, {} },
        { "intensity 0", { { id::intensity, 0.0f }, { id::wheel, 3.0f } }, {} },
        { "limits crossed", { { id::lowLimit, 10.0f }, { id::highLimit, -5.0f }, { id::wheel, -2.0f } }, {} },
        { "spring on, wheel -9", { { id::spring, 1.0f }, { id::wheel, -9.0f } }, {} },
        { "hover HI handle", {}, hoverHigh },
        { "fine+spring, int 50%",
          { { id::fine, 1.0f }, { id::spring, 1.0f }, { id::intensity, 50.0f }, { id::lowLimit, -1.0f }, { id::highLimit, 1.0f },
            { id::wheel, -0.6f } },
          {} },
        // Last: it turns reduced motion on, and the test turns it off after the sheet. The teeth
        // stand at the hand's -6 while the pointer and the needle show the step's pitch.
        { "reduced motion, hand -6",
          { { id::automation, 1.0f }, { id::sync, 0.0f }, { id::rateMs, 2000.0f }, { id::steps, 1.0f },
            { VexotuneProcessor::stepParameterID (0), 1.0f }, { id::wheel, -6.0f } },
          [] (PitchWheel&) { chooseReducedMotion (true); } },
    };
    return shots;
}

TEST (DisplaySnapshots, PitchWheelStatesInTwoThemes)
{
    test::onMessageThread ([]
    {
        const juce::Rectangle<int> bounds (0, 0, 360, 360);
        for (const int theme : { 0, 2 })
        {
            // The theme is global, so it must be set before the sheet is rendered; the test puts
            // theme 0 back at the end for whatever runs next.
            applyTheme (theme);
            const auto cells = test::renderContactSheet (wheelShots(), bounds, 4, "wheel",
                                                         [&] (const auto& shot) { return render (shot, bounds); });
            // Also global: left on, it would carry over into every shot of the next theme.
            chooseReducedMotion (false); // the last shot turned it on

            // The limit arc at +10: bright at full intensity, faint where the intensity shrank it.
            VexotuneProcessor processor;
            // Never drawn, only asked for geometry. With the same bounds as the shots, its
            // coordinates are valid in each cell.
            PitchWheel probe (processor);
            probe.setBounds (bounds);
            const auto onArc = probe.pointAt (probe.getRingRadius(), probe.angleOf (10.0f));
            // Cell 0 has the intensity untouched, cell 2 has it at 50 percent. The margin of 0.15
            // asks for a clear difference, in each theme.
            EXPECT_GT (brightness (cells[0], onArc), brightness (cells[2], onArc) + 0.15f) << theme;

            // The rotor's body shows its own colours at full strength, below the hub where no
            // pointer reaches, and just inside its rim, between the teeth's roots: nothing drawn
            // before it may dim it, and the background under its rim may not show through.
            const float r = 0.74f * probe.getRingRadius();
            // The body is drawn alone on a transparent image of the same size, at the same centre
            // and radius, so a pixel of it can be compared with the same pixel of a cell.
            juce::Image body (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
            {
                juce::Graphics g (body);
                RotorShapes::paintBody (g, r, probe.getCentre());
            }
            // One spot well inside the body at 92 percent of its radius, and one 1.5 pixels from
            // the rim, where a background showing through would be noticed first.
            for (const float below : { 0.92f * r, r - 1.5f })
            {
                // The position is cut to whole pixels once and used for both images, so rounding
                // cannot make them read different pixels.
                const auto at = probe.getCentre().translated (0.0f, below).toInt();
                const auto expected = body.getPixelAt (at.x, at.y);
                // Every state is checked, since none of them may change these two spots; three
                // levels per channel are allowed for rounding.
                for (size_t i = 0; i < cells.size(); ++i)
                {
                    const auto seen = cells[i].getPixelAt (at.x, at.y);
                    EXPECT_NEAR (seen.getRed(), expected.getRed(), 3) << theme << ", shot " << i << ", " << below;
                    EXPECT_NEAR (seen.getGreen(), expected.getGreen(), 3) << theme << ", shot " << i << ", " << below;
                    EXPECT_NEAR (seen.getBlue(), expected.getBlue(), 3) << theme << ", shot " << i << ", " << below;
                }
            }
        }
        applyTheme (0);
    });
}

// Gives the first value to step 0, the second to step 1 and so on, and leaves the steps past the
// end of the list alone.
std::vector<Setting> stepValues (std::initializer_list<float> values)
{
    std::vector<Setting> settings;
    int index = 0;
    for (const auto value : values)
        settings.push_back ({ VexotuneProcessor::stepParameterID (index++), value });
    return settings;
}

// Appends, so on a clash the right-hand list wins. The right side must be spelled out as a vector
// where it is used, because C++ does not accept a bare braced list as an operand.
std::vector<Setting> operator+ (std::vector<Setting> a, const std::vector<Setting>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Shot<StepSequencer>>& sequencerShots()
{
    // Returns the actual mouse action for one step. It captures by value because the result is
    // kept in the static shots, long after step and share are gone.
    const auto hoverStep = [] (int step, float share)
    {
        return [=] (StepSequencer& s)
        {
            const auto grid = s.getGridArea();
            // Uses the step count the display shows at that moment, so the same helper fits 8 and
            // 32 columns.
            const float column = grid.getWidth() / (float) s.currentView().steps;
            // Aims at the middle of the column, with share measured from the top of the grid:
            // hoverStep (4, 0.2f) points at the fifth column, a fifth of the way down.
            s.mouseMove (test::mouseAt (s, { grid.getX() + ((float) step + 0.5f) * column, grid.getY() + share * grid.getHeight() },
                                        juce::ModifierKeys()));
        };
    };
    const auto dragAcross = [] (StepSequencer& s)
    {
        const auto grid = s.getGridArea();
        const float column = grid.getWidth() / (float) s.currentView().steps;
        const auto at = [&] (int step, float share)
        { return juce::Point<float> (grid.getX() + ((float) step + 0.5f) * column, grid.getY() + share * grid.getHeight()); };
        // Pressed in step 1 near the bottom and dragged in a single move to step 5 near the top,
        // so the steps between get no mouse event of their own. There is no mouseUp, as the shot
        // shows the drag in progress.
        s.mouseDown (test::mouseAt (s, at (1, 0.7f)));
        s.mouseDrag (test::mouseAt (s, at (5, 0.2f)));
        for (int frame = 0; frame < 30; ++frame) // still pressed: the bars have glided into place
            s.tick (1.0f / 30.0f, false);
    };
    // Values for 32 steps, so that the longest patterns are filled; the shots with fewer steps set
    // the rest all the same.
    const auto drawn = stepValues ({ 0.53f, 0.8f, 0.31f, 0.5f, 0.97f, 0.12f, 0.66f, 0.44f, 0.2f, 0.75f, 0.58f, 0.02f, 0.9f, 0.37f,
                                     0.5f, 0.71f, 0.25f, 0.83f, 0.47f, 0.6f, 0.09f, 0.55f, 0.33f, 0.88f, 0.5f, 0.64f, 0.18f, 0.79f,
                                     0.41f, 0.95f, 0.27f, 0.52f });
    // The order matters here too: the test reads cell 0 as the plain state and cell 8 as the one
    // with automation off.
    static const std::vector<Shot<StepSequencer>> shots {
        { "SEQ 8 SEMI, ghosts, hover", drawn, hoverStep (4, 0.2f) },
        { "UP 17 steps", drawn + std::vector<Setting> { { id::mode, 1.0f }, { id::steps, 17.0f } }, {} },
        { "DOWN 32 FREE", drawn + std::vector<Setting> { { id::mode, 2.0f }, { id::steps, 32.0f }, { id::snap, 0.0f } }, {} },
        { "PING 16 MAJOR", drawn + std::vector<Setting> { { id::mode, 3.0f }, { id::steps, 16.0f }, { id::snap, 2.0f } }, {} },
        { "RAND 8 OCT", drawn + std::vector<Setting> { { id::mode, 4.0f }, { id::snap, 6.0f } }, {} },
        { "SEQ 32 FREE, hover", drawn + std::vector<Setting> { { id::steps, 32.0f }, { id::snap, 0.0f } }, hoverStep (9, 0.5f) },
        { "fine labels, hover",
          drawn + std::vector<Setting> { { id::fine, 1.0f }, { id::lowLimit, -0.5f }, { id::highLimit, 0.8f }, { id::snap, 0.0f } },
          hoverStep (2, 0.3f) },
        { "-24..+24 SEMI", drawn + std::vector<Setting> { { id::lowLimit, -24.0f }, { id::highLimit, 24.0f } }, {} },
        { "automation off", drawn + std::vector<Setting> { { id::automation, 0.0f } }, {} },
        { "mid-drag", drawn, dragAcross },
    };
    return shots;
}

TEST (DisplaySnapshots, StepSequencerStatesInTwoThemes)
{
    test::onMessageThread ([]
    {
        const juce::Rectangle<int> bounds (0, 0, 1092, 134);
        for (const int theme : { 0, 3 })
        {
            applyTheme (theme);
            const auto cells = test::renderContactSheet (sequencerShots(), bounds, 1, "steps",
                                                         [&] (const auto& shot) { return render (shot, bounds); });

            // The veil of AUTOMATION OFF darkens the grid; the playhead is drawn in accent4.
            VexotuneProcessor processor;
            // Supplies only the grid's position; with the bounds of the shots it matches the cells
            // pixel for pixel.
            StepSequencer probe (processor);
            probe.setBounds (bounds);
            const auto grid = probe.getGridArea();
            // Three pixels in from the grid's upper left corner, to keep off its border.
            const juce::Point<float> corner (grid.getX() + 3.0f, grid.getY() + 3.0f);
            // Both cells use the same step values, so the automation setting and the hover of cell
            // 0, in another column, are what sets them apart.
            EXPECT_LT (brightness (cells[8], corner), brightness (cells[0], corner)) << theme;
        }
        applyTheme (0);
    });
}

TEST (DisplaySnapshots, ThePlayheadIsDrawnWhereTheEngineIs)
{
    test::onMessageThread ([]
    {
        // The colour limits below are absolute numbers, so they hold for this theme only.
        applyTheme (0);
        VexotuneProcessor processor;
        processor.prepareToPlay (48000.0, 480);
        StepSequencer sequencer (processor);
        sequencer.setBounds (0, 0, 1092, 134);
        test::runAudio (processor, 33); // 1/8 at 120 BPM: 12000 samples a step
        // One frame after the audio, for the display to take up the position the engine has
        // reached.
        sequencer.tick (1.0f / 30.0f, false);
        // 33 blocks of 480 are 15840 samples, and 15840 / 12000 = 1.32: about a third of the way
        // through the second step.
        EXPECT_NEAR (sequencer.getPlayhead(), 33.0f * 480.0f / 12000.0f, 1.0e-3f);

        const auto image = sequencer.createComponentSnapshot (sequencer.getLocalBounds());
        const auto grid = sequencer.getGridArea();
        // The playhead counts in steps, and the pattern has 8 here, so 1.32 lies at 16.5 percent
        // of the grid's width.
        const float x = grid.getX() + sequencer.getPlayhead() * grid.getWidth() / 8.0f;
        const auto line = image.getPixelAt ((int) x, (int) grid.getY() + 10);
        // At the same height but six pixels to the right, clear of the line: its low red shows
        // that the bright pixel belongs to a narrow playhead and not to a lit area.
        const auto beside = image.getPixelAt ((int) x + 6, (int) grid.getY() + 10);
        EXPECT_GT (line.getRed(), 200) << line.toDisplayString (true);
        EXPECT_GT (line.getGreen(), 130);
        EXPECT_LT (beside.getRed(), 120) << beside.toDisplayString (true);
    });
}
} // namespace
