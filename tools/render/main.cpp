// vexotune-render: renders an audio file through the Vexotune VST3, loaded the way a DAW loads it.

#include "presets/XmlText.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/ParameterIndex.h"
#include "tools/host/PluginChunk.h"
#include "tools/host/PluginLoader.h"
#include "tools/render/Presets.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/Renderer.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int exitOk = 0;
constexpr int exitError = 2;

int fail (const juce::String& message)
{
    std::fprintf (stderr, "vexotune-render: %s\n", message.toRawUTF8());
    return exitError;
}

void listParameters (const vexotune::host::ParameterIndex& index)
{
    const auto row = [] (const juce::String& id, const juce::String& name, const juce::String& range,
                         const juce::String& defaultText)
    {
        const auto line = id.paddedRight (' ', 12) + " " + name.paddedRight (' ', 18) + " "
                        + range.paddedRight (' ', 44) + " " + defaultText;
        std::printf ("%s\n", line.toRawUTF8());
    };

    row ("ID", "NAME", "RANGE", "DEFAULT");
    for (const auto& parameter : index.all())
        row (parameter.id, parameter.name, vexotune::host::ParameterIndex::describeRange (parameter),
             parameter.defaultText);
}

// Checks every --set before anything is written, then applies them.
bool applySettings (const RenderOptions& options, const vexotune::host::ParameterIndex& index, juce::String& error)
{
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> changes;

    for (const auto& [id, text] : options.settings)
    {
        const auto* parameter = index.find (id);
        if (parameter == nullptr)
        {
            error = "unknown parameter '" + id + "' (see --list-params)";
            return false;
        }

        const auto normalised = vexotune::host::ParameterIndex::toNormalised (*parameter, text, error);
        if (! normalised)
            return false;

        changes.emplace_back (parameter->parameter, *normalised);
    }

    for (const auto& [parameter, value] : changes)
        parameter->setValueNotifyingHost (value);
    return true;
}

int run (const juce::StringArray& arguments)
{
    juce::String error;
    const auto options = parseRenderOptions (arguments, error);
    if (! options)
        return fail (error + "\n\n" + renderUsage());

    if (options->showHelp)
    {
        std::printf ("%s", renderUsage().toRawUTF8());
        return exitOk;
    }

    const bool listing = options->listParameters || options->listPresets;
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (! listing)
    {
        reader = vexotune::host::openAudioFile (options->input, error);
        if (reader == nullptr)
            return fail (error);
        if (reader->numChannels > 2)
            return fail ("Vexotune processes mono or stereo audio; the input has "
                         + juce::String (reader->numChannels) + " channels");
        if (options->output.isDirectory())
            return fail ("the output is a folder: " + options->output.getFullPathName());
    }

    const double sampleRate = reader != nullptr ? reader->sampleRate : 48000.0;
    const int channels = reader != nullptr ? (int) reader->numChannels : 2;

    auto plugin = vexotune::host::loadPlugin (options->plugin, sampleRate, options->blockSize, error);
    if (plugin == nullptr)
        return fail ("cannot load the plug-in: " + error);

    const auto defaults = vexotune::host::readPluginChunk (*plugin);
    const vexotune::host::ParameterIndex index (*plugin);
    if (index.all().empty())
        return fail ("the plug-in at " + options->plugin.getFullPathName() + " reports no parameters");

    if (options->listParameters)
        listParameters (index);
    if (options->listPresets)
        printPresets (*plugin);
    if (listing)
        return exitOk;

    if (! vexotune::host::setChannelCount (*plugin, channels))
        return fail ("the plug-in refuses " + juce::String (channels) + "-channel audio");

    // A saved state first, then a preset, then single settings on top.
    if (options->stateFile != juce::File() && ! applyStateFile (*plugin, options->stateFile, error))
        return fail (error);
    if (options->preset.isNotEmpty() && ! applyPreset (*plugin, options->preset, defaults, error))
        return fail (error);
    if (! applySettings (*options, index, error))
        return fail (error);

    if (options->saveStateFile != juce::File())
    {
        const auto chunk = vexotune::host::readPluginChunk (*plugin);
        if (! options->saveStateFile.replaceWithData (chunk.getData(), chunk.getSize()))
            return fail ("cannot write state file: " + options->saveStateFile.getFullPathName());
    }

    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, options->blockSize);

    RenderSummary summary;
    const bool rendered = renderFile (*reader, *plugin, *options, summary, error);
    plugin->releaseResources();

    if (! rendered)
        return fail (error);

    std::printf ("rendered %.2f s (%d ch, %.0f Hz): latency %d samples (%.1f ms, %s), %.1fx real time -> %s\n",
                 summary.audioSeconds, channels, sampleRate, summary.latencySamples,
                 summary.latencySamples * 1000.0 / sampleRate,
                 options->compensateLatency ? "compensated" : "not compensated", summary.realTimeFactor,
                 options->output.getFullPathName().toRawUTF8());
    return exitOk;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
    {
        // JUCE's strings trust their bytes to be UTF-8: an argument in another encoding (a Latin-1
        // file name) would make them read past its end.
        if (! isStrictUtf8 (argv[i], std::strlen (argv[i])))
            return fail ("argument " + juce::String (i) + " is not UTF-8 text");
        arguments.add (juce::String::fromUTF8 (argv[i]));
    }

    return run (arguments);
}
