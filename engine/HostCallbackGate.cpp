#include "engine/HostCallbackGate.h"

namespace
{
using ChangeDetails = juce::AudioProcessorListener::ChangeDetails;

thread_local HostCallbackGate::HostCall callOnThisThread = HostCallbackGate::HostCall::none;

enum DetailBits
{
    latencyBit = 1 << 0,
    parameterInfoBit = 1 << 1,
    programBit = 1 << 2,
    nonParameterStateBit = 1 << 3
};

int bitsOf (const ChangeDetails& details)
{
    return (details.latencyChanged ? latencyBit : 0) | (details.parameterInfoChanged ? parameterInfoBit : 0)
         | (details.programChanged ? programBit : 0) | (details.nonParameterStateChanged ? nonParameterStateBit : 0);
}

ChangeDetails detailsOf (int bits)
{
    return ChangeDetails()
        .withLatencyChanged ((bits & latencyBit) != 0)
        .withParameterInfoChanged ((bits & parameterInfoBit) != 0)
        .withProgramChanged ((bits & programBit) != 0)
        .withNonParameterStateChanged ((bits & nonParameterStateBit) != 0);
}
} // namespace

//==============================================================================
class HostCallbackGate::StandIn final : public juce::AudioProcessorListener
{
public:
    StandIn (HostCallbackGate& gateToUse, juce::AudioProcessorListener& listenerToServe)
        : listener (listenerToServe), gate (gateToUse)
    {
    }

    juce::AudioProcessorListener& listener;
    std::atomic<bool> attached { true };

    void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float value) override
    {
        if (! attached.load())
            return;

        // A restore's parameter news is ignored or queued by every JUCE wrapper, never sent back.
        const auto call = currentCall();
        if (call == HostCall::none || call == HostCall::stateRestore)
            listener.audioProcessorParameterChanged (processor, index, value);
        else
            gate.holdParameter (index, value);
    }

    // Inside a host's call nobody is dragging a control: the gesture goes with the held value.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* processor, int index) override
    {
        if (attached.load() && currentCall() == HostCall::none)
            listener.audioProcessorParameterChangeGestureBegin (processor, index);
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* processor, int index) override
    {
        if (attached.load() && currentCall() == HostCall::none)
            listener.audioProcessorParameterChangeGestureEnd (processor, index);
    }

    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        if (! attached.load())
            return;

        const auto call = currentCall();
        if (call == HostCall::none)
        {
            listener.audioProcessorChanged (processor, details);
            return;
        }

        // Preparing is where hosts expect a new latency (JUCE's own VST3 hosting reads it before
        // setActive): told at once. A latency held back from an earlier load goes with it, or on
        // its own at the end of prepareToPlay.
        if (call == HostCall::prepare)
        {
            if (details.latencyChanged)
                gate.forgetHeldLatency();
            listener.audioProcessorChanged (processor, details);
            return;
        }

        // The host chose the program itself: it needs no news of it.
        auto held = details;
        if (call == HostCall::programChange || call == HostCall::stateRestore)
            held = held.withProgramChanged (false);
        gate.holdDetails (held);
    }

private:
    HostCallbackGate& gate;
};

//==============================================================================
HostCallbackGate::HostCallbackGate (juce::AudioProcessor& processorToGate)
    : processor (processorToGate),
      heldParameterFlags ((size_t) processorToGate.getParameters().size()),
      heldValues (heldParameterFlags.size())
{
}

HostCallbackGate::~HostCallbackGate()
{
    cancelPendingUpdate();
}

HostCallbackGate::Scope::Scope (HostCall call) : previous (callOnThisThread)
{
    // The outermost call decides: the host is inside that one.
    if (previous == HostCall::none)
        callOnThisThread = call;
}

HostCallbackGate::Scope::~Scope()
{
    callOnThisThread = previous;
}

HostCallbackGate::HostCall HostCallbackGate::currentCall() noexcept
{
    return callOnThisThread;
}

juce::AudioProcessorListener* HostCallbackGate::standInFor (juce::AudioProcessorListener* listener)
{
    if (listener == nullptr)
        return nullptr;

    const juce::ScopedLock lock (standInsLock);
    for (auto& standIn : standIns)
        if (&standIn->listener == listener && standIn->attached.load())
            return standIn.get();

    standIns.push_back (std::make_unique<StandIn> (*this, *listener));
    return standIns.back().get();
}

juce::AudioProcessorListener* HostCallbackGate::releaseStandInFor (juce::AudioProcessorListener* listener)
{
    const juce::ScopedLock lock (standInsLock);
    for (auto& standIn : standIns)
    {
        if (&standIn->listener == listener && standIn->attached.exchange (false))
            return standIn.get(); // kept until the gate goes: a call in flight may still reach it
    }
    return listener;
}

template <typename Callback>
void HostCallbackGate::forEachAttachedListener (Callback&& callback)
{
    const juce::ScopedLock lock (standInsLock);
    for (auto& standIn : standIns)
        if (standIn->attached.load())
            callback (standIn->listener);
}

void HostCallbackGate::holdParameter (int index, float value)
{
    if ((size_t) index >= heldParameterFlags.size())
        return;
    heldValues[(size_t) index].store (value);
    heldParameterFlags[(size_t) index].store (true);
    heldParameters.store (true);
    triggerAsyncUpdate();
}

void HostCallbackGate::holdDetails (const ChangeDetails& details)
{
    if (const auto bits = bitsOf (details); bits != 0)
    {
        heldDetails.fetch_or (bits);
        triggerAsyncUpdate();
    }
}

bool HostCallbackGate::forgetHeldLatency()
{
    return (heldDetails.fetch_and (~latencyBit) & latencyBit) != 0;
}

void HostCallbackGate::tellHeldLatencyNow()
{
    if (! forgetHeldLatency())
        return;

    forEachAttachedListener ([this] (juce::AudioProcessorListener& listener)
    {
        listener.audioProcessorChanged (&processor, ChangeDetails().withLatencyChanged (true));
    });
}

void HostCallbackGate::announceParameterValues (juce::AudioProcessorListener* onlyTo)
{
    const auto& parameters = processor.getParameters();
    forEachAttachedListener ([&] (juce::AudioProcessorListener& listener)
    {
        if (onlyTo == nullptr || &listener == onlyTo)
            for (int index = 0; index < parameters.size(); ++index)
                listener.audioProcessorParameterChanged (&processor, index, parameters[index]->getValue());
    });
}

void HostCallbackGate::handleAsyncUpdate()
{
    // Only what the listeners were not told is handed on, with the values the host's call left.
    // Not the values as they are now: an edit the host queued before its call may have reached
    // the audio thread since, and the host writes what it is told back to the audio thread.
    std::vector<std::pair<int, float>> changed;
    if (heldParameters.exchange (false))
        for (size_t index = 0; index < heldParameterFlags.size(); ++index)
            if (heldParameterFlags[index].exchange (false))
                changed.emplace_back ((int) index, heldValues[index].load());
    const auto details = heldDetails.exchange (0);

    forEachAttachedListener ([&] (juce::AudioProcessorListener& listener)
    {
        for (const auto& [index, value] : changed)
        {
            listener.audioProcessorParameterChangeGestureBegin (&processor, index);
            listener.audioProcessorParameterChanged (&processor, index, value);
            listener.audioProcessorParameterChangeGestureEnd (&processor, index);
        }
        if (details != 0)
            listener.audioProcessorChanged (&processor, detailsOf (details));
    });
}
