#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace vexotune::host
{
// One parameter of a loaded plug-in, known by the string ID the plug-in gave it.
struct HostedParameter
{
    juce::String id;
    juce::String name;
    juce::AudioProcessorParameter* parameter = nullptr;
    bool discrete = false;
    juce::StringArray valueStrings; // discrete parameters: the text of every step
    double minimum = 0.0;           // plain range; for choices and switches, the step index
    double maximum = 1.0;
    juce::String defaultText;
};

// Finds the string IDs of a loaded JUCE plug-in's parameters. VST3 hosts see only numeric
// parameter IDs, which JUCE derives from the string IDs, and LV2 hosts see URIs made from them;
// the string IDs themselves come from the PARAM entries of the plug-in's own state chunk.
class ParameterIndex
{
public:
    explicit ParameterIndex (juce::AudioPluginInstance& plugin);

    const std::vector<HostedParameter>& all() const noexcept { return parameters; }
    const HostedParameter* find (const juce::String& id) const;

    // Turns a user's value ("3.5", "RAND", "1/16", "on") into a normalised value; on failure,
    // returns nothing and says why in `error`.
    static std::optional<float> toNormalised (const HostedParameter& parameter, const juce::String& text,
                                              juce::String& error);

    // "min … max" as a user types values, e.g. "-24 … 24" or "SEQ, UP, DOWN".
    static juce::String describeRange (const HostedParameter& parameter);

private:
    std::vector<HostedParameter> parameters;
};
} // namespace vexotune::host
