// Renders the editor and its widgets to PNG files to be looked at (build/snapshots/).

#include "displays/DisplayHelpers.h"
#include "editor/Palette.h"
#include "editor/VexotuneEditor.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

namespace
{
using test::writeSnapshot;

TEST (EditorSnapshots, EveryThemeAtTwoSizes)
{
    test::onMessageThread ([]
    {
        // One processor serves every round, while each round builds a new editor; declared out
        // here, it outlives them all.
        VexotuneProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        for (int theme = 0; theme < (int) getThemes().size(); ++theme)
        {
            applyTheme (theme);
            for (const int width : { 1120, 1600 })
            {
                // Set before createEditor(), so that the new editor opens at this width.
                processor.uiWidth = width;
                // createEditor() hands over ownership, and the pointer deletes the editor at the
                // end of the round.
                std::unique_ptr<VexotuneEditor> editor (dynamic_cast<VexotuneEditor*> (processor.createEditor()));
                // One tick lets the displays take up the processor's state before the picture is
                // taken.
                editor->getContent().tick (0.03f);
                // Spaces go and letters become small: a theme called "Two Words" would give
                // "editor-twowords-1120".
                const auto name = juce::String (getThemes()[(size_t) theme].name).removeCharacters (" ").toLowerCase();
                writeSnapshot (editor->createComponentSnapshot (editor->getLocalBounds()), "editor-" + name + "-" + juce::String (width));
            }
        }
        // The theme is global, so the first one is put back for later tests.
        applyTheme (0);
    });
}

TEST (EditorSnapshots, Widgets)
{
    test::onMessageThread ([]
    {
        applyTheme (0);
        // Declared before the board, so it is destroyed after the components that use it.
        VexoLookAndFeel look;

        juce::Component board;
        board.setLookAndFeel (&look);
        board.setSize (560, 300);
        board.setOpaque (true);

        juce::Slider normal (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        juce::Slider bipolar (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        normal.setRange (0.0, 1.0);
        normal.setValue (0.7);
        bipolar.setRange (-1.0, 1.0);
        // On a range of -1 to 1 this is 30% of the travel, left of the centre.
        bipolar.setValue (-0.4);
        bipolar.getProperties().set ("bipolar", true);
        setAccent (bipolar, &palette::accent2);

        juce::ToggleButton off ("SPRING"), on ("AUTOMATION");
        on.setToggleState (true, juce::dontSendNotification);

        for (auto* c : std::initializer_list<juce::Component*> { &normal, &bipolar, &off, &on })
            board.addAndMakeVisible (c);
        normal.setBounds (20, 20, 110, 110);
        bipolar.setBounds (150, 20, 110, 110);
        off.setBounds (290, 30, 120, 40);
        on.setBounds (290, 80, 150, 40);

        juce::Image image (juce::Image::ARGB, 560, 300, true);
        {
            // The inner block ends the Graphics object before the image is written.
            juce::Graphics g (image);
            g.fillAll (palette::background);
            // Paints the board and its children without a window. The background has to come
            // before it and the digits after it, or they would be covered.
            board.paintEntireComponent (g, true);
            drawSevenSegment (g, "-12.5", { 20.0f, 160.0f, 240.0f, 56.0f }, palette::accent, juce::Justification::left, 1.0f);
            drawSevenSegment (g, "x1.26", { 20.0f, 230.0f, 240.0f, 56.0f }, palette::accent3, juce::Justification::left, 1.0f);
            drawSevenSegment (g, "+7", { 290.0f, 160.0f, 240.0f, 56.0f }, palette::accent4, juce::Justification::right, 0.0f);
            drawPanelTitle (g, { 280.0f, 220.0f, 260.0f, 60.0f }, "PITCH WHEEL", palette::accent);
        }
        // Detached before the look and feel goes out of scope.
        board.setLookAndFeel (nullptr);
        writeSnapshot (image, "widgets");
    });
}
} // namespace
