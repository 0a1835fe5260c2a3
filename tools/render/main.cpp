// vexotune-render: renders audio files through the Vexotune VST3, loaded the way a DAW loads it.

#include "presets/XmlText.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/ParameterIndex.h"
#include "tools/host/PluginChunk.h"
#include "tools/host/PluginLoader.h"
#include "tools/render/Presets.h"
#include "tools/render/RenderJobs.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/Renderer.h"

#include <cstdio>
#include <cstring>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>
#endif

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

// Empty when the plug-in takes this many channels.
juce::String channelCountProblem (int channels)
{
    if (channels <= 2)
        return {};
    return "Vexotune processes mono or stereo audio; the input has " + juce::String (channels) + " channels";
}

// A DAW's message loop runs between loading settings and playing them: what the plug-in tells
// its host after a load (the preset's values, a new latency) arrives from there, not from inside
// the load.
void letPluginMessagesRun()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Some formats take a parameter change only with the next processed block (LV2: a restore, a
// preset or --set would otherwise be lost when preparing makes a new instance from the state) and
// report their latency only through one. A block of silence settles both; returns the latency.
int settle (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
{
    plugin.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> silence (juce::jmax (1, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                      blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (silence, midi);
    plugin.releaseResources();
    return plugin.getLatencySamples();
}

// Renders one file through the loaded plug-in, prepared for the file's rate and channels; the
// plug-in starts from its settings and a cleared signal path for every file.
bool renderJob (juce::AudioPluginInstance& plugin, const RenderJob& job, const RenderOptions& options,
                juce::String& error)
{
    const auto reader = vexotune::host::openAudioFile (job.input, error);
    if (reader == nullptr)
        return false;
    const auto channels = (int) reader->numChannels;
    if (const auto problem = channelCountProblem (channels); problem.isNotEmpty())
    {
        error = problem + ": " + job.input.getFullPathName();
        return false;
    }
    if (! vexotune::host::setChannelCount (plugin, channels))
    {
        error = "the plug-in refuses " + juce::String (channels) + "-channel audio";
        return false;
    }

    plugin.setNonRealtime (true);
    const int latency = settle (plugin, reader->sampleRate, options.blockSize);
    plugin.prepareToPlay (reader->sampleRate, options.blockSize); // a cleared signal path again
    auto jobOptions = options;
    jobOptions.output = job.output;
    RenderSummary summary;
    const bool rendered = renderFile (*reader, plugin, jobOptions, latency, summary, error);
    plugin.releaseResources();
    if (! rendered)
        return false;

    if (! options.quiet)
        std::printf ("rendered %.2f s (%d ch, %.0f Hz): latency %d samples (%.1f ms, %s), %.1fx real time -> %s\n",
                     summary.audioSeconds, channels, reader->sampleRate, summary.latencySamples,
                     summary.latencySamples * 1000.0 / reader->sampleRate,
                     options.compensateLatency ? "compensated" : "not compensated", summary.realTimeFactor,
                     job.output.getFullPathName().toRawUTF8());
    return true;
}

int run (const juce::StringArray& arguments)
{
    juce::String error;
    const auto options = parseRenderOptions (arguments, error);
    if (! options)
        return fail (error + "\n\n" + renderUsage());

    if (options->showVersion)
    {
        std::printf ("vexotune-render %s\n", VEXOTUNE_VERSION);
        return exitOk;
    }

    if (options->showHelp)
    {
        std::printf ("%s", renderUsage().toRawUTF8());
        return exitOk;
    }

    // A single input is checked before the plug-in loads, so a wrong name fails at once; its rate
    // is the one the plug-in loads at.
    const bool listing = options->listParameters || options->listPresets;
    std::vector<RenderJob> jobs;
    double sampleRate = 48000.0;
    if (! listing)
    {
        auto listed = listRenderJobs (options->input, options->output, error);
        if (! listed)
            return fail (error);
        jobs = std::move (*listed);
        if (jobs.size() == 1 && ! options->input.isDirectory())
        {
            const auto reader = vexotune::host::openAudioFile (jobs.front().input, error);
            if (reader == nullptr)
                return fail (error);
            if (const auto problem = channelCountProblem ((int) reader->numChannels); problem.isNotEmpty())
                return fail (problem);
            sampleRate = reader->sampleRate;
        }
    }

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

    // A saved state first, then a preset, then single settings on top.
    if (options->stateFile != juce::File() && ! applyStateFile (*plugin, options->stateFile, error))
        return fail (error);
    if (options->preset.isNotEmpty() && ! applyPreset (*plugin, options->preset, defaults, error))
        return fail (error);
    letPluginMessagesRun();
    if (! applySettings (*options, index, error))
        return fail (error);
    plugin->setNonRealtime (true);
    settle (*plugin, sampleRate, options->blockSize);

    if (options->saveStateFile != juce::File())
    {
        const auto chunk = vexotune::host::readPluginChunk (*plugin);
        if (! options->saveStateFile.replaceWithData (chunk.getData(), chunk.getSize()))
            return fail ("cannot write state file: " + options->saveStateFile.getFullPathName());
    }

    // In a folder, a file that fails is reported and the others still render.
    int failed = 0;
    for (const auto& job : jobs)
    {
        if (renderJob (*plugin, job, *options, error))
            continue;
        if (jobs.size() == 1)
            return fail (error);
        fail (job.input.getFileName() + ": " + error);
        ++failed;
        error.clear();
    }
    if (failed > 0)
        return fail (juce::String (failed) + " of " + juce::String ((int) jobs.size()) + " files were not rendered");
    return exitOk;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
   #if JUCE_WINDOWS
    // Windows hands main() its arguments in the ANSI code page, which cannot hold every letter
    // of a file name ("Café ±.wav"): the wide command line holds them all.
    juce::ignoreUnused (argc, argv);
    int count = 0;
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count); wide != nullptr)
    {
        for (int i = 1; i < count; ++i)
            arguments.add (juce::String (wide[i]));
        LocalFree (wide);
    }
   #else
    for (int i = 1; i < argc; ++i)
    {
        // JUCE's strings trust their bytes to be UTF-8: an argument in another encoding (a Latin-1
        // file name) would make them read past its end.
        if (! isStrictUtf8 (argv[i], std::strlen (argv[i])))
            return fail ("argument " + juce::String (i) + " is not UTF-8 text");
        arguments.add (juce::String::fromUTF8 (argv[i]));
    }
   #endif

    return run (arguments);
}
