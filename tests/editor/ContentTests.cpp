// The control surface: which parameter, caption, accent and tooltip each control has, where it
// sits, how the dice, SAVE and the logo are wired, and the order of the children's frame work.

#include "displays/HourglassDisplay.h"
#include "editor/ContentFrameOrder.h"
#include "editor/Palette.h"
#include "editor/VexotuneEditor.h"
#include "engine/ParameterIDs.h"
#include "engine/Parameters.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using Content = VexotuneEditor::Content;

// Fixture for the tests below that need a real editor. The base class supplies the editor, the
// processor and helpers such as parameter() and setPlain(). This class adds a name for each child,
// so tables can refer to controls by string, and a snapshot of the parameter values. The tests
// touch components inside test::onMessageThread, because JUCE components belong to the message
// thread.
class ContentTest : public test::EditorTest
{
protected:
    Content& content() { return editor->getContent(); }

    // Every child under its member name.
    std::map<juce::String, juce::Component*> children()
    {
        auto& c = content();
        std::map<juce::String, juce::Component*> named {
            { "logo", &c.getLogo() }, { "presetBar", &c.getPresetBar() }, { "pitchWheel", &c.getPitchWheel() },
            { "hourglass", &c.getHourglass() }, { "waveScope", &c.getWaveScope() },
            { "stepSequencer", &c.getStepSequencer() }, { "snapBox", &c.getSnapBox() },
            { "saveOverlay", &c.getSaveOverlay() }, { "aboutOverlay", &c.getAboutOverlay() },
            { "themeButton", &c.getThemeButton() }, { "audioDeviceNotice", &c.getAudioDeviceNotice() },
        };
        // These three name lists are matched to getDice(), getToggles() and getKnobs() purely by
        // position. Reordering one of those arrays without its list here would file a control
        // under another's name. Other tests use the same positions directly: knob 7 is the MIX
        // knob, toggle 1 is TEMPO SYNC and die 3 is ALL.
        const char* dice[] = { "diceSteps", "diceTime", "diceRange", "diceAll" };
        const char* toggles[] = { "autoRunToggle", "tempoSyncToggle", "glideStepToggle" };
        const char* knobs[] = { "stepsKnob", "rateSyncKnob", "rateMsKnob", "glideMsKnob", "glidePctKnob",
                                "curveKnob", "grainKnob", "mixKnob", "outputKnob", "intensityKnob" };
        for (size_t i = 0; i < 4; ++i)
            named[dice[i]] = c.getDice()[i];
        for (size_t i = 0; i < 3; ++i)
            named[toggles[i]] = c.getToggles()[i];
        for (size_t i = 0; i < 10; ++i)
            named[knobs[i]] = c.getKnobs()[i];
        return named;
    }

    // Parameters hold a normalised 0 to 1 value; convertFrom0to1 turns it into the plain units
    // that setPlain() takes. Parameters that are not ranged have no such conversion and are left
    // out. Two of these maps, taken before and after an action, show exactly which parameters it
    // changed.
    std::map<juce::String, float> allPlainValues()
    {
        std::map<juce::String, float> values;
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                values[ranged->paramID] = ranged->convertFrom0to1 (ranged->getValue());
        return values;
    }
};

// A control carries its accent as the address of a palette colour, stored as a 64-bit integer in
// the component property "accentPtr". The tests compare addresses, not colours, so a control tied
// to the wrong palette entry fails even if both entries look the same. Null means the property was
// not set.
const juce::Colour* accentEntry (juce::Component& component)
{
    const auto* stored = component.getProperties().getVarPointer ("accentPtr");
    return stored == nullptr ? nullptr
                             : reinterpret_cast<const juce::Colour*> ((juce::pointer_sized_int) (juce::int64) *stored);
}

// One expected row per control. Its fields are compared according to the type of control that the
// name resolves to.
struct ControlRow
{
    const char* control;
    const char* caption;
    // Empty for the dice, which have no parameter of their own;
    // EveryControlMovesItsParameterAndFollowsIt skips such rows.
    const char* parameter;
    const juce::Colour* accent;
    // Compared for knobs alone; in the rows for buttons and the snap box it is just a filler.
    bool bipolar;
    const char* tooltip;
};

