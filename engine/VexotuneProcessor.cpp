#include "engine/VexotuneProcessor.h"

#include "engine/NonFinite.h"
#include "engine/ParameterIDs.h"
#include "engine/Smoothing.h"

#include <cmath>
#include <utility>

namespace
{
void raiseTo (std::atomic<float>& peak, float value)
{
    auto current = peak.load();
    while (value > current && ! peak.compare_exchange_weak (current, value)) {}
}
} // namespace

VexotuneProcessor::VexotuneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Vexotune", createLayout())
{
    hostCallbackGate.setHostTimer (&vst3HostLink);

    namespace id = ParameterIDs;
    wheelValue = parameters.getRawParameterValue (id::wheel);
    lowLimitValue = parameters.getRawParameterValue (id::lowLimit);
    highLimitValue = parameters.getRawParameterValue (id::highLimit);
    autoValue = parameters.getRawParameterValue (id::automation);
    modeValue = parameters.getRawParameterValue (id::mode);
    stepsValue = parameters.getRawParameterValue (id::steps);
    syncValue = parameters.getRawParameterValue (id::sync);
    divisionValue = parameters.getRawParameterValue (id::division);
    rateMsValue = parameters.getRawParameterValue (id::rateMs);
    glideValueParameter = parameters.getRawParameterValue (id::glide);
    snapValue = parameters.getRawParameterValue (id::snap);
    grainValue = parameters.getRawParameterValue (id::grain);
    mixValue = parameters.getRawParameterValue (id::mix);
    outputValue = parameters.getRawParameterValue (id::output);
    glideSyncValue = parameters.getRawParameterValue (id::glideSync);
    glidePctValue = parameters.getRawParameterValue (id::glidePct);
    glideCurveValue = parameters.getRawParameterValue (id::glideCurve);
    intensityValue = parameters.getRawParameterValue (id::intensity);

    for (int index = 0; index < numStepParameters; ++index)
        stepValues[(size_t) index] = parameters.getRawParameterValue (stepParameterID (index));

    for (auto* parameter : getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            parameters.addParameterListener (withID->getParameterID(), this);

    scopeFrames.resize ((size_t) scopeFifo.getTotalSize());
    inputRing.resize ((size_t) audioFifo.getTotalSize());
    outputRing.resize ((size_t) audioFifo.getTotalSize());

    for (auto& value : randomSteps)
        value.store (0.5f);
    randomStepValues.fill (0.5f);
}

VexotuneProcessor::~VexotuneProcessor()
{
    stopTimer();
    hostCallbackGate.setHostTimer (nullptr); // the link goes before the gate
    vst3HostLink.stop();

    for (auto* parameter : getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            parameters.removeParameterListener (withID->getParameterID(), this);
}

//==============================================================================
bool VexotuneProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto output = layout.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layout.getMainInputChannelSet() == output;
}

double VexotuneProcessor::grainSamplesFor (double rate, float grainMs)
{
    return juce::jlimit (8.0, 220.0, (double) grainMs) * 0.001 * rate;
}

void VexotuneProcessor::addListener (juce::AudioProcessorListener* listener)
{
    juce::AudioProcessor::addListener (hostCallbackGate.standInFor (listener));

    // JUCE's LV2 wrapper listens from instantiation on and sends the host what it hears.
    if (wrapperType == wrapperType_LV2)
        hostCallbackGate.announceParameterValues (listener);
}

void VexotuneProcessor::removeListener (juce::AudioProcessorListener* listener)
{
    juce::AudioProcessor::removeListener (hostCallbackGate.releaseStandInFor (listener));
}

void VexotuneProcessor::prepareToPlay (double rate, int maximumExpectedSamplesPerBlock)
{
    const HostCallbackGate::Scope hostCall (HostCallbackGate::HostCall::prepare);
    hostCallbackGate.setHostReadsLatencyAfterPreparing (vst3HostLink.hostReadsLatencyAfterActivating());
    const int channels = juce::jmax (1, getTotalNumOutputChannels());
    sampleRate = rate;

    shifter.prepare (rate, channels);
    shifter.setTargetGrain (grainSamplesFor (rate, grainValue->load()));
    preparedRate.store (rate);
    audioPrepared.store (true);

    const int block = juce::jmax (1, maximumExpectedSamplesPerBlock);
    if (dryBuffer.getNumSamples() != block || dryBuffer.getNumChannels() != channels)
        dryBuffer.setSize (channels, block);
    dryBuffer.clear();

    ratioBuffer.assign ((size_t) block, 1.0f);
    monoBuffer.assign ((size_t) block, 0.0f);

    lastStepCounter = std::numeric_limits<int64_t>::min();
    stepClock = 0.0;
    wasPlaying = false;
    glideValue = glideStart = glideTarget = 0.0f;
    glidePosition = glideLength = 0.0;
    lastRatioPitch = 0.0f;
    currentRatio = 1.0f;
    silenceCounter = 0;
    firstBlockSincePrepare = true; // the smoothers start at the first block's settings
    scopeMin = scopeMax = 0.0f;

    scopeInterval = scopeCountdown = juce::jmax (32, juce::roundToInt (rate / 200.0)); // 5 ms
    currentSampleRate.store ((float) rate);

    updateLatency();
    hostCallbackGate.tellHeldLatencyNow();
}

void VexotuneProcessor::releaseResources()
{
    const HostCallbackGate::Scope hostCall (HostCallbackGate::HostCall::prepare);
    stopTimer();
    audioPrepared.store (false);
}

int VexotuneProcessor::latencyFor (double rate, float grainMs)
{
    // latency = base delay + 2 samples + half a grain
    return (int) std::lround (PitchShifter::baseDelayFor (rate) + 2 + grainSamplesFor (rate, grainMs) / 2.0);
}

void VexotuneProcessor::updateLatency()
{
    // Loads, prepareToPlay and the grain poll may report from different threads at once, and
    // JUCE's own latency field is a plain int. One thread reports at a time; a thread that finds
    // another reporting leaves its request behind, and the reporter computes again for it, so the
    // last report always follows the last change and no thread ever waits.
    latencyReportRequested.store (true);
    while (latencyReportRequested.load() && ! latencyReporterBusy.exchange (true))
    {
        while (latencyReportRequested.exchange (false))
        {
            const auto latency = latencyFor (preparedRate.load(), grainValue->load());
            latencySamples.store (latency);
            setLatencySamples (latency);
        }
        latencyReporterBusy.store (false);
    }
}

void VexotuneProcessor::reportLoadedLatency()
{
    if (latencyFor (preparedRate.load(), grainValue->load()) != latencySamples.load())
        updateLatency();
}

void VexotuneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void VexotuneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The shifter keeps running, so it has the recent input when the effect comes back.
    process (buffer, true);
}

