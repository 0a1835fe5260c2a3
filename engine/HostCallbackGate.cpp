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
    StandIn (HostCallbackGate& gateToUse, juce::AudioProcessorListener* listenerToServe)
        : listener (listenerToServe), gate (gateToUse)
    {
    }

    // Null once released; a released stand-in serves the next listener added, since a call in
    // flight may still reach it and it is never freed before the gate.
    std::atomic<juce::AudioProcessorListener*> listener;

    void audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float value) override
    {
        if (auto* served = listener.load())
            served->audioProcessorParameterChanged (processor, index, value);
    }

    // Inside a host's call nobody is dragging a control.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* processor, int index) override
    {
        if (auto* served = listener.load(); served != nullptr && currentCall() == HostCall::none)
            served->audioProcessorParameterChangeGestureBegin (processor, index);
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* processor, int index) override
    {
        if (auto* served = listener.load(); served != nullptr && currentCall() == HostCall::none)
            served->audioProcessorParameterChangeGestureEnd (processor, index);
    }

    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        auto* served = listener.load();
        if (served == nullptr)
            return;

        const auto call = currentCall();
        if (call == HostCall::none)
        {
            served->audioProcessorChanged (processor, details);
            return;
        }

        if (call == HostCall::prepare)
        {
            auto told = details;
            if (details.latencyChanged)
            {
                gate.forgetHeldLatency(); // this one is newer
                if (gate.hostReadsLatency.load())
                    told = told.withLatencyChanged (false);
            }
            if (bitsOf (told) != 0)
                served->audioProcessorChanged (processor, told);
            return;
        }

        // The host chose the program or restored the state itself: it needs no news of that.
        gate.holdDetails (details.withProgramChanged (false));
    }

private:
    HostCallbackGate& gate;
};

//==============================================================================
HostCallbackGate::HostCallbackGate (juce::AudioProcessor& processorToGate) : processor (processorToGate) {}

HostCallbackGate::~HostCallbackGate()
{
    if (hostTimer != nullptr)
        hostTimer->stop();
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
        if (standIn->listener.load() == listener)
            return standIn.get();

    for (auto& standIn : standIns)
    {
        juce::AudioProcessorListener* released = nullptr;
        if (standIn->listener.compare_exchange_strong (released, listener))
            return standIn.get();
    }

    standIns.push_back (std::make_unique<StandIn> (*this, listener));
    return standIns.back().get();
}

juce::AudioProcessorListener* HostCallbackGate::releaseStandInFor (juce::AudioProcessorListener* listener)
{
    const juce::ScopedLock lock (standInsLock);
    for (auto& standIn : standIns)
    {
        auto* served = listener;
        if (listener != nullptr && standIn->listener.compare_exchange_strong (served, nullptr))
            return standIn.get();
    }
    return listener;
}

void HostCallbackGate::tellEachAttached (const std::function<void (juce::AudioProcessorListener&)>& tell)
{
    // Called outside the lock: a listener may call back into the processor, or into the host.
    std::vector<StandIn*> serving;
    {
        const juce::ScopedLock lock (standInsLock);
        for (auto& standIn : standIns)
            serving.push_back (standIn.get());
    }
    for (auto* standIn : serving)
        if (auto* listener = standIn->listener.load())
            tell (*listener);
}

void HostCallbackGate::holdDetails (const ChangeDetails& details)
{
    const auto bits = bitsOf (details);
    if (bits == 0)
        return;

    heldDetails.fetch_or (bits);
    if (hostTimer != nullptr && juce::MessageManager::existsAndIsCurrentThread()
        && hostTimer->startOnce ([this] { handleAsyncUpdate(); }))
        return;
    triggerAsyncUpdate(); // from any thread
}

bool HostCallbackGate::forgetHeldLatency()
{
    return (heldDetails.fetch_and (~latencyBit) & latencyBit) != 0;
}

void HostCallbackGate::tellHeldLatencyNow()
{
    if (! forgetHeldLatency() || hostReadsLatency.load())
        return;

    tellEachAttached ([this] (juce::AudioProcessorListener& listener)
    {
        listener.audioProcessorChanged (&processor, ChangeDetails().withLatencyChanged (true));
    });
}

void HostCallbackGate::announceParameterValues (juce::AudioProcessorListener* onlyTo)
{
    const auto& parameters = processor.getParameters();
    tellEachAttached ([&] (juce::AudioProcessorListener& listener)
    {
        if (onlyTo == nullptr || &listener == onlyTo)
            for (int index = 0; index < parameters.size(); ++index)
                listener.audioProcessorParameterChanged (&processor, index, parameters[index]->getValue());
    });
}

void HostCallbackGate::handleAsyncUpdate()
{
    if (hostTimer != nullptr)
        hostTimer->stop();
    cancelPendingUpdate();

    // Only flags: the wrapper reads the latency (and whatever else they name) as it is now.
    if (const auto bits = heldDetails.exchange (0); bits != 0)
        tellEachAttached ([&] (juce::AudioProcessorListener& listener)
        {
            listener.audioProcessorChanged (&processor, detailsOf (bits));
        });
}
