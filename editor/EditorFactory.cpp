#include "engine/VexotuneProcessor.h"

// The engine reaches the editor only here.
juce::AudioProcessorEditor* VexotuneProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
