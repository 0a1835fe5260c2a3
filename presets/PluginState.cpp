// The host state chunk and the preset identity.

#include "engine/VexotuneProcessor.h"

#include "engine/ParameterIDs.h"
#include "presets/NumberText.h"
#include "presets/XmlText.h"

#include <cmath>
#include <cstring>

namespace
{
// Identity properties stored on the root of the saved tree.
const juce::Identifier presetNameProperty { "presetName" };
const juce::Identifier presetUserProperty { "presetUser" };
const juce::Identifier programProperty { "program" };
const juce::Identifier dirtyProperty { "dirty" };
const juce::Identifier uiWidthProperty { "uiWidth" };
// Each parameter's stored value, on its child.
const juce::Identifier valueProperty { "value" };

// The XML of a chunk in JUCE's binary format (copyXmlToBinary): "VC2!", the text's length, the
// text. Read as getXmlFromBinary reads it, but only strict UTF-8 reaches the parser.
std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || std::memcmp (data, "VC2!", 4) != 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + 8;
    const auto length = juce::jmin (sizeInBytes - 8, (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4));
    if (length <= 0 || ! isStrictUtf8 (text, (size_t) length))
        return nullptr;
    return parseXmlText (juce::String::fromUTF8 (text, length));
}

// Every stored value is read here, so that JUCE never reads the text itself. "nan" reads as NaN,
// which the parameters would hand on to the audio thread: a value that is not a number is
// dropped, so that parameter takes its default, as when its value is missing.
juce::ValueTree withValuesRead (const juce::ValueTree& tree)
{
    auto copy = tree.createCopy();
    for (auto child : copy)
    {
        if (! child.hasProperty (valueProperty))
            continue;
        const auto value = readStoredNumber (child.getProperty (valueProperty));
        if (std::isnan (value))
            child.removeProperty (valueProperty, nullptr);
        else
            child.setProperty (valueProperty, value, nullptr);
    }
    return copy;
}

bool hasParameterChild (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child.getProperty ("id").toString() == id)
            return true;
    return false;
}
} // namespace

void VexotuneProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // Identity goes on the copy only: the live tree is not touched.
    auto state = parameters.copyState();
    state.setProperty (presetNameProperty, getPresetName(), nullptr);
    state.setProperty (presetUserProperty, presetUser.load(), nullptr);
    state.setProperty (programProperty, program.load(), nullptr);
    state.setProperty (dirtyProperty, dirty.load(), nullptr);
    state.setProperty (uiWidthProperty, uiWidth.load(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void VexotuneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const HostCallbackGate::Scope hostCall (HostCallbackGate::HostCall::stateRestore);

    // Anything that is not our own state is ignored and changes nothing.
    const auto xml = parseStateChunk (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    const auto newState = juce::ValueTree::fromXml (*xml);
    const bool hasGlideSync = hasParameterChild (newState, ParameterIDs::glideSync);

    replaceStateQuietly (newState);

    if (! hasGlideSync)
    {
        // Saved before glides could follow the step length: keep the glide in milliseconds.
        const LoadingScope loading (loadingState);
        setParameterPlain (ParameterIDs::glideSync, 0.0f);
        setParameterPlain (ParameterIDs::glideCurve, 50.0f);
    }

    {
        const juce::ScopedLock lock (presetNameLock);
        presetName = newState.getProperty (presetNameProperty, "Init").toString();
    }
    presetUser.store (readStoredSwitch (newState.getProperty (presetUserProperty, false)));
    program.store (juce::jlimit (0, getNumPrograms() - 1, readStoredWholeNumber (newState.getProperty (programProperty, 0))));
    dirty.store (readStoredSwitch (newState.getProperty (dirtyProperty, false)));
    uiWidth.store (readStoredWholeNumber (newState.getProperty (uiWidthProperty, 0)));
    presetGeneration.fetch_add (1);
}

void VexotuneProcessor::replaceStateQuietly (const juce::ValueTree& newState)
{
    const LoadingScope loading (loadingState);
    parameters.replaceState (withValuesRead (newState)); // under the tree's lock; clears any undo history

    // The tree restores plain values, and a parameter whose plain value does not change is not
    // told. A switch a host had left at an in-between normalised value (0.63 reads as on) would
    // keep it when the restored value is "on" too, so hand every parameter the exact
    // normalised value of what was restored.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto restored = ranged->convertTo0to1 (parameters.getRawParameterValue (ranged->getParameterID())->load());
            if (! juce::exactlyEqual (ranged->getValue(), restored))
                ranged->setValueNotifyingHost (restored);
        }
    }
    reportLoadedLatency();

    // An LV2 host hears only the values that changed; one that had none yet shows 0 for the rest.
    if (wrapperType == wrapperType_LV2)
        hostCallbackGate.announceParameterValues();
}

void VexotuneProcessor::setPresetIdentity (const juce::String& name, bool isUser, int programIndex)
{
    {
        const juce::ScopedLock lock (presetNameLock);
        presetName = name;
    }
    presetUser.store (isUser);
    if (programIndex >= 0)
        program.store (programIndex);
    dirty.store (false);
    presetGeneration.fetch_add (1);
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

juce::String VexotuneProcessor::getPresetName() const
{
    const juce::ScopedLock lock (presetNameLock);
    return presetName;
}

void VexotuneProcessor::setParameterPlain (const juce::String& id, float plainValue)
{
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    parameter->endChangeGesture();
}