void VexotuneProcessor::process (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;

    const int totalIn = getTotalNumInputChannels();
    const int totalOut = getTotalNumOutputChannels();
    for (int ch = totalIn; ch < totalOut; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    // Only a block larger than the prepared size allocates here.
    if ((int) ratioBuffer.size() < numSamples)
        ratioBuffer.resize ((size_t) numSamples, 1.0f);
    if ((int) monoBuffer.size() < numSamples)
        monoBuffer.resize ((size_t) numSamples, 0.0f);
    if (dryBuffer.getNumSamples() < numSamples || dryBuffer.getNumChannels() < totalOut)
    {
        dryBuffer.setSize (juce::jmax (1, totalOut), numSamples, false, true, true);
        dryBuffer.clear();
    }

    const int numCh = juce::jmin (buffer.getNumChannels(), totalOut);

    for (int ch = 0; ch < numCh; ++ch)
        if (hasNonFinite (buffer.getReadPointer (ch), numSamples))
            replaceNonFiniteWithSilence (buffer.getWritePointer (ch), numSamples);

    // Without a play head or a position: 120 BPM, stopped, no musical position.
    float bpm = 120.0f;
    bool playing = false;
    std::optional<double> ppq;
    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            if (const auto hostBpmValue = position->getBpm())
                bpm = (float) *hostBpmValue;
            playing = position->getIsPlaying();
            if (const auto hostPpq = position->getPpqPosition())
                ppq = *hostPpq;
        }
    }
    bpm = juce::jlimit (20.0f, 999.0f, bpm);

    const auto settings = readBlockSettings (bpm, sampleRate);
    syncStepClock (settings, playing, ppq);
    shifter.setTargetGrain (settings.grainSamples);

    // Nothing has sounded since prepareToPlay, so settings that came in between (LV2 hosts
    // restore their state after preparing) start where they are instead of gliding there.
    if (std::exchange (firstBlockSincePrepare, false))
    {
        smoothedWheel = settings.wheel;
        smoothedMix = settings.mix;
        smoothedGain = settings.gain;
        bypassAmount = bypassed ? 1.0f : 0.0f;
        shifter.jumpToGrain (settings.grainSamples);
    }

    // Input metering.
    float blockInputPeak = 0.0f;
    if (! buffer.hasBeenCleared())
        for (int ch = 0; ch < numCh; ++ch)
            blockInputPeak = juce::jmax (blockInputPeak, buffer.getMagnitude (ch, 0, numSamples));

    if (blockInputPeak > 0.0003f)
        silenceCounter = 0;
    else
        silenceCounter += numSamples;
    silenceSeconds.store ((float) ((double) silenceCounter / sampleRate));

    const bool feedEditor = editorOpen.load();
    RingRegions ring;

    if (feedEditor)
    {
        audioFifo.prepareToWrite (numSamples, ring.start1, ring.size1, ring.start2, ring.size2);
        const float monoScale = 1.0f / (float) juce::jmax (1, numCh);

        // The input mono mix goes into the ring directly, region by region.
        for (int i = 0; i < ring.size1 + ring.size2; ++i)
        {
            float sum = 0.0f;
            for (int ch = 0; ch < numCh; ++ch)
                sum += buffer.getSample (ch, i);
            const int ringIndex = i < ring.size1 ? ring.start1 + i : ring.start2 + (i - ring.size1);
            inputRing[(size_t) ringIndex] = sum * monoScale;
        }
    }

    renderPitchTargets (settings, numSamples);

    const bool needDry = needsDrySignal (mixValue->load(), smoothedMix) || bypassed || bypassAmount > 0.0f;
    shifter.process (buffer.getArrayOfWritePointers(), dryBuffer.getArrayOfWritePointers(), numCh, numSamples,
                     ratioBuffer.data(), needDry);

    const float blockOutputPeak = mixOutput (buffer, numCh, numSamples, settings, bypassed);
    feedOutputToEditor (numSamples, feedEditor, ring);

    if (feedEditor)
        audioFifo.finishedWrite (ring.size1 + ring.size2);

    publishBlockFeeds (settings, playing, bpm);
    raiseTo (inputPeak, blockInputPeak);
    raiseTo (outputPeak, blockOutputPeak);
}

