#include "engine/VexotuneProcessor.h"

#include "engine/ParameterIDs.h"
#include "engine/Parameters.h"

namespace
{
using TextFunction = std::function<juce::String (float, int)>;

juce::NormalisableRange<float> linearRange (float min, float max, float interval)
{
    return { min, max, interval, 1.0f };
}

juce::NormalisableRange<float> rangeCentredOn (float min, float max, float interval, float centre)
{
    juce::NormalisableRange<float> range { min, max, interval, 1.0f };
    range.setSkewForCentre (centre);
    return range;
}

std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* id, const char* name,
                                                           juce::NormalisableRange<float> range,
                                                           float defaultValue, const char* label,
                                                           TextFunction toText)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, range, defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (std::move (toText)));
}

std::unique_ptr<juce::AudioParameterBool> boolParameter (const char* id, const char* name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue);
}

std::unique_ptr<juce::AudioParameterChoice> choiceParameter (const char* id, const char* name,
                                                             const juce::StringArray& choices, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout VexotuneProcessor::createLayout()
{
    namespace id = ParameterIDs;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (floatParameter (id::wheel, "Wheel", linearRange (-24.0f, 24.0f, 0.01f), 0.0f, "st", formatSemitones),
                floatParameter (id::lowLimit, "Low Limit", linearRange (-24.0f, 24.0f, 0.01f), -12.0f, "st", formatLimit),
                floatParameter (id::highLimit, "High Limit", linearRange (-24.0f, 24.0f, 0.01f), 12.0f, "st", formatLimit),
                boolParameter (id::automation, "Automation", true),
                choiceParameter (id::mode, "Pattern", patternModeNames(), 0),
                std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id::steps, 1 }, "Steps", 1, 32, 8),
                boolParameter (id::sync, "Tempo Sync", true),
                choiceParameter (id::division, "Step Length", divisionNames(), 7),
                floatParameter (id::rateMs, "Step Time", rangeCentredOn (10.0f, 4000.0f, 0.1f, 250.0f), 250.0f, "ms", formatMilliseconds),
                floatParameter (id::glide, "Glide", rangeCentredOn (0.0f, 2000.0f, 0.1f, 120.0f), 30.0f, "ms", formatMilliseconds),
                choiceParameter (id::snap, "Snap", snapModeNames(), 1),
                floatParameter (id::grain, "Grain", rangeCentredOn (15.0f, 200.0f, 0.1f, 60.0f), 60.0f, "ms", formatMilliseconds),
                floatParameter (id::mix, "Mix", linearRange (0.0f, 100.0f, 0.1f), 100.0f, "%", formatWholePercent),
                floatParameter (id::output, "Output", linearRange (-24.0f, 12.0f, 0.1f), 0.0f, "dB", formatDecibels),
                boolParameter (id::spring, "Wheel Spring", false),
                boolParameter (id::glideSync, "Glide % of Step", true),
                floatParameter (id::glidePct, "Glide Length", linearRange (0.0f, 100.0f, 0.1f), 20.0f, "%", formatPercentOfStep),
                floatParameter (id::glideCurve, "Glide Curve", linearRange (-100.0f, 100.0f, 0.1f), 0.0f, "%", formatCurve),
                boolParameter (id::fine, "Fine (cents) View", false),
                floatParameter (id::intensity, "Intensity", linearRange (0.0f, 100.0f, 0.1f), 100.0f, "%", formatWholePercent));

    for (int index = 0; index < numStepParameters; ++index)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { stepParameterID (index), 1 },
                                                                 "Step " + juce::String (index + 1),
                                                                 linearRange (0.0f, 1.0f, 0.0001f), 0.5f));

    return layout;
}

juce::String VexotuneProcessor::stepParameterID (int index)
{
    return "step" + juce::String (index + 1);
}