const std::vector<ControlRow>& controlTable()
{
    using namespace palette;
    // The rows keep pointers to the palette's colours rather than copies, as accentEntry() needs.
    // The table is built once, on the first call, and both table-driven tests read it.
    static const std::vector<ControlRow> rows {
        { "stepsKnob", "STEPS", "steps", &accent4, false, "Number of steps in the pattern" },
        { "rateSyncKnob", "RATE", "division", &accent, false, "Step length, locked to the host tempo" },
        { "rateMsKnob", "RATE", "rateMs", &accent, false, "Step length in milliseconds (free time)" },
        { "glideMsKnob", "GLIDE", "glide", &accent3, false, "Glide time in milliseconds" },
        { "glidePctKnob", "GLIDE", "glidePct", &accent3, false,
          "Glide length as a % of each step: 0 = hard snap, 50 = arrives half-way through the step" },
        { "curveKnob", "CURVE", "glideCurve", &accent3, true,
          "Glide shape: left = creeps then SNAPS in late, centre = NATURAL S-curve, right = leaves fast, lands SOFT" },
        { "grainKnob", "GRAIN", "grain", &accent2, false, "Shifter window. Small = tight and robotic, large = smooth" },
        { "mixKnob", "MIX", "mix", &accent, false, "Dry / wet (phase-aligned)" },
        { "outputKnob", "OUTPUT", "output", &accent4, true, "Output level" },
        { "intensityKnob", "INTENSITY", "intensity", &accent5, false,
          "Master depth: scales every shift and both limits. Keeps a preset's shape, moves less." },
        { "autoRunToggle", "AUTO RUN", "auto", &accent4, false,
          "Run the step automation. Off = the wheel alone drives the pitch" },
        { "tempoSyncToggle", "TEMPO SYNC", "sync", &accent, false, "Lock steps to the host tempo grid (off = milliseconds)" },
        { "glideStepToggle", "GLIDE % STEP", "glideSync", &accent3, false,
          "Glide length follows the step length (% of step) instead of milliseconds" },
        { "snapBox", "", "snap", nullptr, false,
          "Quantise the pitch: semitones, a scale, fifths or octaves. Steps aside automatically when the range is too "
          "small to hold two notes (precision ranges)." },
        { "diceSteps", "STEPS", "", &accent4, false, "Randomise the step pitches (within the limits and snap)" },
        { "diceTime", "TIME", "", &accent, false, "Randomise step count, rate and glide" },
        { "diceRange", "RANGE", "", &accent3, false, "Randomise the low / high limits" },
        { "diceAll", "ALL", "", &accent2, false, "Randomise everything except mix, output and intensity" },
    };
    return rows;
}

// Looks each row up by name and lets dynamic_cast pick the checks. A name missing from children()
// makes at() throw, so a misspelt row cannot pass unnoticed.
TEST_F (ContentTest, EveryControlHasTheCaptionAccentBipolarFlagAndTooltipOfItsRow)
{
    test::onMessageThread ([this]
    {
        auto named = children();
        for (const auto& row : controlTable())
        {
            SCOPED_TRACE (row.control);
            auto* component = named.at (row.control);
            if (auto* knob = dynamic_cast<VexoKnob*> (component))
            {
                auto& slider = knob->getSlider();
                EXPECT_EQ (knob->getCaption(), row.caption);
                EXPECT_EQ (slider.getTooltip(), row.tooltip);
                EXPECT_EQ (accentEntry (slider), row.accent);
                // An absent property reads as a void var, which converts to false, so a knob that
                // never sets "bipolar" matches a false row.
                EXPECT_EQ ((bool) slider.getProperties()["bipolar"], row.bipolar);
            }
            else if (auto* button = dynamic_cast<juce::Button*> (component))
            {
                EXPECT_EQ (button->getButtonText(), row.caption);
                EXPECT_EQ (button->getTooltip(), row.tooltip);
                EXPECT_EQ (accentEntry (*button), row.accent);
            }
            else
            {
                auto& box = content().getSnapBox();
                // The last branch is meant for the snap box alone. Any other control that is
                // neither knob nor button stops here instead of being checked against the wrong
                // widget.
                ASSERT_EQ (component, &box);
                EXPECT_EQ (box.getTooltip(), row.tooltip);
                // The counts must agree before the loop uses the same index for both lists.
                ASSERT_EQ (box.getNumItems(), snapModeNames().size());
                for (int i = 0; i < box.getNumItems(); ++i)
                {
                    // JUCE keeps item id 0 for "nothing selected", so ids run one ahead of the
                    // index: the first mode has id 1.
                    EXPECT_EQ (box.getItemId (i), i + 1);
                    EXPECT_EQ (box.getItemText (i), snapModeNames()[i]);
                }
            }
        }
    });
}

