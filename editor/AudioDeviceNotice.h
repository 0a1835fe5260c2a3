#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Standalone app's notice, over the empty wave scope, for a machine where no audio device
// runs: it says so and where to choose one, instead of a window that silently does nothing.
class AudioDeviceNotice : public juce::Component
{
public:
    static constexpr const char* headline = "No audio device is running";
    static constexpr const char* hint = "Choose one in Options > Audio/MIDI Settings...";

    AudioDeviceNotice();

    void paint (juce::Graphics&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceNotice)
};
