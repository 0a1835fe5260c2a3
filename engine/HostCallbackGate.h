#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

// Hosts hold their own locks while they call into the plug-in: a program change, a state restore,
// prepare. A call back into the host from inside such a call (JUCE's VST3 wrapper turns a
// parameter write into performEdit and a latency or program change into restartComponent, at once
// when on the message thread) can deadlock it: Ardour freezes for good.
//
// The gate stands between the processor and the listeners a host's wrapper registers. Inside a
// host's call on the calling thread, what the plug-in would tell them is held back and handed on
// later, once, from the message thread; a program change the host made itself is not told back
// at all. Outside host calls (the editor, the audio thread) everything passes at once, as before.
class HostCallbackGate : private juce::AsyncUpdater
{
public:
    enum class HostCall
    {
        none,
        programChange, // the host chose a program: it knows; the parameters it does not
        stateRestore,  // every JUCE wrapper ignores or queues parameter news during a restore
        prepare        // prepareToPlay and releaseResources: only a new latency is told, at once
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

    // The end of prepareToPlay: a latency held back from an earlier load and not told while
    // preparing is told now, as a new rate's would be.
    void tellHeldLatencyNow();

    // Tells every listener (or only `listener`) each parameter's current value. An LV2 host knows
    // a parameter's value only from a message the plug-in sends: without this, hosts show 0 for
    // every value the plug-in never changed.
    void announceParameterValues (juce::AudioProcessorListener* onlyTo = nullptr);

private:
    class StandIn;

    void handleAsyncUpdate() override; // hands on what was held back, from the message thread
    void holdParameter (int index, float value);
    void holdDetails (const juce::AudioProcessorListener::ChangeDetails& details);
    bool forgetHeldLatency(); // true if one was held
    template <typename Callback>
    void forEachAttachedListener (Callback&& callback); // under the stand-ins' lock

    juce::AudioProcessor& processor;
    juce::CriticalSection standInsLock;
    std::vector<std::unique_ptr<StandIn>> standIns;

    std::vector<std::atomic<bool>> heldParameterFlags; // one per parameter index
    std::vector<std::atomic<float>> heldValues;
    std::atomic<bool> heldParameters { false };
    std::atomic<int> heldDetails { 0 }; // ChangeDetails as bits, see the .cpp

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostCallbackGate)
};
