#include "tools/host/ParameterIndex.h"

#include "presets/NumberText.h"
#include "tools/host/PluginChunk.h"
#include "tools/host/PluginLoader.h"

#include <cmath>

namespace vexotune::host
{
namespace
{
// The plug-in's PARAM entries (string ID, plain value), in order.
juce::StringPairArray readStateParameters (juce::AudioPluginInstance& plugin)
{
    juce::StringPairArray values;
    if (const auto state = chunkXml (readPluginChunk (plugin)))
        for (const auto* param : state->getChildWithTagNameIterator ("PARAM"))
            values.set (param->getStringAttribute ("id"), param->getStringAttribute ("value"));
    return values;
}

// The plain ends of every continuous parameter's range: the plug-in's state stores plain values,
// so it is read with all of them at normalised 0, then at 1; then every value is put back.
void findPlainRanges (juce::AudioPluginInstance& plugin, std::vector<HostedParameter>& parameters)
{
    std::vector<float> saved;
    for (const auto& p : parameters)
        saved.push_back (p.parameter->getValue());

    for (const float end : { 0.0f, 1.0f })
    {
        for (auto& p : parameters)
            if (! p.discrete)
                p.parameter->setValue (end);

        const auto values = readStateParameters (plugin);
        for (auto& p : parameters)
            if (! p.discrete)
                (end < 0.5f ? p.minimum : p.maximum) = values[p.id].getDoubleValue();
    }

    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i].parameter->setValue (saved[i]);
}

// LV2 hosting reads each parameter's plain range from the plug-in's Turtle and shows plain
// numbers as its texts (values set here reach the plug-in's state only with the next block).
void readLv2PlainRanges (std::vector<HostedParameter>& parameters)
{
    for (auto& p : parameters)
    {
        if (p.discrete)
            continue;
        p.minimum = p.parameter->getText (0.0f, 64).getDoubleValue();
        p.maximum = p.parameter->getText (1.0f, 64).getDoubleValue();
    }
}

// Whether the host knows a parameter by this string ID: VST3 hosting sees the number JUCE derives
// from the string ID; LV2 hosting sees the parameter's URI, "<plug-in URI>:<string ID>", and
// JUCE's LV2 hosting gives it the prefix "des:" (ports it names "sym:<symbol>").
bool hostKnowsAs (const juce::AudioPluginInstance& plugin, const juce::HostedAudioProcessorParameter& hosted,
                  const juce::String& id)
{
    if (isLv2 (plugin))
        return hosted.getParameterID() == "des:" + plugin.getPluginDescription().fileOrIdentifier + ":" + id;

    const auto vstID = (uint32_t) hosted.getParameterID().getLargeIntValue();
    return juce::VST3ClientExtensions::convertJuceParameterId (id, true) == vstID;
}

bool isNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    return trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789.-+eE")
        && trimmed.containsAnyOf ("0123456789");
}
} // namespace

ParameterIndex::ParameterIndex (juce::AudioPluginInstance& plugin)
{
    const auto ids = readStateParameters (plugin).getAllKeys();

    for (auto* parameter : plugin.getParameters())
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        if (hosted == nullptr)
            continue;

        juce::String id;
        for (const auto& candidate : ids)
            if (hostKnowsAs (plugin, *hosted, candidate))
                id = candidate;

        if (id.isEmpty())
            continue; // e.g. the bypass parameter the VST3 wrapper adds

        HostedParameter info;
        info.id = id;
        info.name = parameter->getName (128);
        info.parameter = parameter;
        info.discrete = parameter->isDiscrete();
        info.defaultText = parameter->getText (parameter->getDefaultValue(), 64);

        if (info.discrete)
        {
            // VST3 hosting lists no value strings; ask for the text of every step.
            const int steps = parameter->getNumSteps();
            for (int step = 0; step < steps; ++step)
                info.valueStrings.add (parameter->getText ((float) step / (float) juce::jmax (1, steps - 1), 64));
            const bool numeric = ! info.valueStrings.isEmpty() && isNumber (info.valueStrings[0]);
            info.minimum = numeric ? info.valueStrings[0].getDoubleValue() : 0.0;
            info.maximum = numeric ? info.valueStrings[info.valueStrings.size() - 1].getDoubleValue()
                                   : (double) (info.valueStrings.size() - 1);
        }

        parameters.push_back (std::move (info));
    }

    if (isLv2 (plugin))
        readLv2PlainRanges (parameters);
    else
        findPlainRanges (plugin, parameters);
}

const HostedParameter* ParameterIndex::find (const juce::String& id) const
{
    for (const auto& parameter : parameters)
        if (parameter.id == id)
            return &parameter;
    return nullptr;
}

juce::String ParameterIndex::describeRange (const HostedParameter& parameter)
{
    const bool namedSteps = parameter.discrete && ! isNumber (parameter.valueStrings[0]);
    if (namedSteps)
        return parameter.valueStrings.joinIntoString (", ");

    return juce::String (parameter.minimum) + juce::String::fromUTF8 (" … ") + juce::String (parameter.maximum);
}

std::optional<float> ParameterIndex::toNormalised (const HostedParameter& parameter, const juce::String& text,
                                                   juce::String& error)
{
    const auto value = text.trim();

    if (parameter.discrete)
    {
        const int steps = parameter.valueStrings.size();
        int index = parameter.valueStrings.indexOf (value, true);

        if (index < 0 && steps == 2)
        {
            if (value.equalsIgnoreCase ("on") || value.equalsIgnoreCase ("true") || value == "1")
                index = 1;
            else if (value.equalsIgnoreCase ("off") || value.equalsIgnoreCase ("false") || value == "0")
                index = 0;
        }

        const bool namedSteps = ! isNumber (parameter.valueStrings[0]);
        if (index < 0 && isNumber (value))
        {
            const double number = readNumberText (value);
            const double step = namedSteps ? number : number - parameter.minimum;
            if (std::abs (step - std::round (step)) < 1.0e-9 && step >= 0.0 && step <= steps - 1)
                index = (int) std::round (step);
        }

        if (index < 0)
        {
            error = "value '" + value + "' is not allowed for " + parameter.id + " (allowed: "
                  + describeRange (parameter) + (namedSteps ? juce::String::fromUTF8 (", or the index 0 … ") + juce::String (steps - 1) : juce::String())
                  + ")";
            return std::nullopt;
        }

        return steps > 1 ? (float) index / (float) (steps - 1) : 0.0f;
    }

    if (! isNumber (value))
    {
        error = "value '" + value + "' for " + parameter.id + " is not a number";
        return std::nullopt;
    }

    const double number = readNumberText (value);
    const double tolerance = 1.0e-4;
    if (number < parameter.minimum - tolerance || number > parameter.maximum + tolerance)
    {
        error = "value " + value + " for " + parameter.id + " is outside its range " + describeRange (parameter);
        return std::nullopt;
    }

    return parameter.parameter->getValueForText (juce::String (number)); // the number read, not the text again
}
} // namespace vexotune::host
