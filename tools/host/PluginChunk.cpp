#include "tools/host/PluginChunk.h"

#include "tools/host/PluginLoader.h"

namespace vexotune::host
{
namespace
{
// JUCE's VST3 hosting keeps a plug-in's state as XML with the component state in base64.
constexpr const char* hostStateTag = "VST3PluginState";
constexpr const char* componentTag = "IComponent";

// JUCE's LV2 hosting keeps it as Turtle; a JUCE plug-in stores its chunk there as one string
// (JUCE's own base64) under the key "<plug-in URI>:StateString".
struct Lv2StateString
{
    juce::String turtle;
    int start = -1, end = -1; // the string's characters, without the quotes

    bool found() const noexcept { return start >= 0 && end >= start; }
    juce::String text() const { return turtle.substring (start, end); }
};

Lv2StateString findLv2StateString (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);

    Lv2StateString state;
    state.turtle = hostState.toString();
    const auto key = "<" + plugin.getPluginDescription().fileOrIdentifier + ":StateString>";
    const int keyAt = state.turtle.indexOf (key);
    if (keyAt < 0)
        return state;

    // Turtle writes a literal in single or (long strings) triple quotes.
    int at = keyAt + key.length();
    while (at < state.turtle.length() && juce::CharacterFunctions::isWhitespace (state.turtle[at]))
        ++at;
    const juce::String quote = state.turtle.substring (at).startsWith ("\"\"\"") ? "\"\"\"" : "\"";
    if (! state.turtle.substring (at).startsWith (quote))
        return state;

    state.start = at + quote.length();
    state.end = state.turtle.indexOf (state.start, quote);
    return state;
}
} // namespace

juce::MemoryBlock readPluginChunk (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock chunk;

    if (isLv2 (plugin))
    {
        const auto state = findLv2StateString (plugin);
        if (state.found() && ! chunk.fromBase64Encoding (state.text()))
            chunk.reset();
        return chunk;
    }

    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);

    if (const auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* component = wrapper->getChildByName (componentTag))
            if (! chunk.fromBase64Encoding (component->getAllSubText()))
                chunk.reset();
    return chunk;
}

void writePluginChunk (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk)
{
    if (isLv2 (plugin))
    {
        // The host's current state with only the plug-in's string replaced.
        const auto state = findLv2StateString (plugin);
        if (! state.found())
            return;
        const auto turtle = state.turtle.replaceSection (state.start, state.end - state.start, chunk.toBase64Encoding());
        const auto utf8 = turtle.toUTF8();
        plugin.setStateInformation (utf8.getAddress(), (int) utf8.sizeInBytes() - 1);
        return;
    }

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