// Checks both directions of each binding: first the control is moved and the parameter read, then
// the parameter is set and the control read. Nothing waits between the two, so each update has to
// arrive synchronously on the message thread.
TEST_F (ContentTest, EveryControlMovesItsParameterAndFollowsIt)
{
    test::onMessageThread ([this]
    {
        auto named = children();
        for (const auto& row : controlTable())
        {
            if (juce::String (row.parameter).isEmpty())
                continue;
            SCOPED_TRACE (row.control);
            auto& p = parameter (row.parameter);
            const auto plainOf = [&p] { return p.convertFrom0to1 (p.getValue()); };
            auto* component = named.at (row.control);

            if (auto* knob = dynamic_cast<VexoKnob*> (component))
            {
                auto& slider = knob->getSlider();
                // A thousandth of the slider's range: a knob running from 0 to 100 may differ from
                // its parameter by 0.1.
                const auto tolerance = 1.0e-3 * (slider.getMaximum() - slider.getMinimum());
                // The 0.3 is a share of the knob's travel, so a skewed range is handled by the
                // slider's own mapping. The slider may round the value to its interval, which is
                // why the parameter is compared with the value read back, and why the check
                // against 0.3 allows 0.05.
                slider.setValue (slider.proportionOfLengthToValue (0.3), juce::sendNotificationSync);
                EXPECT_NEAR (plainOf(), slider.getValue(), tolerance);
                EXPECT_NEAR (p.getValue(), 0.3f, 0.05f);

                p.setValueNotifyingHost (0.8f);
                EXPECT_NEAR (slider.getValue(), plainOf(), tolerance);
                EXPECT_NEAR (slider.valueToProportionOfLength (slider.getValue()), 0.8, 0.05);
            }
            else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (component))
            {
                // The toggle is flipped through the control and then put back through the
                // parameter. Starting from the current state makes both moves real changes,
                // whatever the default is.
                const bool before = toggle->getToggleState();
                toggle->setToggleState (! before, juce::sendNotificationSync);
                EXPECT_EQ (plainOf() > 0.5f, ! before);

                p.setValueNotifyingHost (before ? 1.0f : 0.0f);
                EXPECT_EQ (toggle->getToggleState(), before);
            }
            else
            {
                auto& box = content().getSnapBox();
                // Id 3 is the item at index 2, so the parameter must read 2. In the other
                // direction, plain value 5 must select id 6.
                box.setSelectedId (3, juce::sendNotificationSync);
                EXPECT_FLOAT_EQ (plainOf(), 2.0f);

                p.setValueNotifyingHost (p.convertTo0to1 (5.0f));
                EXPECT_EQ (box.getSelectedId(), 6);
            }
        }
    });
}

TEST_F (ContentTest, ChildrenSitWhereTheLayoutPutsThem)
{
    struct Place
    {
        const char* child;
        juce::Rectangle<int> bounds;
    };
    // Positions in the unscaled 1120 by 700 layout, in the coordinates of the content. The two
    // RATE knobs share one rectangle, and so do the two GLIDE knobs, since one knob of each pair
    // shows at a time.
    const Place layout[] = {
        { "logo", { 18, 6, 320, 52 } },          { "presetBar", { 348, 12, 394, 42 } },
        { "diceSteps", { 756, 14, 84, 38 } },    { "diceTime", { 844, 14, 84, 38 } },
        { "diceRange", { 932, 14, 84, 38 } },    { "diceAll", { 1020, 14, 86, 38 } },
        { "pitchWheel", { 14, 70, 360, 360 } },  { "hourglass", { 382, 70, 356, 360 } },
        { "waveScope", { 746, 70, 360, 360 } },  { "stepSequencer", { 14, 438, 1092, 134 } },
        { "autoRunToggle", { 26, 590, 124, 28 } }, { "tempoSyncToggle", { 26, 622, 124, 28 } },
        { "glideStepToggle", { 26, 654, 124, 28 } }, { "stepsKnob", { 162, 584, 82, 104 } },
        { "rateSyncKnob", { 244, 584, 82, 104 } }, { "rateMsKnob", { 244, 584, 82, 104 } },
        { "glideMsKnob", { 326, 584, 82, 104 } }, { "glidePctKnob", { 326, 584, 82, 104 } },
        { "curveKnob", { 408, 584, 82, 104 } },  { "snapBox", { 502, 634, 104, 30 } },
        { "grainKnob", { 616, 584, 82, 104 } },  { "mixKnob", { 698, 584, 82, 104 } },
        { "outputKnob", { 780, 584, 82, 104 } }, { "intensityKnob", { 872, 584, 100, 104 } },
        { "themeButton", { 988, 656, 110, 22 } }, { "audioDeviceNotice", { 766, 204, 320, 76 } },
        { "saveOverlay", { 0, 0, 1120, 700 } },
        { "aboutOverlay", { 0, 0, 1120, 700 } },
    };

    test::onMessageThread ([&]
    {
        // 1600 by 1000 is the layout enlarged by 10/7 in both directions. The children's bounds
        // are still expected in layout units, so a layout that resized its children instead of
        // scaling the whole would fail.
        editor->setBoundsConstrained ({ 0, 0, 1600, 1000 }); // scaled, never laid out again differently
        auto named = children();
        // Catches a child that was added to children() but not to this table; at() in the loop
        // catches the opposite case.
        EXPECT_EQ (named.size(), std::size (layout));
        for (const auto& place : layout)
            EXPECT_EQ (named.at (place.child)->getBounds(), place.bounds) << place.child;
    });
}

