// PNG snapshots of the controls, the preset bar, the save overlay, the logo and the about sheet
// in "Neon" and "Amber CRT", to be looked at (build/snapshots/).

#include "editor/AboutOverlay.h"
#include "editor/DiceButton.h"
#include "editor/Palette.h"
#include "editor/PresetBar.h"
#include "editor/RobotLogo.h"
#include "editor/SaveOverlay.h"
#include "editor/ThemeButton.h"
#include "editor/VexoKnob.h"
#include "editor/VexotuneEditor.h"
#include "tests/support/MessageThread.h"
#include "tests/support/PixelProbes.h"
#include "tests/support/Snapshots.h"
#include "tests/support/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
// Theme numbers as applyTheme takes them: 0 is Neon, 2 is Amber CRT.
constexpr int snapshotThemes[] = { 0, 2 };

// A plain background with the editor's look-and-feel, to lay components out on.
class Board : public juce::Component
{
public:
    Board (int width, int height)
    {
        // Child components without a look-and-feel of their own take their parent's, so setting it
        // here covers whatever is laid out on the board.
        setLookAndFeel (&look);
        setSize (width, height);
        setOpaque (true);
    }

    // `look` is destroyed before the Component base, which must not be left pointing at it.
    ~Board() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (palette::background); }

    // The scale multiplies the pixels: a 300 by 240 board at scale 2 gives a 600 by 480 picture.
    juce::Image snapshot (float scale) { return createComponentSnapshot (getLocalBounds(), true, scale); }

    VexoLookAndFeel look;
};

// Runs `render` once per snapshot theme with a fresh processor; the palette returns to Neon.
void forEachTheme (const std::function<void (VexotuneProcessor&, const juce::String& themeName)>& render)
{
    test::onMessageThread ([&]
    {
        for (const int theme : snapshotThemes)
        {
            // The palette is global, so the theme is set before `render` builds or paints
            // anything.
            applyTheme (theme);
            VexotuneProcessor processor;
            render (processor, test::themeSlug (theme));
        }
        // A failed ASSERT inside `render` returns from `render` only, so the palette is still put
        // back for the tests that follow.
        applyTheme (0);
    });
}

// The real editor, in the theme now applied: the logo and the sheets are drawn inside it, with
// its look-and-feel, over its own controls.
std::unique_ptr<VexotuneEditor> makeEditor (VexotuneProcessor& processor)
{
    // createEditor hands ownership to the caller. The editor must be gone before its processor,
    // which holds here because callers keep it in a local of `render` while the processor belongs
    // to forEachTheme.
    return std::unique_ptr<VexotuneEditor> (dynamic_cast<VexotuneEditor*> (processor.createEditor()));
}

TEST (ComponentSnapshots, KnobsAtMinimumCentreAndMaximum)
{
    forEachTheme ([] (VexotuneProcessor& processor, const juce::String& theme)
    {
        Board board (300, 240);
        // Declared after the board, so the knobs are destroyed first and leave a parent that still
        // exists.
        std::vector<std::unique_ptr<VexoKnob>> knobs;
        const double positions[] = { 0.0, 0.5, 1.0 };
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
            {
                // The top row holds one-way knobs, the bottom row knobs whose value is drawn from
                // the centre.
                const bool bipolar = row == 1;
                auto knob = std::make_unique<VexoKnob> (processor, bipolar ? "glideCurve" : "mix", bipolar ? "CURVE" : "MIX",
                                                        bipolar ? &palette::accent3 : &palette::accent, juce::String(), bipolar);
                board.addAndMakeVisible (*knob);
                knob->setBounds (12 + column * 96, 12 + row * 112, 82, 104);
                // Positions are fractions of the slider's travel, turned into values by the slider
                // itself, so the test need not know either parameter's range.
                knob->getSlider().setValue (knob->getSlider().proportionOfLengthToValue (positions[column]));
                knobs.push_back (std::move (knob));
            }
        test::writePng (board.snapshot (2.0f), "knobs-" + theme);
    });
}

