#pragma once

#include "displays/DisplayHelpers.h"
#include "editor/Drawing.h"
#include "editor/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Holds the place of a display that is not in this build yet: the empty panel with its title,
// ticked like the real one so Content's frame loop does not change when the display arrives.
class PendingDisplay : public juce::Component
{
public:
    explicit PendingDisplay (const juce::String& displayTitle) : title (displayTitle) {}

    void tick (float, bool, bool) {}

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat();
        drawPanel (g, area, 14.0f, palette::accent2);
        drawPanelTitle (g, area, title, palette::accent2);
    }

private:
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PendingDisplay)
};
