#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/HostCallbackGate.h"

#include <atomic>
#include <functional>
#include <memory>

// What a VST3 host learns only through its own interfaces. A factory preset chosen in the editor
// reaches the host's program parameter through JUCE's wrapper, but hosts that show the current
// preset by name (Ardour) follow it only when told that the program list's current program
// changed (IUnitHandler::notifyProgramListChange). Unused in other formats: the wrapper never
// hands a component handler over there.
class Vst3HostLink : public juce::VST3ClientExtensions, public HostCallbackGate::HostTimer
{
public:
    Vst3HostLink();
    ~Vst3HostLink() override;

    // Whenever the host sets or replaces its handler, before or after connecting the plug-in's
    // two halves (JUCE's wrapper as patched at set-up hands on both).
    void setIComponentHandler (Steinberg::FUnknown* handler) override;
    void setIHostApplication (Steinberg::FUnknown* host) override;

    // Message thread, outside any call the host is making.
    void announceProgram (int programIndex);

    // The host's own name for itself ("Ardour"), empty until a VST3 host gave it.
    juce::String hostName() const;

    // Ardour reads the latency once it has activated the plug-in, and re-activates it, inside the
    // call, when told of a new one.
    bool hostReadsLatencyAfterActivating() const { return hostName().startsWithIgnoreCase ("Ardour"); }

    // A one-shot timer on the host's own event loop: a Linux host's run loop, where its context
    // offers one (JUCE's VST3 hosting does; Ardour 7.3 gives one only to an open editor). Message
    // thread. The host calls `onFire` from its event loop; stop() or deleting the link cancels it.
    bool startOnce (std::function<void()> onFire) override;
    void stop() override;

private:
    Steinberg::FUnknown* componentHandler = nullptr; // held with a reference of ours
    juce::String name;
    juce::CriticalSection nameLock; // set on the host's thread, read when preparing

    class RunLoopTimer;
    std::unique_ptr<RunLoopTimer> runLoopTimer; // null where the host offers no run loop

    JUCE_DECLARE_NON_COPYABLE (Vst3HostLink)
};
