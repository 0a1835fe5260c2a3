#pragma once

#include "engine/VexotuneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The dimmed sheet over the editor in which the user names the current sound and saves it as a
// user preset file. Return saves; Escape, CANCEL or a click outside the box closes it.
class SaveOverlay : public juce::Component
{
public:
    explicit SaveOverlay (VexotuneProcessor&);

    // Shows the overlay with the preset's name (plus " (mine)" for a factory preset) selected.
    void open();
    void save();
    void cancel();

    void resized() override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::Rectangle<int> getBox() const;
    const juce::String& getStatusMessage() const noexcept { return statusMessage; }
    juce::TextEditor& getNameField(); // made when first needed
    juce::Button& getSaveButton() noexcept { return saveButton; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }

    // The message line's text and font for `width`: a long path first shrinks (to 8 px at the
    // least), then loses its start rather than its end, where the file name is.
    static std::pair<juce::String, juce::Font> fitMessageLine (const juce::String& message, juce::Font font, float width);

    static constexpr int boxWidth = 440;
    static constexpr int boxHeight = 190;
    static constexpr int margin = 24; // the sheet's inner margin, on both sides
    static constexpr int innerWidth = boxWidth - 2 * margin;

private:
    VexotuneProcessor& processor;
    // JUCE's text editor keeps a global mouse listener for as long as it exists, and with one the
    // desktop asks the window system where the pointer is ten times a second: the field exists
    // only while the sheet is open.
    std::unique_ptr<juce::TextEditor> nameField;
    juce::TextButton saveButton { "SAVE" };
    juce::TextButton cancelButton { "CANCEL" };
    juce::String statusMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveOverlay)
};
