#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// An invisible stand-in for one pitch a display draws (the wheel, a limit, a step), so that
// screen readers can find it, read it ("+7.00 st") and set it. It paints nothing and lets the
// mouse through to the display under it.
class AccessibleValue : public juce::Component
{
public:
    struct Binding
    {
        std::function<double()> read;                        // semitones
        std::function<void (double)> write;                  // semitones, as one host gesture
        std::function<juce::Range<double>()> range;          // what may be set, in semitones
    };

    AccessibleValue (const juce::String& title, Binding);

    // "+7.00 st", "-0.50 st", "0.00 st".
    static juce::String formatSemitones (double semitones);

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    class ValueInterface;

    Binding binding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccessibleValue)
};
