// The knob, the dice and the theme button, driven by synthetic mouse events and frame ticks.

#include "editor/DiceButton.h"
#include "editor/Palette.h"
#include "editor/ThemeButton.h"
#include "editor/VexoKnob.h"
#include "editor/VexoLookAndFeel.h"
#include "editor/VexotuneEditor.h"
#include "tests/support/MessageThread.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
using ControlsTest = test::ProcessorTest;

constexpr float probeScale = 4.0f; // dots 2.2 units wide become 9 pixels

// Sums the red, green and blue differences, so the limit of 90 is shared by the three channels and
// leaves room for anti-aliased edges. The alpha test rejects faint or unpainted pixels, even when
// their colour happens to be close.
bool looksLike (juce::Colour pixel, juce::Colour expected)
{
    const int distance = std::abs (pixel.getRed() - expected.getRed()) + std::abs (pixel.getGreen() - expected.getGreen())
                       + std::abs (pixel.getBlue() - expected.getBlue());
    return pixel.getAlpha() > 180 && distance < 90;
}

// Where the look-and-feel puts a knob's arc and tick dots, in the knob's coordinates.
struct KnobGeometry
{
    // Build this only after the knob has its bounds, because everything is worked out once from
    // the slider's current rectangle. The 6-unit inset on each side, the dot radius factor and the
    // arc offset below repeat the drawing code's layout; if that layout moves, the probes miss.
    explicit KnobGeometry (VexoKnob& knob)
    {
        const auto b = knob.getSlider().getBounds().toFloat();
        const float w = juce::jmax (0.0f, b.getWidth() - 12.0f), h = juce::jmax (0.0f, b.getHeight() - 12.0f);
        cx = b.getX() + 6.0f + w / 2.0f;
        cy = b.getY() + 6.0f + h / 2.0f;
        radius = juce::jmin (w, h) / 2.0f;
    }

    // 21 dots, numbered 0 to 20, split the sweep into 20 equal gaps, so dot 10 lies exactly in the
    // middle.
    static float angleOfDot (int i) { return VexoKnob::rotaryStart + (float) i * (VexoKnob::rotaryEnd - VexoKnob::rotaryStart) / 20.0f; }

    // Angles run clockwise from twelve o'clock and y grows downwards, hence sine for x and minus
    // cosine for y: angle 0 gives (cx, cy - r).
    juce::Point<float> at (float angle, float r) const { return { cx + std::sin (angle) * r, cy - std::cos (angle) * r }; }
    juce::Point<float> dot (int i) const { return at (angleOfDot (i), 0.74f * radius); }
    // Takes i from 0 to 19, since it averages the angle with that of dot i + 1. Callers holding
    // dot 20 must clamp first.
    juce::Point<float> arcBetweenDots (int i) const { return at ((angleOfDot (i) + angleOfDot (i + 1)) / 2.0f, radius - 3.0f); }

    float cx = 0, cy = 0, radius = 0;
};

// Turns component units into image pixels, so the image must be a snapshot taken at probeScale. A
// point outside the image reads as transparent, which looksLike rejects.
juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt (juce::roundToInt (p.x * probeScale), juce::roundToInt (p.y * probeScale));
}

TEST_F (ControlsTest, KnobDrawsItsArcAndLightsItsDotsFromTheRightOrigin)
{
    struct Case { bool bipolar; double proportion; int firstLit, lastLit; bool arc; };
    // A bipolar knob lights from the middle dot towards the value, a unipolar one from dot 0.
    // Proportion 0.5 falls on dot 0.5 * 20 = 10, so it lights 10 alone when bipolar but 0 to 10
    // when unipolar.
    const Case cases[] = {
        { true, 0.5, 10, 10, false },  // centre: the middle dot only, no arc
        { true, 1.0, 10, 20, true },
        { true, 0.0, 0, 10, true },
        { false, 0.0, 0, 0, false },
        { false, 0.5, 0, 10, true },
        { false, 1.0, 0, 20, true },
    };

    test::onMessageThread ([&]
    {
        applyTheme (0);
        // Declared outside the loop so that it outlives every knob that uses it; each pass
        // detaches it again before its knob is destroyed.
        VexoLookAndFeel look;
        for (const auto& c : cases)
        {
            const juce::Colour* accent = c.bipolar ? &palette::accent4 : &palette::accent3;
            VexoKnob knob (*processor, c.bipolar ? "output" : "mix", "K", accent, {}, c.bipolar);
            knob.setLookAndFeel (&look);
            knob.setBounds (0, 0, 82, 104);
            auto& slider = knob.getSlider();
            // Going through the proportion keeps the cases independent of the parameter's own
            // range and units.
            slider.setValue (slider.proportionOfLengthToValue (c.proportion));

            const auto image = knob.createComponentSnapshot (knob.getLocalBounds(), true, probeScale);
            const KnobGeometry geometry (knob);
            for (int i = 0; i <= 20; ++i)
            {
                // All 21 dots are checked, so a dot lit outside the expected range fails just as a
                // missing one does.
                const bool lit = i >= c.firstLit && i <= c.lastLit;
                EXPECT_EQ (looksLike (pixelAt (image, geometry.dot (i)), *accent), lit)
                    << "dot " << i << " bipolar " << c.bipolar << " at " << c.proportion;
            }

            // The arc runs between the lit dots; probe it half-way between two of them.
            EXPECT_EQ (looksLike (pixelAt (image, geometry.arcBetweenDots (juce::jmin (c.firstLit, 19))), *accent), c.arc)
                << "arc, bipolar " << c.bipolar << " at " << c.proportion;
            knob.setLookAndFeel (nullptr);
        }
    });
}

