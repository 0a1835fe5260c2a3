#include "tools/render/Presets.h"

#include "presets/XmlText.h"
#include "tools/host/PluginChunk.h"

#include <cstdio>

namespace
{
constexpr const char* stateTag = "Vexotune";

bool isVexotuneState (const juce::XmlElement* xml)
{
    return xml != nullptr && xml->hasTagName (stateTag);
}

int findProgram (juce::AudioPluginInstance& plugin, const juce::String& preset)
{
    const int count = plugin.getNumPrograms();
    const auto trimmed = preset.trim();

    if (trimmed.containsOnly ("0123456789") && trimmed.isNotEmpty())
    {
        const int number = trimmed.getIntValue();
        return number < count ? number : -1;
    }

    for (int i = 0; i < count; ++i)
        if (plugin.getProgramName (i).equalsIgnoreCase (trimmed))
            return i;
    return -1;
}

// A user preset file holds the parameter tree. The plug-in loads it over its defaults, named
// after the file: the same is done here by merging it into a fresh instance's state.
bool applyUserPresetFile (juce::AudioPluginInstance& plugin, const juce::File& file,
                          const juce::MemoryBlock& defaults, juce::String& error)
{
    // From its text, so that a DOCTYPE cannot make the parser read another file.
    const auto preset = parseXmlText (file.loadFileAsString());
    auto state = vexotune::host::chunkXml (defaults);
    if (! isVexotuneState (preset.get()) || ! isVexotuneState (state.get()))
    {
        error = "not a Vexotune preset file: " + file.getFullPathName();
        return false;
    }

    for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
        for (const auto* given : preset->getChildWithTagNameIterator ("PARAM"))
            if (given->getStringAttribute ("id") == param->getStringAttribute ("id"))
                param->setAttribute ("value", given->getStringAttribute ("value"));

    state->setAttribute ("presetName", file.getFileNameWithoutExtension());
    state->setAttribute ("presetUser", 1);
    state->setAttribute ("dirty", 0);

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*state, chunk);
    vexotune::host::writePluginChunk (plugin, chunk);
    return true;
}
} // namespace

juce::File userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Vexotune/Presets");
}

bool applyStateFile (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock chunk;
    if (! file.existsAsFile() || ! file.loadFileAsData (chunk))
    {
        error = "cannot read state file: " + file.getFullPathName();
        return false;
    }

    if (! isVexotuneState (vexotune::host::chunkXml (chunk).get()))
    {
        error = "not a Vexotune state: " + file.getFullPathName();
        return false;
    }

    vexotune::host::writePluginChunk (plugin, chunk);
    return true;
}

bool applyPreset (juce::AudioPluginInstance& plugin, const juce::String& preset,
                  const juce::MemoryBlock& defaults, juce::String& error)
{
    const auto asFile = juce::File::getCurrentWorkingDirectory().getChildFile (preset);
    if (asFile.existsAsFile())
        return applyUserPresetFile (plugin, asFile, defaults, error);

    const int program = findProgram (plugin, preset);
    if (program < 0)
    {
        error = "no preset '" + preset + "' (see --list-presets; a user preset is given by its file path)";
        return false;
    }

    plugin.setCurrentProgram (program);
    return true;
}

void printPresets (juce::AudioPluginInstance& plugin)
{
    std::printf ("factory presets:\n");
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        std::printf ("%4d  %s\n", i, plugin.getProgramName (i).toRawUTF8());

    const auto folder = userPresetFolder();
    std::printf ("user presets (%s):\n", folder.getFullPathName().toRawUTF8());
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        if (file.hasFileExtension ("vexotune"))
            std::printf ("      %s\n", file.getFullPathName().toRawUTF8());
}
