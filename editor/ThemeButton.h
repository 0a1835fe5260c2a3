#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The colour-theme selector: the current theme's pitch colours and name, and a menu of the
// themes. A choice applies to every open window of the plug-in and is remembered.
class ThemeButton : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    ThemeButton();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

    // The theme menu: a "THEME" header, then the themes as items 1 … 6, the current one ticked;
    // then "Reduced motion", and on Windows "Software drawing", each ticked when chosen.
    static juce::PopupMenu buildMenu();
    static constexpr int softwareDrawingItem = 100;
    static constexpr int reducedMotionItem = 101;

    // The menu's answer: 0 (dismissed) does nothing, "Reduced motion" and "Software drawing"
    // turn themselves on or off, item r selects theme r - 1.
    static void handleMenuResult (int result);

    // The name's font: shrunk (never cut short) to the room left between swatches and chevron.
    static juce::Font nameFont (const juce::String& name, float buttonWidth);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeButton)
};
