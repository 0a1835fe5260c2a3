#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A toggle button that tells the user's own clicks (mouse, keyboard, accessibility) apart from
// the state changes its parameter attachment makes when the host, a preset or the randomiser
// changes the parameter: an onClick handler asks isUserClick().
class UserToggle : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;

    bool isUserClick() const noexcept { return userClicking; }

protected:
    void mouseUp (const juce::MouseEvent& e) override
    {
        const juce::ScopedValueSetter<bool> clicking (userClicking, true);
        juce::ToggleButton::mouseUp (e);
    }

    // Keyboard and accessibility presses arrive as triggerClick's command message.
    void handleCommandMessage (int commandId) override
    {
        const juce::ScopedValueSetter<bool> clicking (userClicking, true);
        juce::ToggleButton::handleCommandMessage (commandId);
    }

private:
    bool userClicking = false;
};
