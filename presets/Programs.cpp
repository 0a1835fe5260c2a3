// The factory presets as the host's program list.

#include "engine/VexotuneProcessor.h"

#include "engine/ParameterIDs.h"
#include "presets/FactoryPresets.h"

int VexotuneProcessor::getNumPrograms()
{
    return (int) getFactoryPresets().size();
}

int VexotuneProcessor::getCurrentProgram()
{
    return program.load();
}

void VexotuneProcessor::setCurrentProgram (int index)
{
    // Only hosts choose programs this way; the editor applies factory presets directly.
    const HostCallbackGate::Scope hostCall (HostCallbackGate::HostCall::programChange);
    if ((unsigned) index < (unsigned) getNumPrograms())
        applyFactoryPreset (index);
}

const juce::String VexotuneProcessor::getProgramName (int index)
{
    if ((unsigned) index < (unsigned) getNumPrograms())
        return getFactoryPresets()[(size_t) index].name;
    return {};
}

void VexotuneProcessor::applyFactoryPreset (int index)
{
    namespace id = ParameterIDs;
    const int clamped = juce::jlimit (0, getNumPrograms() - 1, index);
    const auto& preset = getFactoryPresets()[(size_t) clamped];
    const auto flag = [] (bool on) { return on ? 1.0f : 0.0f; };

    {
        // Every parameter is written: nothing of the previous sound stays.
        const LoadingScope loading (loadingState);
        setParameterPlain (id::wheel, preset.wheel);
        setParameterPlain (id::lowLimit, preset.lowLimit);
        setParameterPlain (id::highLimit, preset.highLimit);
        setParameterPlain (id::automation, flag (preset.autoOn));
        setParameterPlain (id::mode, (float) preset.mode);
        setParameterPlain (id::steps, (float) preset.steps);
        setParameterPlain (id::sync, flag (preset.sync));
        setParameterPlain (id::division, (float) preset.division);
        setParameterPlain (id::rateMs, preset.rateMs);
        setParameterPlain (id::glide, preset.glide);
        setParameterPlain (id::snap, (float) preset.snap);
        setParameterPlain (id::grain, preset.grain);
        setParameterPlain (id::mix, preset.mix);
        setParameterPlain (id::output, preset.output);
        setParameterPlain (id::spring, flag (preset.spring));
        setParameterPlain (id::glideSync, flag (preset.glideSync));
        setParameterPlain (id::glidePct, preset.glidePct);
        setParameterPlain (id::glideCurve, preset.glideCurve);
        setParameterPlain (id::fine, flag (preset.fine));
        setParameterPlain (id::intensity, preset.intensity);

        const auto& values = preset.stepValues;
        for (int step = 0; step < numStepParameters; ++step)
        {
            const float semitones = values.empty() ? 0.0f : values[(size_t) step % values.size()];
            setParameterPlain (stepParameterID (step), stepPosition (semitones, preset.lowLimit, preset.highLimit));
        }
    }

    setPresetIdentity (preset.name, false, clamped);
    reportLoadedLatency();

    // Chosen in the editor: hosts that name the current preset follow it. A host's own choice
    // needs no news.
    if (HostCallbackGate::currentCall() == HostCallbackGate::HostCall::none
        && juce::MessageManager::existsAndIsCurrentThread())
        vst3HostLink.announceProgram (clamped);
}