TEST_F (ContentTest, TheLogosBackdropIsTheCanvasBesideItInAScaledWindowAndAfterAThemeChange)
{
    // The logo keeps its part of the canvas as a layer at the window's resolution: it must show
    // the canvas and follow a theme change. Past the title's end (x 320 of the layout)
    // only the backdrop shows; x 344 is the canvas between the logo and the preset bar.
    test::onMessageThread ([this]
    {
        editor->setBoundsConstrained ({ 0, 0, 1600, 1000 });
        const float scale = 1600.0f / 1120.0f;
        // Turns a layout point into a snapshot pixel. With the scale of 10/7, the point (320, 20)
        // becomes (457, 29).
        const auto at = [scale] (float x, float y) { return juce::Point<int> (juce::roundToInt (x * scale), juce::roundToInt (y * scale)); };
        // Sum of the differences in red, green and blue, from 0 for equal colours up to 765. Alpha
        // is not compared.
        const auto distance = [] (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
        };

        std::array<juce::Colour, 2> firstTheme;
        for (const int theme : { 0, 3 })
        {
            applyTheme (theme);
            content().tick (1.0f / 30.0f); // the canvas follows on the next frame
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
            for (size_t row = 0; row < 2; ++row)
            {
                const float y = row == 0 ? 20.0f : 50.0f;
                // The logo spans x 18 to 338, so x 320 still lies inside it, while x 344 falls in
                // the gap before the preset bar at 348. The two heights, 20 and 50, test the
                // backdrop near its top and near its bottom.
                const auto backdrop = image.getPixelAt (at (320.0f, y).x, at (320.0f, y).y);
                const auto canvas = image.getPixelAt (at (344.0f, y).x, at (344.0f, y).y);
                // The pixels lie 24 layout units apart, so a small difference is accepted. This
                // alone would also pass if both stayed on the old theme; the comparison with
                // firstTheme rules that out.
                EXPECT_LE (distance (backdrop, canvas), 12) << "theme " << theme << ", y " << y;
                if (theme == 0)
                    firstTheme[row] = backdrop;
                else
                    EXPECT_GT (distance (backdrop, firstTheme[row]), 6) << "the backdrop kept the old theme, y " << y;
            }
        }
        applyTheme (0);
    });
}

// JUCE lists children from back to front, so the list of names reads from the bottommost child to
// the topmost. The second half checks, for each child, whether it starts visible, is buffered and
// is opaque.
TEST_F (ContentTest, ChildrenStackInConstructionOrderWithTheOverlaysOnTopAndTheControlsBuffered)
{
    const std::vector<juce::String> stacking {
        "logo", "presetBar", "diceSteps", "diceTime", "diceRange", "diceAll", "pitchWheel", "hourglass", "waveScope",
        "stepSequencer", "autoRunToggle", "tempoSyncToggle", "glideStepToggle", "stepsKnob", "rateSyncKnob",
        "rateMsKnob", "glideMsKnob", "glidePctKnob", "curveKnob", "grainKnob", "mixKnob", "outputKnob",
        "intensityKnob", "snapBox", "themeButton", "audioDeviceNotice", "saveOverlay", "aboutOverlay",
    };

    test::onMessageThread ([&]
    {
        auto named = children();
        auto& c = content();
        std::vector<juce::Component*> expected;
        for (const auto& name : stacking)
            expected.push_back (named.at (name));

        // The tooltip window comes only with the pointer, always on top (PointerStateTest).
        const auto& actual = c.getChildren();
        // std::equal below takes its length from the expected list alone, so a shorter child list
        // would be read past its end and a longer one would pass. The sizes therefore have to
        // match first.
        ASSERT_EQ (actual.size(), (int) expected.size());
        EXPECT_TRUE (std::equal (expected.begin(), expected.end(), actual.begin()));

        for (const auto& [name, child] : named)
        {
            const bool overlay = name.endsWith ("Overlay");
            const bool hiddenTwin = name == "rateMsKnob" || name == "glideMsKnob"; // "sync" and "glideSync" start on
            const bool notice = name == "audioDeviceNotice"; // the Standalone app's, when it has no device
            EXPECT_EQ (child->isVisible(), ! overlay && ! hiddenTwin && ! notice) << name;
            // The animated children draw straight into the window, and cover their areas.
            const bool animated = name == "logo" || name == "pitchWheel" || name == "hourglass" || name == "waveScope"
                                  || name == "stepSequencer";
            // JUCE attaches a cached image to a component once it is set to be buffered, so a
            // non-null pointer here means the child is painted through an image.
            const bool buffered = child->getCachedComponentImage() != nullptr;
            EXPECT_EQ (buffered, ! animated && ! overlay && ! notice) << name;
            EXPECT_FALSE (buffered && child->isOpaque()) << name; // an opaque image's fractional edge is never cleared
            if (animated)
            {
                EXPECT_TRUE (child->isOpaque()) << name;
            }
        }
        // The logo must point at the content's own image object; holding a copy would leave it
        // with the old picture after the canvas is redrawn.
        EXPECT_EQ (c.getLogo().backgroundImage, &c.getBackgroundImage());
    });
}

// Which of each RATE / GLIDE pair shows, after one frame.
void expectKnobPairs (Content& content, bool sync, bool glideSync)
{
    // Positions 1 to 4 are rateSync, rateMs, glideMs and glidePct. The synced knob comes first in
    // the RATE pair but second in the GLIDE pair, hence the swapped conditions.
    const auto knobs = content.getKnobs();
    EXPECT_EQ (knobs[1]->isVisible(), sync);
    EXPECT_EQ (knobs[2]->isVisible(), ! sync);
    EXPECT_EQ (knobs[3]->isVisible(), ! glideSync);
    EXPECT_EQ (knobs[4]->isVisible(), glideSync);
}