TEST (ComponentSnapshots, DiceAtRestAndMidRoll)
{
    forEachTheme ([] (VexotuneProcessor&, const juce::String& theme)
    {
        Board board (380, 100);
        const char* labels[] = { "STEPS", "TIME", "RANGE", "ALL" };
        const juce::Colour* accents[] = { &palette::accent4, &palette::accent, &palette::accent3, &palette::accent2 };
        std::vector<std::unique_ptr<DiceButton>> dice;
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 4; ++i)
            {
                auto die = std::make_unique<DiceButton> (labels[i], accents[i]);
                board.addAndMakeVisible (*die);
                die->setBounds (6 + i * 92, 8 + row * 46, i == 3 ? 86 : 84, 38);
                // Both rows use the same seed per column, so each die in the bottom row is caught
                // in the very roll that the one above it has finished. The seed must be set before
                // the click starts the roll.
                die->setDiceSeed (10 + i);
                test::click (*die, { 20.0f, 19.0f });
                // Top row: rolled to rest. Bottom row: caught at 15 %, 30 %, 50 % and 70 % of a roll.
                const float rolled = row == 0 ? 1.0f : std::array<float, 4> { 0.15f, 0.3f, 0.5f, 0.7f }[(size_t) i];
                // The small margin absorbs rounding: a sum of 0.025 steps that lands a hair under
                // the target would otherwise earn one tick too many.
                for (float t = 0.0f; t < rolled * DiceButton::rollSeconds - 1.0e-4f; t += 0.025f)
                    die->tick (0.025f);
                if (row == 0 && i == 1)
                    die->setState (juce::Button::buttonOver); // one highlighted
                dice.push_back (std::move (die));
            }
        test::writePng (board.snapshot (2.0f), "dice-" + theme);
    });
}

TEST (ComponentSnapshots, ThemeButtonAndItsMenu)
{
    forEachTheme ([] (VexotuneProcessor&, const juce::String& theme)
    {
        Board board (260, 40);
        ThemeButton normal, narrow;
        board.addAndMakeVisible (normal);
        board.addAndMakeVisible (narrow);
        normal.setBounds (8, 9, 110, 22);
        narrow.setBounds (130, 9, 72, 22); // the name shrinks
        test::writePng (board.snapshot (3.0f), "themebutton-" + theme);

        // The menu opens on the press itself; no release is sent.
        normal.mouseDown (test::mouseAt (normal, { 50.0f, 11.0f }));
        auto* menu = test::findOpenMenu();
        ASSERT_NE (menu, nullptr);
        test::writePng (menu->createComponentSnapshot (menu->getLocalBounds(), true, 2.0f), "thememenu-" + theme);
        juce::PopupMenu::dismissAllActiveMenus();
    });
    // Dismissed menus finish closing through messages, which can run only after forEachTheme has
    // given the message thread back. Waiting here keeps them out of the next test.
    test::letMessagesRun (50);
}

