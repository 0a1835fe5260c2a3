/*
 * Presents a value in semitones to screen readers as a slider. The component owns the Binding, and
 * the interface it hands to its accessibility handler reads, writes and asks for the range through
 * it, so no second copy of the value can go stale.
 */
#include "displays/AccessibleValue.h"

#include "presets/NumberText.h"

#include <cmath>

class AccessibleValue::ValueInterface : public juce::AccessibilityValueInterface
{
public:
    explicit ValueInterface (const Binding& b) : binding (b) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return binding.read(); }
    juce::String getCurrentValueAsString() const override { return formatSemitones (getCurrentValue()); }
    // Typed by a screen reader's user: "nan" is not a value and changes nothing.
    void setValueAsString (const juce::String& text) override
    {
        if (const auto value = readNumberText (text); ! std::isnan (value))
            setValue (value);
    }

    void setValue (double semitones) override
    {
        // Clipped to the current limits: 30 typed into a range of -12 to 12 writes 12.
        binding.write (limits().clipValue (semitones));
    }

    AccessibleValueRange getRange() const override
    {
        const auto r = limits();
        return { { r.getStart(), r.getEnd() }, 0.01 };
    }

private:
    // Never empty: screen readers (and JUCE) expect min < max, also when the limits meet.
    juce::Range<double> limits() const
    {
        // Keeps the start and moves the end, so 3 to 3 becomes 3 to 3.01.
        const auto r = binding.range();
        return r.getLength() < 0.01 ? r.withLength (0.01) : r;
    }

    // A reference into the component, which must outlive this interface.
    const Binding& binding;
};

AccessibleValue::AccessibleValue (const juce::String& title, Binding b) : binding (std::move (b))
{
    setTitle (title);
    setInterceptsMouseClicks (false, false);
}

juce::String AccessibleValue::formatSemitones (double semitones)
{
    // Anything smaller rounds to zero at two decimals, and -0.004 would keep its minus sign.
    if (std::abs (semitones) < 0.005)
        return "0.00 st"; // never "-0.00"
    return (semitones > 0.0 ? "+" : "") + juce::String (semitones, 2) + " st";
}

std::unique_ptr<juce::AccessibilityHandler> AccessibleValue::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions{},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ValueInterface> (binding) });
}
