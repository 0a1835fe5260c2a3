#include "tools/host/PluginChunk.h"

namespace vexotune::host
{
namespace
{
// JUCE's VST3 hosting keeps a plug-in's state as XML with the component state in base64.
constexpr const char* hostStateTag = "VST3PluginState";
constexpr const char* componentTag = "IComponent";
} // namespace

juce::MemoryBlock readPluginChunk (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);

    juce::MemoryBlock chunk;
    if (const auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* component = wrapper->getChildByName (componentTag))
            if (! chunk.fromBase64Encoding (component->getAllSubText()))
                chunk.reset();
    return chunk;
}

void writePluginChunk (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk)
{
    juce::XmlElement wrapper (hostStateTag);
    wrapper.createNewChildElement (componentTag)->addTextElement (chunk.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (wrapper, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

std::unique_ptr<juce::XmlElement> chunkXml (const juce::MemoryBlock& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}
} // namespace vexotune::host