TEST (ComponentSnapshots, PresetBars)
{
    forEachTheme ([] (VexotuneProcessor& processor, const juce::String& theme)
    {
        getUserPresetFolder().deleteRecursively();
        Board board (410, 260);
        // All five bars share one processor, so they can't show different presets at once. The
        // picture is therefore put together from two snapshots, one for each state.
        PresetBar factory (processor), flashing (processor), user (processor), narrow (processor), narrower (processor);
        int y = 8;
        for (auto* bar : { &factory, &flashing, &user, &narrow, &narrower })
        {
            board.addAndMakeVisible (bar);
            bar->setBounds (8, y, bar == &narrow ? 144 : (bar == &narrower ? 100 : 394), 42);
            y += 50;
        }

        processor.applyFactoryPreset (10);
        factory.tick (1.0f);   // flash over
        flashing.tick (0.1f);  // caught just after a preset change
        // Taken before the user preset exists; the second snapshot would draw the first two bars
        // over a changed processor.
        const auto factoryImage = board.snapshot (2.0f);

        processor.setParameterPlain ("mix", 50.0f);
        // Saving also makes "My Lead" the processor's current preset, with MIX stored as 50. The
        // change to 60 that follows leaves the parameters different from the file.
        ASSERT_TRUE (processor.saveUserPreset (getUserPresetFolder().getChildFile ("My Lead.vexotune")));
        processor.setParameterPlain ("mix", 60.0f); // edited after saving
        // The bars pick up the new preset when ticked, so only the last three are.
        for (auto* bar : { &user, &narrow, &narrower })
            bar->tick (1.0f);

        // Rows 1-2 show the factory preset as it was; rows 3-5 the edited user preset.
        juce::Image image (juce::Image::ARGB, factoryImage.getWidth(), factoryImage.getHeight(), true);
        {
            juce::Graphics g (image);
            g.drawImageAt (board.snapshot (2.0f), 0, 0);
            // Rows are 50 units apart from 8, so the third starts at 108, or 216 pixels at scale
            // 2. Copying the strip above it replaces the first two rows and touches none of the
            // others.
            g.drawImage (factoryImage, 0, 0, image.getWidth(), 2 * 108, 0, 0, image.getWidth(), 2 * 108);
        }
        test::writePng (image, "presetbar-" + theme);
        getUserPresetFolder().deleteRecursively();
    });
}

TEST (ComponentSnapshots, SaveOverlayEmptyPrefilledAndFailed)
{
    forEachTheme ([] (VexotuneProcessor& processor, const juce::String& theme)
    {
        getUserPresetFolder().deleteRecursively();
        Board board (520, 250);
        SaveOverlay overlay (processor);
        // Added hidden: open() is what shows the overlay.
        board.addChildComponent (overlay);
        overlay.setBounds (board.getLocalBounds());

        // Applied before open(), so that there is a preset name to prefill the field with.
        processor.applyFactoryPreset (10);
        overlay.open();
        test::writePng (board.snapshot (1.5f), "saveoverlay-prefilled-" + theme);

        overlay.getNameField().setText ({}, false);
        test::writePng (board.snapshot (1.5f), "saveoverlay-empty-" + theme);

        const auto folder = getUserPresetFolder();
        folder.getParentDirectory().createDirectory();
        // A plain file now stands where the preset folder belongs. saveUserPreset can't create the
        // directory and returns false, which brings up the error message on any system without
        // touching permissions.
        folder.replaceWithText ("not a folder");
        overlay.getNameField().setText ("Siren but louder", false);
        overlay.save();
        EXPECT_TRUE (overlay.getStatusMessage().startsWith ("Could not write "));
        test::writePng (board.snapshot (1.5f), "saveoverlay-error-" + theme);
        // Left in place, the file would make later saves fail as well.
        folder.deleteFile();
    });
}

// The eyes in the pitch's colour: how many of the visor's pixels have it, and how high they sit
// on average (in the logo's units).
struct Eyes
{
    int pixels = 0;
    float centreY = 0.0f;
};

// Searches only the visor, x 10 to 44 and y 20 to 34 in logo units; at scale 2 that is 68 by 28
// pixels. Each pixel is tested as a rectangle of its own, because its row is needed for the
// average.
Eyes eyesIn (const juce::Image& logo, float scale, juce::Colour colour)
{
    Eyes eyes;
    double ySum = 0.0;
    for (int y = (int) (20 * scale); y < (int) (34 * scale); ++y)
        for (int x = (int) (10 * scale); x < (int) (44 * scale); ++x)
            if (test::pixelsNear (logo, { x, y, 1, 1 }, colour) == 1)
            {
                ++eyes.pixels;
                // Measured at the pixel's centre: row 40 at scale 2 counts as 20.25 units.
                ySum += (y + 0.5) / scale;
            }
    // With no matching pixel the height stays 0 instead of dividing by zero.
    eyes.centreY = eyes.pixels > 0 ? (float) (ySum / eyes.pixels) : 0.0f;
    return eyes;
}