TEST_F (ControlsTest, KnobDragCoversTheRangeIn220PixelsAndShiftDragsByVelocity)
{
    // Expected proportion after one Shift-drag event of the given length. The sine starts at its
    // lowest point, where the step is zero, and rises with speed to at most 0.12. For 20 pixels:
    // 0.05 + 19 / 200 = 0.145, sin (1.645 pi) is about -0.898, and 0.12 * 0.102 gives about
    // 0.0122.
    const auto velocityStep = [] (float pixels)
    {
        // JUCE's velocity drag with sensitivity 0.6, threshold 1 and offset 0.05 (rotary: 200 px top speed).
        const double speed = juce::jlimit (0.0, 200.0, (double) pixels);
        return 0.2 * 0.6 * (1.0 + std::sin (juce::MathConstants<double>::pi
                                            * (1.5 + juce::jmin (0.5, 0.05 + juce::jmax (0.0, speed - 1.0) / 200.0))));
    };

    struct Case { float dx, dy; bool shift; double expectedProportion; };
    // Without Shift the proportion is (dx - dy) / 220, limited to 1: 30 right and 25 up make 55
    // pixels, or 0.25, while 400 would give 1.82 and stops at 1.
    const Case cases[] = {
        { 55.0f, 0.0f, false, 0.25 },
        { 0.0f, -110.0f, false, 0.5 },           // up counts like right
        { 30.0f, -25.0f, false, 0.25 },
        { 400.0f, 0.0f, false, 1.0 },            // stops at the end
        { 20.0f, 0.0f, true, velocityStep (20.0f) },
        { 0.0f, -60.0f, true, velocityStep (60.0f) },
    };

    test::onMessageThread ([&]
    {
        VexoKnob knob (*processor, "mix", "MIX", &palette::accent, {}, false);
        knob.setBounds (0, 0, 82, 104);
        auto& slider = knob.getSlider();
        auto* mix = processor->parameters.getParameter ("mix");

        for (const auto& c : cases)
        {
            // Each case starts from zero, so the value after the drag is the distance travelled
            // and nothing is carried over from the case before.
            slider.setValue (0.0, juce::sendNotificationSync);
            const auto mods = c.shift ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)
                                      : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            const juce::Point<float> start (41.0f, 40.0f), end (start.x + c.dx, start.y + c.dy);
            slider.mouseDown (test::mouseAt (slider, start, mods));
            // The whole distance goes into one drag event. The Shift cases depend on that:
            // velocity mode adds a step per event, and the step is not proportional to the
            // distance, so splitting the drag would change the result.
            slider.mouseDrag (test::mouseAt (slider, end, mods, 1, start));
            slider.mouseUp (test::mouseAt (slider, end, mods, 1, start));

            // The tolerance leaves room for rounding to one decimal: the 20-pixel Shift case
            // expects about 1.224, and 1.2 passes.
            EXPECT_NEAR (slider.getValue(), 100.0 * c.expectedProportion, 0.051) << c.dx << "," << c.dy << " shift " << c.shift;
            EXPECT_NEAR (mix->convertFrom0to1 (mix->getValue()), slider.getValue(), 1.0e-3); // through the attachment
        }
        // These two check the model rather than the knob. A step of zero would let a knob that
        // ignores Shift-drags pass; the upper bound is a quarter of the plain drag, 0.0227 against
        // the step's 0.0122.
        EXPECT_GT (velocityStep (20.0f), 0.0);
        EXPECT_LT (velocityStep (20.0f), 20.0 / 220.0 / 4.0); // Shift really is finer
    });
}