// Changes the two switches by automation, by the toggles, by presets and by the TIME die. Each
// time a single tick() must bring the knobs into line, because a change may come from a thread
// that must not touch components.
TEST_F (ContentTest, TheKnobPairsFollowSyncAndGlideSyncWithinOneFrameWhoeverSetsThem)
{
    namespace id = ParameterIDs;
    test::onMessageThread ([this] { expectKnobPairs (content(), true, true); }); // the defaults
    const auto plain = [this] (const char* parameterID)
    {
        auto& p = parameter (parameterID);
        return p.convertFrom0to1 (p.getValue());
    };

    // Host automation, arriving on the host's own thread.
    struct Case { float sync, glideSync; };
    // Starting from both on, each case flips exactly one switch, so a pair that listens to the
    // wrong switch shows up. The last case returns to both on, which makes switching the toggles
    // off below a real change.
    for (const auto& c : { Case { 0, 1 }, Case { 0, 0 }, Case { 1, 0 }, Case { 1, 1 } })
    {
        // Set outside onMessageThread on purpose: the visibility may follow only when tick() runs
        // on the message thread.
        setPlain (id::sync, c.sync);
        setPlain (id::glideSync, c.glideSync);
        test::onMessageThread ([&]
        {
            content().tick (1.0f / 30.0f);
            expectKnobPairs (content(), c.sync > 0.5f, c.glideSync > 0.5f);
        });
    }

    // The toggles themselves.
    test::onMessageThread ([this]
    {
        content().getToggles()[1]->setToggleState (false, juce::sendNotificationSync);
        content().getToggles()[2]->setToggleState (false, juce::sendNotificationSync);
        content().tick (1.0f / 30.0f);
        expectKnobPairs (content(), false, false);
    });

    // Presets and the TIME die: whatever they leave in the switches shows at the next frame.
    std::set<std::pair<bool, bool>> seen;
    // Takes the expected state from the parameters themselves, so it need not know what a preset
    // or a roll chooses. It calls tick() and reads components, so it has to run on the message
    // thread.
    const auto nextFrameShowsTheSwitches = [&]
    {
        content().tick (1.0f / 30.0f);
        const bool sync = plain (id::sync) > 0.5f, glideSync = plain (id::glideSync) > 0.5f;
        expectKnobPairs (content(), sync, glideSync);
        seen.insert ({ sync, glideSync });
    };
    test::onMessageThread ([&]
    {
        for (int program = 0; program < processor->getNumPrograms(); ++program)
        {
            processor->setCurrentProgram (program);
            nextFrameShowsTheSwitches();
        }
        // A fixed seed makes the twelve rolls the same on each run, so the count of combinations
        // at the end does not depend on chance.
        processor->setDiceSeed (3);
        for (int roll = 0; roll < 12; ++roll)
        {
            test::click (*content().getDice()[1], { 20.0f, 19.0f });
            nextFrameShowsTheSwitches();
        }
    });
    // All four on/off combinations must have occurred; otherwise the checks above could pass
    // without ever seeing a pair switch over.
    EXPECT_EQ (seen.size(), 4u);
}

// Compares snapshots of the parameters around a click on each die. A die may change only the
// parameters of its own group and must change at least one of those required.
TEST_F (ContentTest, EachDieCallsItsOwnRandomiser)
{
    namespace id = ParameterIDs;
    std::set<juce::String> stepIDs { id::mode };
    for (int step = 0; step < numStepParameters; ++step)
        stepIDs.insert (VexotuneProcessor::stepParameterID (step));

    // mayChange is the limit of what the die may touch, and mustChangeOneOf proves that it did
    // something. For STEPS the second set is only the mode, because the test first moves it away
    // from SEQ.
    struct DieCase
    {
        size_t die;
        std::set<juce::String> mayChange, mustChangeOneOf;
    };
    const std::set<juce::String> timeIDs { id::steps, id::sync, id::division, id::rateMs, id::glide, id::glideSync,
                                           id::glidePct, id::glideCurve };
    const DieCase cases[] = {
        { 0, stepIDs, { id::mode } },
        { 1, timeIDs, timeIDs },
        { 2, { id::lowLimit, id::highLimit }, { id::lowLimit, id::highLimit } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.die);
        setPlain (id::mode, 1.0f); // UP: the STEPS die must switch it to SEQ
        processor->setDiceSeed (7);
        const auto before = allPlainValues();
        test::onMessageThread ([&] { test::click (*content().getDice()[c.die], { 20.0f, 19.0f }); });
        const auto after = allPlainValues();

        bool changedRequired = false;
        // Compares exactly, so even a tiny drift in a parameter outside the die's group counts as
        // a change.
        for (const auto& [paramID, value] : after)
            if (! juce::exactlyEqual (value, before.at (paramID)))
            {
                EXPECT_EQ (c.mayChange.count (paramID), 1u) << paramID;
                changedRequired = changedRequired || c.mustChangeOneOf.count (paramID) == 1;
            }
        EXPECT_TRUE (changedRequired);
        if (c.die == 0)
        {
            EXPECT_FLOAT_EQ (after.at (id::mode), 0.0f);
        }
    }

    // ALL leaves mix, output and intensity alone and rolls the die.
    setPlain (id::mix, 63.0f);
    const auto before = allPlainValues();
    test::onMessageThread ([&]
    {
        test::click (*content().getDice()[3], { 20.0f, 19.0f });
        EXPECT_TRUE (content().getDice()[3]->isRolling());
    });
    const auto after = allPlainValues();
    for (const auto* kept : { id::mix, id::output, id::intensity })
        EXPECT_FLOAT_EQ (after.at (kept), before.at (kept)) << kept;
    // Shows that the click really randomised something; without it the three checks above would
    // also pass for a button that does nothing. The seed set in the last case above keeps the
    // result repeatable.
    EXPECT_NE (after.at (id::grain), before.at (id::grain));
}

