#include "engine/VexotuneProcessor.h"

void VexotuneProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (const auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void VexotuneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything that is not our own state is ignored.
    if (const auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameters.state.getType()))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
}