TEST_F (ControlsTest, DoubleClickAndAltClickReturnTheOutputKnobToItsDefault)
{
    test::onMessageThread ([this]
    {
        VexoKnob knob (*processor, "output", "OUTPUT", &palette::accent4, "Output level", true);
        knob.setBounds (0, 0, 82, 104);
        auto& slider = knob.getSlider();
        auto* output = processor->parameters.getParameter ("output");

        // Synchronous notification makes the attachment write the parameter before setValue
        // returns, so the next line can read it at once.
        slider.setValue (-10.0, juce::sendNotificationSync);
        EXPECT_NEAR (output->convertFrom0to1 (output->getValue()), -10.0f, 1.0e-4f);
        slider.mouseDoubleClick (test::mouseAt (slider, { 41.0f, 40.0f }, juce::ModifierKeys::leftButtonModifier, 2));
        EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
        EXPECT_NEAR (output->convertFrom0to1 (output->getValue()), 0.0f, 1.0e-4f);

        // Moves away from the default again, otherwise the Alt-click below would have nothing to
        // undo.
        slider.setValue (7.3, juce::sendNotificationSync);
        const juce::ModifierKeys altClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        slider.mouseDown (test::mouseAt (slider, { 41.0f, 40.0f }, altClick));
        slider.mouseUp (test::mouseAt (slider, { 41.0f, 40.0f }, altClick));
        EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
        // The slider's own text must agree with the text the parameter gives for the same value.
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), output->getText (output->getValue(), 0));
    });
}

TEST_F (ControlsTest, AKnobWithoutItsParameterMovesButDrivesNothing)
{
    test::onMessageThread ([this]
    {
        // The attached knob is the control case: it shows that both flags are set when the
        // parameter exists, so their absence on the orphan comes from the unknown ID.
        VexoKnob attached (*processor, "grain", "GRAIN", &palette::accent2, {}, false);
        VexoKnob orphan (*processor, "noSuchParameter", "GHOST", &palette::accent2, "nothing", false);
        EXPECT_TRUE (attached.isAttached());
        EXPECT_TRUE (attached.getSlider().isDoubleClickReturnEnabled());
        EXPECT_FALSE (orphan.isAttached());
        EXPECT_FALSE (orphan.getSlider().isDoubleClickReturnEnabled());

        orphan.setBounds (0, 0, 82, 104);
        orphan.getSlider().setValue (0.3);
        EXPECT_DOUBLE_EQ (orphan.getSlider().getValue(), 0.3);
        // Neither building the two knobs nor moving the orphan may mark the processor as changed.
        EXPECT_FALSE (processor->dirty.load());
    });
}

//==============================================================================
TEST (DiceButton, AClickStartsARollAndCallsItsCallbackOnce)
{
    test::onMessageThread ([]
    {
        DiceButton dice ("STEPS", &palette::accent4);
        dice.setBounds (0, 0, 84, 38);
        dice.setVisible (true);
        int calls = 0;
        bool rollingWhenCalled = false;
        dice.onClick = [&] { ++calls; rollingWhenCalled = dice.isRolling(); };

        EXPECT_FALSE (dice.isRolling());
        // The point lies on the die itself, whose centre is at (21, 19) for a button 38 high.
        test::click (dice, { 20.0f, 19.0f });
        EXPECT_EQ (calls, 1);
        EXPECT_TRUE (rollingWhenCalled); // the roll starts before the randomiser runs
    });
}

TEST (DiceButton, FacesChangeEvery55MillisecondsAndTheLastOneStays)
{
    test::onMessageThread ([]
    {
        DiceButton dice ("TIME", &palette::accent);
        dice.setBounds (0, 0, 84, 38);
        dice.setVisible (true);
        // Seed before the click, so that the roll's first draw is also the first draw of the model
        // below.
        dice.setDiceSeed (1234);
        juce::Random model (1234); // draws the same faces

        test::click (dice, { 20.0f, 19.0f });
        const float dt = 1.0f / 64.0f; // exact in binary, so the half second ends on a frame
        float sinceFace = 0.0f;
        int expected = 0, draws = 0, frames = 0;
        bool first = true;
        while (dice.isRolling())
        {
            dice.tick (dt);
            ++frames;
            sinceFace -= dt;
            if (first || sinceFace <= 0.0f)
            {
                expected = model.nextInt (6) + 1;
                // The countdown restarts at the full interval and drops any overshoot. After a
                // draw, three frames leave 0.055 - 0.0469 = 0.0081 and the fourth goes below zero,
                // so draws fall on frames 1, 5, 9 and so on up to 29.
                sinceFace = DiceButton::faceInterval;
                first = false;
                ++draws;
            }
            ASSERT_EQ (dice.getFace(), expected) << "frame " << frames;
            // Ends the test if the roll never stops, instead of looping forever.
            ASSERT_LT (frames, 100);
        }
        EXPECT_EQ (frames, 32);                   // half a second
        EXPECT_EQ (draws, 8);                     // every fourth frame: the first after each 0.055 s
        for (int i = 0; i < 20; ++i)
            dice.tick (dt);
        EXPECT_EQ (dice.getFace(), expected);     // at rest, the last face stays
    });
}