//==============================================================================
void VexotuneProcessor::parameterChanged (const juce::String& parameterID, float)
{
    parameterEdits.fetch_add (1);

    // Only edits by the user or the host mark the preset as edited, not the plug-in's own loads.
    if (! loadingState.load())
        dirty.store (true);

    if (parameterID == ParameterIDs::grain)
    {
        grainChanges.fetch_add (1);

        // Only the message thread starts the poll, and the poll stops once it has reported: a
        // plug-in that leaves no message of its own pending cannot be called back after a host
        // deleted it.
        if (juce::MessageManager::existsAndIsCurrentThread() && ! isTimerRunning())
            startTimer (latencyPollMs);
    }
}

void VexotuneProcessor::timerCallback()
{
    pollLatency (juce::Time::getMillisecondCounterHiRes());
    if (! latencyPending)
        stopTimer();
}

void VexotuneProcessor::pollLatency (double nowMs)
{
    if (const auto changes = grainChanges.load(); changes != grainChangesSeen)
    {
        // Still moving: wait for it to rest.
        grainChangesSeen = changes;
        lastGrainChangeMs = nowMs;
        latencyPending = true;
    }
    else if (latencyPending && nowMs - lastGrainChangeMs >= latencyRestMs)
    {
        latencyPending = false;
        updateLatency();
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VexotuneProcessor();
}
