#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// What a VST3 host learns only through its own interfaces. A factory preset chosen in the editor
// reaches the host's program parameter through JUCE's wrapper, but hosts that show the current
// preset by name (Ardour) follow it only when told that the program list's current program
// changed (IUnitHandler::notifyProgramListChange). Unused in other formats: the wrapper never
// hands a component handler over there.
class Vst3HostLink : public juce::VST3ClientExtensions
{
public:
    Vst3HostLink() = default;
    ~Vst3HostLink() override;

    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    // Message thread, outside any call the host is making.
    void announceProgram (int programIndex);

private:
    Steinberg::FUnknown* componentHandler = nullptr; // held with a reference of ours

    JUCE_DECLARE_NON_COPYABLE (Vst3HostLink)
};
