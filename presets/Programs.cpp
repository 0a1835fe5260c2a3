#include "engine/VexotuneProcessor.h"

// A single program until the factory presets arrive.
int VexotuneProcessor::getNumPrograms()
{
    return 1;
}

int VexotuneProcessor::getCurrentProgram()
{
    return 0;
}

void VexotuneProcessor::setCurrentProgram (int) {}

const juce::String VexotuneProcessor::getProgramName (int index)
{
    return index == 0 ? "Init" : "";
}