TEST (ComponentSnapshots, LogoAtThreePitchesOpenAndMidBlink)
{
    forEachTheme ([] (VexotuneProcessor& processor, const juce::String& theme)
    {
        constexpr float scale = 2.0f;
        // Three rows of two cells, each 330 by 60 units: 1320 by 360 pixels.
        juce::Image sheet (juce::Image::ARGB, (int) (2 * 330 * scale), (int) (3 * 60 * scale), true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colours::black);

        const float pitches[] = { -24.0f, 0.0f, 24.0f };
        Eyes open[3], blinking[3];
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
            {
                // A new editor for each cell starts the logo's clock at zero; with the same blink
                // seed, the blink comes at the same moment in every row.
                auto editor = makeEditor (processor);
                auto& content = editor->getContent();
                auto& logo = content.getLogo();
                logo.setBlinkSeed (3);
                // Set directly, as no audio runs here to move the pitch; the next tick takes it
                // up.
                processor.currentPitch = pitches[row];
                processor.currentStep = row;
                // Left: eyes open, between blinks. Right: caught as a blink reopens them.
                logo.tick (column == 0 ? 1.5f : 2.4375f, false);
                // Brings the right-hand logo to 2.5 seconds, a sixteenth of a second after the
                // larger step, which lands inside the blink.
                if (column == 1)
                    logo.tick (0.0625f, false);
                // Drawn at the scale its kept pictures are rendered at, as in a window of that scale.
                juce::Desktop::getInstance().setGlobalScaleFactor (scale);
                const auto image = content.createComponentSnapshot (logo.getBounds(), true, scale);
                // The scale factor belongs to the whole desktop, so it is restored before anything
                // else is laid out or drawn.
                juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
                (column == 0 ? open : blinking)[row] = eyesIn (image, scale, pitchColour (pitches[row]));
                g.drawImageAt (image, (int) (column * 330 * scale), (int) (row * 60 * scale));
            }
        test::writePng (sheet, "logo-" + theme);

        for (int row = 0; row < 3; ++row)
        {
            EXPECT_GT (open[row].pixels, 150) << theme << ": eyes in the colour of " << pitches[row];
            // Half-closed means under three quarters of the open count: with 200 pixels open,
            // fewer than 150 may remain.
            EXPECT_LT (blinking[row].pixels, open[row].pixels * 3 / 4) << theme << ": half-closed at " << pitches[row];
        }
        // Higher pitches lift the eyes (up to 1.8 units either way).
        EXPECT_LT (open[2].centreY, open[1].centreY - 1.0f) << theme;
        // y grows downwards, so higher eyes have the smaller centre. Asking for 1 unit of the 1.8
        // leaves room for edge pixels that blend with the visor.
        EXPECT_LT (open[1].centreY, open[0].centreY - 1.0f) << theme;
    });
}

TEST (ComponentSnapshots, AboutSheetOverTheEditor)
{
    forEachTheme ([] (VexotuneProcessor& processor, const juce::String& theme)
    {
        auto editor = makeEditor (processor);
        auto& content = editor->getContent();
        // The sheet is opened as a user would, by clicking the logo, so that path is tested along
        // with the picture.
        test::click (content.getLogo(), { 30.0f, 26.0f });
        ASSERT_TRUE (content.getAboutOverlay().isVisible());
        content.tick (1.0f / 30.0f);
        // Taken from the whole editor, so the controls behind the sheet are in the picture too.
        test::writePng (editor->createComponentSnapshot (editor->getLocalBounds()), "about-" + theme);
    });
}
} // namespace