// Uses getComponentAt() at the centres of the wheel and the MIX knob to find which component is on
// top there. With a sheet open the answer must be the sheet, and after About closes it must be the
// wheel again.
TEST_F (ContentTest, TheLogoOpensTheAboutSheetAndSaveOpensTheNamedSaveSheetAboveEverything)
{
    test::onMessageThread ([this]
    {
        auto& c = content();
        const auto wheelCentre = c.getPitchWheel().getBounds().getCentre();
        const auto knobCentre = c.getKnobs()[7]->getBounds().getCentre();
        ASSERT_EQ (c.getComponentAt (wheelCentre), &c.getPitchWheel());

        test::click (c.getPresetBar().getSaveButton(), { 10.0f, 10.0f });
        auto& save = c.getSaveOverlay();
        EXPECT_TRUE (save.isVisible());
        EXPECT_EQ (save.getNameField().getText(), "Init (mine)");
        // The suggested name is selected in full, all 11 characters of "Init (mine)", so typing
        // replaces it at once.
        EXPECT_EQ (save.getNameField().getHighlightedRegion(), juce::Range<int> (0, 11));
        EXPECT_EQ (c.getComponentAt (knobCentre), &save);
        save.cancel();
    });

    // A text editor keeps a global mouse listener, with which the desktop polls the pointer ten
    // times a second: the name field exists only while the sheet is open.
    const auto textEditors = [this]
    {
        int count = 0;
        // Walks the whole component tree, since the name field sits inside the overlay and not
        // directly under the content. It is a std::function because a lambda held in auto cannot
        // call itself by name.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            count += dynamic_cast<juce::TextEditor*> (&c) != nullptr ? 1 : 0;
            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (content());
        return count;
    };
    // Waits off the message thread so that queued messages can run first; the field may therefore
    // be removed shortly after cancel() instead of within it.
    test::letMessagesRun (50);
    test::onMessageThread ([&] { EXPECT_EQ (textEditors(), 0) << "after closing"; });

    test::onMessageThread ([this, &textEditors]
    {
        auto& c = content();
        const auto wheelCentre = c.getPitchWheel().getBounds().getCentre();
        const auto knobCentre = c.getKnobs()[7]->getBounds().getCentre();
        auto& save = c.getSaveOverlay();

        // Gives the processor a preset identity with its second argument true. The sheet must then
        // offer the name unchanged, whereas "Init" was offered with "(mine)" added.
        processor->setPresetIdentity ("Wobble Mine", true, -1);
        test::click (c.getPresetBar().getSaveButton(), { 10.0f, 10.0f });
        EXPECT_EQ (save.getNameField().getText(), "Wobble Mine");
        EXPECT_EQ (textEditors(), 1) << "while open";
        save.cancel();

        test::click (c.getLogo(), { 30.0f, 26.0f });
        auto& about = c.getAboutOverlay();
        EXPECT_TRUE (about.isVisible());
        EXPECT_EQ (c.getComponentAt (wheelCentre), &about);
        EXPECT_EQ (c.getComponentAt (knobCentre), &about);
        EXPECT_EQ (c.getComponentAt (juce::Point<int> (1050, 670)), &about); // over the theme button too

        // Calls the handler directly with a point near the corner: pressing there has to close the
        // sheet.
        about.mouseDown (test::mouseAt (about, { 5.0f, 5.0f }));
        EXPECT_FALSE (about.isVisible());
        EXPECT_EQ (c.getComponentAt (wheelCentre), &c.getPitchWheel());
    });
}

// Stand-ins with the children's tick signatures; each call is written to one shared log.
struct FrameLog
{
    std::vector<std::string> calls;
};

// The overloads differ in their number of arguments, and each writes a different text. The log
// therefore shows the order of the calls and also which flags every child was given.
struct RecordingChild
{
    FrameLog& log;
    std::string name;

