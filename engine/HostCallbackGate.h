#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Hosts hold their own locks while they call into the plug-in: a program change, a state restore,
// prepare. A call back into the host from inside such a call (JUCE's VST3 wrapper turns a latency
// or program change into restartComponent, at once when on the message thread) can deadlock it:
// Ardour freezes for good.
//
// The gate stands between the processor and the listeners a host's wrapper registers. Inside a
// host's call on the calling thread, what the plug-in would tell them about itself (latency,
// program, parameter info) is held back and handed on later, once, from the message thread, as a
// flag: the wrapper reads what the flag names as it is then, so a later host call can never be
// undone by older news. Parameter values always pass: inside a host's program change or restore
// the wrapper keeps them to itself (JUCE's VST3 wrapper as patched at set-up) and the host re-reads
// them after its call. Outside host calls (the editor, the audio thread) everything passes at once.
class HostCallbackGate : private juce::AsyncUpdater
{
public:
    enum class HostCall
    {
        none,
        programChange, // the host chose a program: it knows; the other values it re-reads
        stateRestore,  // every JUCE wrapper ignores or queues parameter news during a restore
        prepare        // prepareToPlay and releaseResources: see setHostReadsLatencyAfterPreparing
    };

    explicit HostCallbackGate (juce::AudioProcessor& processorToGate);
    ~HostCallbackGate() override;

    // Opened by the processor at the top of each call a host makes; nests.
    class Scope
    {
    public:
        explicit Scope (HostCall call);
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        HostCall previous;
    };

    // The host call the calling thread is inside, or none.
    static HostCall currentCall() noexcept;

    // The processor's addListener and removeListener pass their listener through these: what
    // the base class is given is the gate's stand-in for it.
    juce::AudioProcessorListener* standInFor (juce::AudioProcessorListener* listener);
    juce::AudioProcessorListener* releaseStandInFor (juce::AudioProcessorListener* listener);

    // A new latency found while preparing is told at once, from inside the host's call, where
    // JUCE's VST3 hosting expects it (it reads the latency before activating and learns a new one
    // only from this). A host that reads the latency itself once it has activated the plug-in
    // (Ardour) is told nothing then: a restart from inside its activation re-enters it.
    void setHostReadsLatencyAfterPreparing (bool readsItself) noexcept { hostReadsLatency.store (readsItself); }

    // The end of prepareToPlay: a latency held back from an earlier load and not told while
    // preparing is told now, as a new rate's would be.
    void tellHeldLatencyNow();

    // Tells every listener (or only `listener`) each parameter's current value. An LV2 host knows
    // a parameter's value only from a message the plug-in sends: without this, hosts show 0 for
    // every value the plug-in never changed.
    void announceParameterValues (juce::AudioProcessorListener* onlyTo = nullptr);

    // True while news waits to be handed on (for tests).
    bool isHoldingNews() const noexcept { return heldDetails.load() != 0; }

    // A one-shot timer of the host's own event loop, where the host offers one (see Vst3HostLink).
    struct HostTimer
    {
        virtual ~HostTimer() = default;
        virtual bool startOnce (std::function<void()> onFire) = 0; // false when the host offers none
        virtual void stop() = 0;
    };

    // Message thread; set to nullptr before the timer goes.
    void setHostTimer (HostTimer* timer) noexcept { hostTimer = timer; }

private:
    class StandIn;

    // Hands on what was held back, on the message thread. JUCE's VST3 hosting crashes if it deletes
    // its last plug-in instance while a message of the plug-in's waits in its event loop. So the
    // news follows on a timer of the host's own where it offers one (nothing of ours waits then),
    // else it is posted at once, inside the host's call: the host's loop takes it in its next
    // round, before what the host queues after its call. A timer of the plug-in's would post it
    // later, into the middle of whatever the host does next.
    void handleAsyncUpdate() override;
    void holdDetails (const juce::AudioProcessorListener::ChangeDetails& details);
    bool forgetHeldLatency(); // true if one was held
    void tellEachAttached (const std::function<void (juce::AudioProcessorListener&)>& tell);

    juce::AudioProcessor& processor;
    juce::CriticalSection standInsLock;
    std::vector<std::unique_ptr<StandIn>> standIns;

    std::atomic<int> heldDetails { 0 }; // ChangeDetails as bits, see the .cpp
    std::atomic<bool> hostReadsLatency { false };
    HostTimer* hostTimer = nullptr; // message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostCallbackGate)
};
