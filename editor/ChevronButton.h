#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset bar's previous / next arrow.
class ChevronButton : public juce::Button
{
public:
    ChevronButton (const juce::String& name, bool pointsRight);

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    bool pointsRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChevronButton)
};
