#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The help sheet over the whole editor: what every control does. Any press closes it.
class AboutOverlay : public juce::Component
{
public:
    AboutOverlay() = default;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override { setVisible (false); }

    // "v1.1.1   VST3 / LV2 / Standalone   Created by @Kestrowe": the project's version and the
    // formats this build ships.
    static juce::String creditLine();

    // The help lines, each a label padded to 17 characters and its text.
    static const juce::StringArray& helpLines();

    // The font of the help lines: the longest fits the text column whole.
    static juce::Font helpFont();

    static constexpr int panelWidth = 600;
    static constexpr int panelHeight = 470;
    static constexpr int textLeft = 30, textWidth = 540; // the text column, from the panel's left
    static constexpr int firstRowTop = 90, rowHeight = 19;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};