    // std::to_string prints six decimals, so 0.5 is logged as "0.500000"; the expected strings
    // depend on that.
    void tick (float dt) { log.calls.push_back (name + " " + std::to_string (dt)); }
    void tick (float dt, bool idle) { log.calls.push_back (name + " " + std::to_string (dt) + (idle ? " idle" : " live")); }
    void tick (float dt, bool idle, bool even)
    {
        // Lets the two-argument form write the entry and then extends it, so one call still leaves
        // one line in the log.
        tick (dt, idle);
        log.calls.back() += even ? " even" : " odd";
    }
};

// Provides the members that Content::tickChildren uses, under the same names, so the real ordering
// code runs without an editor. All the children write to one log, which is what makes the order
// between them visible.
struct RecordingChildren
{
    FrameLog log;
    RecordingChild logo { log, "logo" }, presetBar { log, "presetBar" }, diceSteps { log, "diceSteps" },
        diceTime { log, "diceTime" }, diceRange { log, "diceRange" }, diceAll { log, "diceAll" },
        pitchWheel { log, "pitchWheel" }, hourglass { log, "hourglass" }, waveScope { log, "waveScope" },
        stepSequencer { log, "stepSequencer" };
    int frameCount = 0;
    bool stale = false;

    // The question is logged as well as the update, so the test can see that it is asked after the
    // children have ticked.
    bool syncVisibilityIsStale() { log.calls.push_back ("sync?"); return stale; }
    void updateSyncVisibility() { log.calls.push_back ("updateSyncVisibility"); }
};

TEST (ContentFrameOrder, ChildrenTickInOrderAndTheDisplaysShareOneEvenFrameFlag)
{
    RecordingChildren children;
    Content::tickChildren (children, 0.5f, false);
    children.stale = true;
    Content::tickChildren (children, 0.25f, true);

    const std::vector<std::string> expected {
        "logo 0.500000 live", "presetBar 0.500000", "diceSteps 0.500000", "diceTime 0.500000", "diceRange 0.500000",
        "diceAll 0.500000", "pitchWheel 0.500000 live", "hourglass 0.500000 live odd", "waveScope 0.500000 live odd",
        "stepSequencer 0.500000 live", "sync?",
        "logo 0.250000 idle", "presetBar 0.250000", "diceSteps 0.250000", "diceTime 0.250000", "diceRange 0.250000",
        "diceAll 0.250000", "pitchWheel 0.250000 idle", "hourglass 0.250000 idle even", "waveScope 0.250000 idle even",
        "stepSequencer 0.250000 idle", "sync?", "updateSyncVisibility",
    };
    EXPECT_EQ (children.log.calls, expected);
    EXPECT_EQ (children.frameCount, 2);
}

// Uses the half-second die roll as a clock. Fifteen frames of 1/30 s make 0.5 s, so the roll must
// end on exactly the fifteenth. If each frame reached the die twice, it would be over after eight.
TEST_F (ContentTest, EveryFrameReachesTheChildrenOnce)
{
    test::onMessageThread ([this]
    {
        auto& c = content();
        auto& die = *c.getDice()[1];
        test::click (die, { 20.0f, 19.0f });
        const int before = c.getFrameCount();
        for (int frame = 0; frame < 14; ++frame)
            c.tick (1.0f / 30.0f); // 0.47 s: the half-second roll is not over yet
        EXPECT_TRUE (die.isRolling());
        c.tick (1.0f / 30.0f);
        EXPECT_FALSE (die.isRolling());
        EXPECT_EQ (c.getFrameCount() - before, 15);
    });
}
} // namespace