TEST (DiceButton, PipsSitWhereTheFaceSays)
{
    test::onMessageThread ([]
    {
        applyTheme (0);
        // Pip positions are fractions of the die's side, measured from its top left corner.
        const juce::Point<float> centre { 0.5f, 0.5f }, corner { 0.27f, 0.27f }, side { 0.27f, 0.5f };
        struct Case { int face; bool centreLit, cornerLit, sideLit; };
        for (const auto& c : { Case { 1, true, false, false }, Case { 2, false, true, false }, Case { 5, true, true, false },
                               Case { 6, false, true, true } })
        {
            EXPECT_EQ (DiceButton::pipPositions (c.face).size(), c.face);
            // The lookup compares floats exactly, so the fractions above must be the same literals
            // that pipPositions uses.
            EXPECT_EQ (DiceButton::pipPositions (c.face).contains (centre), c.centreLit);
            EXPECT_EQ (DiceButton::pipPositions (c.face).contains (corner), c.cornerLit);
            EXPECT_EQ (DiceButton::pipPositions (c.face).contains (side), c.sideLit);
        }

        // Drawn: find a seed that rests on a 1 and one that rests on a 6, then probe the pips.
        const auto pixelOfPip = [] (int wantedFace, juce::Point<float> fraction)
        {
            // Every seed gets a fresh die, so the resting face depends on that seed alone.
            for (juce::int64 seed = 1; seed < 200; ++seed)
            {
                DiceButton dice ("ALL", &palette::accent2);
                dice.setBounds (0, 0, 86, 38);
                dice.setDiceSeed (seed);
                dice.setVisible (true);
                test::click (dice, { 20.0f, 19.0f });
                // 60 ticks of 0.01 s make 0.6 s, longer than the half-second roll, so the die is
                // at rest when drawn.
                for (int i = 0; i < 60; ++i)
                    dice.tick (0.01f);
                if (dice.getFace() != wantedFace)
                    continue;

                const auto image = dice.createComponentSnapshot (dice.getLocalBounds(), true, probeScale);
                // Repeats the button's layout for a height of 38: one unit off top and bottom
                // leaves 36, the die's side is 20.16 and its centre (21, 19). The corner pip at
                // 0.27 lands at about (16.4, 14.4), which is pixel (65, 57) in the snapshot.
                const float h = 36.0f, dieSide = h * 0.56f, cy = h * 0.5f + 1.0f, cx = cy + 2.0f;
                const juce::Point<float> at (cx - dieSide / 2.0f + fraction.x * dieSide, cy - dieSide / 2.0f + fraction.y * dieSide);
                return pixelAt (image, at);
            }
            // The transparent colour returned next would satisfy the EXPECT_FALSE probes, so the
            // missing seed has to be reported here.
            ADD_FAILURE() << "no seed gives face " << wantedFace;
            return juce::Colour();
        };
        const auto pip = palette::accent2.brighter (0.3f);
        EXPECT_TRUE (looksLike (pixelOfPip (1, centre), pip));
        EXPECT_FALSE (looksLike (pixelOfPip (1, corner), pip));
        EXPECT_TRUE (looksLike (pixelOfPip (6, corner), pip));
        EXPECT_TRUE (looksLike (pixelOfPip (6, side), pip));
        EXPECT_FALSE (looksLike (pixelOfPip (6, centre), pip));
    });
}

