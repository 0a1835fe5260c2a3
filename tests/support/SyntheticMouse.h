#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace test
{
// A mouse event at `position` in `component`'s coordinates, as JUCE would deliver it; tests call
// the component's handlers with it directly.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                 int clicks = 1, std::optional<juce::Point<float>> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    const auto down = downPosition.value_or (position);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, down, now, clicks, position != down);
}

// Press and release at one place: a click.
inline void click (juce::Component& component, juce::Point<float> position,
                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    component.mouseDown (mouseAt (component, position, mods));
    component.mouseUp (mouseAt (component, position, mods));
}

// The popup menu window now open on the desktop, if any.
inline juce::Component* findOpenMenu()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}
} // namespace test