// Without audio blocks, stepCount and currentPitch have to be brought up to date some other way by
// the time a frame has run. Repaint counters then show whether each display redrew, and that it
// did so only when its picture changed.
TEST_F (ContentTest, WhileNoAudioRunsTheDisplaysShowEveryEditAtTheNextFrame)
{
    // A stopped host that no longer calls the plug-in: no block ever runs in this test.
    namespace id = ParameterIDs;
    test::onMessageThread ([this] { processor->prepareToPlay (48000.0, 512); });
    auto& c = content();
    auto& glass = dynamic_cast<HourglassDisplay&> (c.getHourglass());
    auto& wheel = c.getPitchWheel();
    const auto frame = [&] { c.tick (1.0f / 30.0f); };
    test::onMessageThread ([&]
    {
        // 120 frames of 1/30 s are 4 s of editor time. The displays must be at rest first, or a
        // leftover animation would be counted as a reaction to an edit.
        for (int i = 0; i < 120; ++i) // idle after half a second; the glass winds down by four
            frame();
    });

    // Each edit: the feeds the displays read follow it, and the display that shows it repaints.
    struct Case { const char* parameter; float value; int steps; float pitch; bool glassRepaints, wheelRepaints; };
    // The cases build on one another: the 12 steps stay for the rest of the table, and the wheel's
    // 7 semitones are still there when the division changes.
    const Case cases[] = {
        { id::steps, 4.0f, 4, 0.0f, true, false },     // the glass's step total
        { id::steps, 12.0f, 12, 0.0f, true, false },
        { id::automation, 0.0f, 12, 0.0f, false, false }, // the steps were all at 0 st: nothing to show
        { id::wheel, 7.0f, 12, 7.0f, true, true },     // the wheel's pointer and the pitch readouts
        { id::division, 10.0f, 12, 7.0f, true, false }, // the glass's RATE
    };
    for (const auto& k : cases)
    {
        setPlain (k.parameter, k.value);
        test::onMessageThread ([&]
        {
            const int glassBefore = glass.getRepaintRequests(), wheelBefore = wheel.getRepaintRequests();
            frame();
            EXPECT_EQ (processor->stepCount.load(), k.steps) << k.parameter;
            EXPECT_FLOAT_EQ (processor->currentPitch.load(), k.pitch) << k.parameter;
            EXPECT_EQ (glass.getRepaintRequests() > glassBefore, k.glassRepaints) << k.parameter;
            EXPECT_EQ (wheel.getRepaintRequests() > wheelBefore, k.wheelRepaints) << k.parameter;
            frame(); // settled: nothing more to draw
            // Two frames have run since the counter was read, yet one repaint at most is allowed:
            // the edit is drawn once and the second frame adds nothing.
            EXPECT_EQ (glass.getRepaintRequests(), glassBefore + (k.glassRepaints ? 1 : 0)) << k.parameter;
            // One second of frames lets the rotor come to rest. Otherwise its movement after the
            // wheel edit would count as a repaint in the division case, which expects none.
            for (int i = 0; i < 30; ++i) // the wheel's rotor swings into place
                frame();
        });
    }

    // A preset: the wheel goes back to 0 and the pointer and readouts with it.
    test::onMessageThread ([&]
    {
        const int before = wheel.getRepaintRequests();
        processor->applyFactoryPreset (0); // "Init": 8 steps at 0 st
        frame();
        EXPECT_EQ (processor->stepCount.load(), 8);
        EXPECT_FLOAT_EQ (processor->currentPitch.load(), 0.0f);
        EXPECT_GT (wheel.getRepaintRequests(), before);
    });

    // A host restoring a state saved with other settings.
    juce::MemoryBlock saved;
    // Six steps and a wheel at -3 differ from the 8 steps and 0 of the preset applied in between,
    // so finding them again can only come from the restored state.
    setPlain (id::steps, 6.0f);
    setPlain (id::wheel, -3.0f);
    test::onMessageThread ([&]
    {
        processor->getStateInformation (saved);
        processor->applyFactoryPreset (0);
        frame();
        // Confirms that the preset has replaced the saved settings; if it had not, the checks
        // after the restore would prove nothing.
        ASSERT_EQ (processor->stepCount.load(), 8);
        const int before = glass.getRepaintRequests();
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        frame();
        EXPECT_EQ (processor->stepCount.load(), 6);
        EXPECT_FLOAT_EQ (processor->currentPitch.load(), -3.0f);
        EXPECT_GT (glass.getRepaintRequests(), before);
    });
}

// Here audio blocks do run, so the pitch feed changes from frame to frame. The displays must not
// treat that as a reason to draw while idle, but an edit must still get through.
TEST_F (ContentTest, AnIdleWindowStaysStillWhileTheStepsRunOnAndShowsAnEdit)
{
    // A stopped host that still calls the plug-in with silence: the step clock runs on, so the
    // feeds keep moving, but the editor is idle and the wheel and the glass must not repaint
    // until something is edited.
    test::onMessageThread ([this] { processor->prepareToPlay (48000.0, 480); });
    auto& c = content();
    auto& glass = dynamic_cast<HourglassDisplay&> (c.getHourglass());
    auto& wheel = c.getPitchWheel();
    test::onMessageThread ([&]
    {
        for (int i = 0; i < processor->getNumPrograms(); ++i)
            if (processor->getProgramName (i) == "Arp Climber")
                processor->setCurrentProgram (i);
        const auto frame = [&]
        {
            // Three blocks of 480 samples at 48000 Hz are 1440 samples, or 30 ms. The amplitude of
            // 0 makes the tone silent while the processor still advances its step clock.
            test::playTone (*processor, 3, 220.0, 0.0f); // 30 ms of silence per frame
            c.tick (1.0f / 30.0f);
        };
        for (int i = 0; i < 240; ++i) // silent for 1.5 s, then the glass winds down
            frame();

        const int glassBefore = glass.getRepaintRequests(), wheelBefore = wheel.getRepaintRequests();
        std::set<float> pitches;
        for (int i = 0; i < 60; ++i)
        {
            frame();
            pitches.insert (processor->currentPitch.load());
        }
        // Guards the two checks that follow: with a stopped clock the displays would stay still
        // for the wrong reason. More than two different pitches in 60 frames, 1.8 s of audio, show
        // that the steps moved.
        EXPECT_GT (pitches.size(), 2u) << "the steps should run on";
        EXPECT_EQ (glass.getRepaintRequests(), glassBefore);
        EXPECT_EQ (wheel.getRepaintRequests(), wheelBefore);

        setPlain (ParameterIDs::wheel, 5.0f);
        frame();
        EXPECT_GT (glass.getRepaintRequests(), glassBefore);
        EXPECT_GT (wheel.getRepaintRequests(), wheelBefore);
    });
}