//==============================================================================
TEST (ThemeButton, MenuListsTheThemesWithTheCurrentOneTicked)
{
    test::onMessageThread ([]
    {
        // A theme other than the first, so a tick that simply stays on the first item is caught.
        applyTheme (2);
        const auto menu = ThemeButton::buildMenu();
        juce::PopupMenu::MenuItemIterator items (menu);
        // Asserts rather than expects, because getItem has a valid item only after next has
        // returned true.
        ASSERT_TRUE (items.next());
        EXPECT_TRUE (items.getItem().isSectionHeader);
        EXPECT_EQ (items.getItem().text, "THEME");
        for (int i = 0; i < (int) getThemes().size(); ++i)
        {
            ASSERT_TRUE (items.next());
            // Item IDs are the theme index plus one, as a popup menu reports 0 when it is
            // dismissed.
            EXPECT_EQ (items.getItem().itemID, i + 1);
            EXPECT_EQ (items.getItem().text, juce::String (getThemes()[(size_t) i].name));
            EXPECT_EQ (items.getItem().isTicked, i == 2);
        }
        ASSERT_TRUE (items.next());
        EXPECT_TRUE (items.getItem().isSeparator);
        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().itemID, ThemeButton::reducedMotionItem);
        EXPECT_EQ (items.getItem().text, "Reduced motion");
        EXPECT_FALSE (items.getItem().isTicked);
        EXPECT_FALSE (items.next()) << "\"Software drawing\" is for Windows only";
        // The theme is shared by the whole process, so it is put back for the tests that follow.
        applyTheme (0);
    });
}

TEST (ThemeButton, APressOpensTheMenuInTheEditorsLook)
{
    // Both objects live outside the lambdas because they must last through all three steps. The
    // button is still created and destroyed on the message thread, and lets go of the look before
    // the look is destroyed.
    VexoLookAndFeel look;
    std::unique_ptr<ThemeButton> button;
    test::onMessageThread ([&]
    {
        button = std::make_unique<ThemeButton>();
        button->setLookAndFeel (&look);
        button->setSize (110, 22);
        EXPECT_EQ (button->getTooltip(), "Colour theme (applies to every Vexotune window)");
        button->mouseDown (test::mouseAt (*button, { 50.0f, 11.0f }));
        auto* menu = test::findOpenMenu();
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (&menu->getLookAndFeel(), &look);
        juce::PopupMenu::dismissAllActiveMenus();
    });
    // Dismissed menus close through the message queue, so messages must run between the dismissal
    // and the check that no menu is left.
    test::letMessagesRun (50);
    test::onMessageThread ([&]
    {
        EXPECT_EQ (test::findOpenMenu(), nullptr);
        button->setLookAndFeel (nullptr);
        button.reset();
    });
}

TEST (ThemeButton, AChoiceIsSavedAndRecoloursAnotherOpenEditorAtItsNextFrame)
{
    test::onMessageThread ([]
    {
        // Unlike a plain applyTheme, this also stores the choice; the check for "Neon" in the
        // settings relies on it.
        selectTheme (0);
        VexotuneProcessor otherProcessor;
        std::unique_ptr<VexotuneEditor> other (dynamic_cast<VexotuneEditor*> (otherProcessor.createEditor()));
        // Lets the editor take up the current theme first, so that a later change of colour can
        // only come from the menu choice.
        other->getContent().tick (0.03f);
        const int generation = themeGeneration.load();

        ThemeButton::handleMenuResult (0); // dismissed
        EXPECT_EQ (themeGeneration.load(), generation);
        EXPECT_EQ (getSharedSettings().getValue ("theme"), "Neon");

        // Item 5 is the theme at index 4.
        ThemeButton::handleMenuResult (5); // "Mint Night"
        // A second PropertiesFile loads from disk, which proves that the choice was written out
        // and not merely held in memory by the shared settings.
        juce::PropertiesFile reread (sharedSettingsOptions());
        EXPECT_EQ (reread.getValue ("theme"), "Mint Night");
        // The open editor keeps its old colours until its own tick notices the change.
        EXPECT_NE (other->getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xFF08100C));
        other->getContent().tick (0.03f);
        EXPECT_EQ (other->getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xFF08100C));

        // The editor is destroyed while its processor still exists, and then the stored theme is
        // reset for later tests.
        other.reset();
        selectTheme (0);
    });
}

TEST (ThemeButton, LongNamesShrinkInsteadOfOverflowing)
{
    test::onMessageThread ([]
    {
        for (const float width : { 110.0f, 70.0f })
        {
            // Width left for the name after the fixed parts: 57 units at 110 wide, but only 17 at
            // 70. The extra 0.5 allowed below absorbs rounding in the text measurement.
            const float room = juce::jmax (0.0f, width - 0.5f - 38.5f - 14.0f);
            const auto font = ThemeButton::nameFont ("Mint Night", width);
            EXPECT_LE (juce::GlyphArrangement::getStringWidth (font, "Mint Night"), room + 0.5f) << width;
        }
        EXPECT_FLOAT_EQ (ThemeButton::nameFont ("Neon", 110.0f).getHeight(), 10.5f); // fits: unchanged
    });
}
} // namespace
