// Hover, drag and press as the window takes them: the real pointer (xdotool) over the editor on
// the suite's X server, and the pixels read through the children's cached images.

#include "editor/Palette.h"
#include "editor/VexotuneEditor.h"
#include "presets/UserPresets.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/PixelProbes.h"
#include "tests/support/XdoTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
using Content = VexotuneEditor::Content;

class PointerStateTest : public test::EditorTest
{
protected:
    void SetUp() override
    {
        test::EditorTest::SetUp();
        test::onMessageThread ([this]
        {
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
        });
        test::letMessagesRun (200);
        test::onMessageThread ([this] { origin = editor->getScreenPosition(); });
    }

    Content& content() { return editor->getContent(); }

    // Moves the pointer to a canvas point (the window is at 1120 × 700: one canvas unit per pixel).
    void pointerTo (juce::Point<int> canvas)
    {
        ASSERT_TRUE (test::xdotool ({ "mousemove", juce::String (origin.x + canvas.x), juce::String (origin.y + canvas.y) }));
    }

    // Lets the message thread take the pointer's events until `condition` holds (at most 5 s).
    // A window just mapped may miss the first move: every half second the pointer moves again.
    bool waitFor (const std::function<bool()>& condition, std::optional<juce::Point<int>> keepAt = {})
    {
        for (int waited = 0; waited < 5000; waited += 20)
        {
            if (keepAt.has_value() && waited > 0 && waited % 500 == 0)
                pointerTo (*keepAt);
            bool met = false;
            test::onMessageThread ([&] { met = condition(); });
            if (met)
                return true;
            test::letMessagesRun (20);
        }
        return false;
    }

    // How many pixels of a canvas area, drawn as the window draws it (through the cached
    // images), lie within a few levels of `colour`.
    int pixelsNear (juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        test::onMessageThread ([&]
        {
            const auto image = content().createComponentSnapshot (area, true, 1.0f);
            count = test::pixelsNear (image, image.getBounds(), colour);
        });
        return count;
    }

    juce::Point<int> origin;
};

TEST_F (PointerStateTest, AKnobLightsWhileHoveredOrDraggedAndDimsWhenThePointerLeaves)
{
    VexoKnob* knob = nullptr;
    juce::Rectangle<int> caption;
    juce::Colour accent;
    test::onMessageThread ([&]
    {
        knob = content().getKnobs()[0];
        caption = knob->getBounds().withHeight (14);
        accent = getAccent (knob->getSlider(), palette::accent);
    });
    const auto centre = knob->getBounds().getCentre();
    const juce::Point<int> away { 560, 690 }; // the canvas's bottom edge, over no control

    // isMouseOver() reads where the pointer is now, which can be before JUCE has handled its
    // move; the knob repaints when the exit reaches it, once JUCE's pointer has left it.
    const auto left = [&]
    {
        auto& slider = knob->getSlider();
        const auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        return ! slider.isMouseOver() && under != &slider && ! slider.isParentOf (under);
    };

    pointerTo (away);
    ASSERT_TRUE (waitFor (left, away));
    EXPECT_EQ (pixelsNear (caption, accent), 0) << "dim before the pointer comes";

    pointerTo (centre);
    ASSERT_TRUE (waitFor ([&] { return knob->getSlider().isMouseOver(); }, centre));
    EXPECT_GT (pixelsNear (caption, accent), 8) << "hover lights the caption";

    pointerTo (away);
    ASSERT_TRUE (waitFor (left, away));
    EXPECT_EQ (pixelsNear (caption, accent), 0) << "leaving dims it";

    // Drag up and let go away from the knob: lit while dragging, dim once released.
    pointerTo (centre);
    ASSERT_TRUE (test::xdotool ({ "mousedown", "1" }));
    for (int dy = 10; dy <= 60; dy += 10)
        pointerTo (centre - juce::Point<int> (0, dy));
    ASSERT_TRUE (waitFor ([&] { return knob->getSlider().isMouseButtonDown(); }));
    EXPECT_GT (pixelsNear (caption, accent), 8) << "dragging lights the caption";
    pointerTo (away);
    ASSERT_TRUE (test::xdotool ({ "mouseup", "1" }));
    ASSERT_TRUE (waitFor ([&] { return ! knob->getSlider().isMouseButtonDown(); }));
    EXPECT_EQ (pixelsNear (caption, accent), 0) << "released away from the knob, it dims";
}

TEST_F (PointerStateTest, TheNameBoxOutlineGlowsOnlyWhileThePointerIsOverIt)
{
    PresetBar* bar = nullptr;
    juce::Rectangle<int> box;
    test::onMessageThread ([&]
    {
        bar = &content().getPresetBar();
        box = bar->getNameBox() + bar->getPosition();
    });
    // The outline's left edge, away from the text: rim or accent.
    const auto outline = juce::Rectangle<int> (box.getX(), box.getCentreY() - 6, 2, 12);
    const auto glowing = palette::accent.interpolatedWith (palette::background, 0.2f); // accent at 0xCC

    pointerTo (box.getCentre());
    ASSERT_TRUE (waitFor ([&] { return bar->isNameBoxHot(); }, box.getCentre()));
    EXPECT_GT (pixelsNear (outline, glowing), 3);

    const juce::Point<int> away { 560, 690 };
    pointerTo (away);
    ASSERT_TRUE (waitFor ([&] { return ! bar->isNameBoxHot(); }, away));
    EXPECT_EQ (pixelsNear (outline, glowing), 0);
}

TEST_F (PointerStateTest, TheSaveSheetKeepsPressesInsideItsBoxAndSavesFromItsOwnButton)
{
    const auto saved = getUserPresetFolder().getChildFile ("Init (mine).vexotune");
    saved.deleteFile();

    // Canvas places, as the window shows them.
    juce::Rectangle<int> barSave, box, sheetSave;
    SaveOverlay* sheet = nullptr;
    juce::Button* barSaveButton = nullptr;
    test::onMessageThread ([&]
    {
        auto& bar = content().getPresetBar();
        sheet = &content().getSaveOverlay();
        barSaveButton = &bar.getSaveButton();
        barSave = content().getLocalArea (&bar.getSaveButton(), bar.getSaveButton().getLocalBounds());
        box = sheet->getBox() + sheet->getPosition();
        sheetSave = content().getLocalArea (&sheet->getSaveButton(), sheet->getSaveButton().getLocalBounds());
    });

    // Each press waits until the window has seen the pointer arrive where it aims.
    pointerTo (barSave.getCentre());
    ASSERT_TRUE (waitFor ([&] { return barSaveButton->isMouseOver(); }, barSave.getCentre()));
    ASSERT_TRUE (test::xdotool ({ "click", "1" }));
    ASSERT_TRUE (waitFor ([&] { return sheet->isVisible(); }));

    // Inside the box, left of its buttons: over the time glass, which must not take the press.
    const juce::Point<int> inside { box.getX() + 60, box.getY() + 150 };
    pointerTo (inside);
    ASSERT_TRUE (waitFor ([&] { return sheet->isMouseOver (false); }, inside));
    ASSERT_TRUE (test::xdotool ({ "click", "1" }));
    test::letMessagesRun (300);
    test::onMessageThread ([&]
    {
        EXPECT_TRUE (sheet->isVisible()) << "a press inside the box keeps the sheet open";
        EXPECT_EQ (content().getComponentAt (inside), sheet);
    });
    EXPECT_FALSE (saved.existsAsFile());

    pointerTo (sheetSave.getCentre());
    ASSERT_TRUE (waitFor ([&] { return sheet->getSaveButton().isMouseOver(); }, sheetSave.getCentre()));
    ASSERT_TRUE (test::xdotool ({ "click", "1" }));
    ASSERT_TRUE (waitFor ([&] { return ! sheet->isVisible(); }));
    EXPECT_TRUE (saved.existsAsFile());
    saved.deleteFile();
}
// JUCE's tooltip window asks the X server where the pointer is on two timers for as long as it
// exists: it exists only while the pointer is over the editor, and still shows its tips there.
TEST_F (PointerStateTest, TooltipsWatchThePointerOnlyWhileItIsOverTheEditor)
{
    const juce::Point<int> outside { 1500, 900 }; // the window covers 1120 x 700 from the corner
    const auto leave = [&]
    {
        return test::xdotool ({ "mousemove", juce::String (origin.x + outside.x), juce::String (origin.y + outside.y) });
    };
    ASSERT_TRUE (leave());
    ASSERT_TRUE (waitFor ([&] { return content().getTooltipWindow() == nullptr; }));

    // JUCE shows tips only in the active application: the window takes the keyboard focus, as a
    // host's window does when the user works in it.
    juce::Point<int> logo;
    test::onMessageThread ([&]
    {
        logo = content().getLogo().getBounds().getCentre();
        editor->getPeer()->grabFocus();
    });
    ASSERT_TRUE (waitFor ([] { return juce::Process::isForegroundProcess(); }));
    pointerTo (logo);
    ASSERT_TRUE (waitFor ([&]
    {
        auto* tip = content().getTooltipWindow();
        return tip != nullptr && tip->isVisible() && tip->getBounds().getY() > logo.y
            && content().getChildren().getLast() == tip;
    }, logo)) << "the logo's tip, below the pointer and over everything";

    ASSERT_TRUE (leave());
    EXPECT_TRUE (waitFor ([&] { return content().getTooltipWindow() == nullptr; }));
}
} // namespace
