#include "tools/render/RenderOptions.h"

#include "presets/NumberText.h"

#include <map>

namespace
{
std::optional<int> parseWholeNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789"))
        return std::nullopt;
    // Past nine digits getIntValue wraps around (4294967297 reads as 1); no option takes that much.
    if (trimmed.trimCharactersAtStart ("0").length() > 9)
        return std::nullopt;
    return trimmed.getIntValue();
}
} // namespace

juce::String renderUsage()
{
    // UTF-8 text ("…"): a plain literal would be read as 8-bit characters and printed mangled.
    return juce::String::fromUTF8 (
           "usage: vexotune-render INPUT OUTPUT.wav [options]\n"
           "       vexotune-render INPUT_FOLDER OUTPUT_FOLDER [options]\n"
           "       vexotune-render --list-params | --list-presets [--plugin PATH]\n"
           "\n"
           "Processes an audio file (WAV, AIFF, FLAC or Ogg Vorbis; mono or stereo) through the\n"
           "Vexotune VST3 (or LV2) and writes a WAV file with the same channels and sample rate.\n"
           "Given a folder, renders every audio file in it (not in its sub-folders) with the same\n"
           "settings into OUTPUT_FOLDER (created if missing), each under its own name with the\n"
           "extension .wav, loading the plug-in once; a file that fails is reported and the others\n"
           "still render.\n"
           "\n"
           "options:                                                   example\n"
           "  --set ID=VALUE     set a parameter (repeatable): plain     --set wheel=7 --set mode=RAND\n"
           "                     values, choices by name, switches as on/off; see --list-params\n"
           "  --preset NAME      start from a factory preset (name or    --preset \"Arp Climber\"\n"
           "                     number, see --list-presets) or a user preset file (.vexotune);\n"
           "                     --set applies on top\n"
           "  --state FILE       start from a saved host state chunk     --state song.vststate\n"
           "                     (before --preset and --set)\n"
           "  --save-state FILE  save the state used for the render      --save-state used.vststate\n"
           "  --block N          host block size in samples (512)        --block 128\n"
           "  --bpm B            host tempo, 20 … 999; without --bpm     --bpm 96\n"
           "                     and --play the steps run freely at 120 BPM\n"
           "  --play             transport playing from the file's start --play --bpm 140\n"
           "                     (ppq 0), so synced steps lock to the bar grid\n"
           "  --bits 16|24|32    output sample format (32 = float)       --bits 24\n"
           "  --no-compensation  keep the plug-in's latency in the       --no-compensation\n"
           "                     output (by default it lines up with the input, as in a DAW)\n"
           "  --plugin PATH      the Vexotune.vst3 or Vexotune.lv2       --plugin ~/.lv2/Vexotune.lv2\n"
           "                     bundle to load (stereo only through the LV2); without it, the\n"
           "                     Vexotune.vst3 beside this program, else the installed one\n"
           "  --list-params      list the parameters: ID, name, range,   --list-params\n"
           "                     default\n"
           "  --list-presets     list the factory presets and the user   --list-presets\n"
           "                     preset files\n"
           "  --quiet            print nothing but errors                --quiet\n"
           "  --version          the version                             --version\n"
           "  --help, -h         this text                               --help\n"
           "\n"
           "The progress bar is drawn only when stderr is a terminal.\n"
           "\n"
           "examples:\n"
           "  vexotune-render vocal.wav vocal-up.wav --set wheel=7\n"
           "  vexotune-render loop.flac loop-arp.wav --preset \"Arp Climber\" --play --bpm 128 --bits 24\n"
           "  vexotune-render stems/ rendered/ --state song.vststate --quiet\n");
}

std::vector<juce::File> pluginBundleCandidates()
{
    const auto programFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    std::vector<juce::File> candidates { programFolder.getChildFile ("Vexotune.vst3") }; // an unpacked archive
   #ifdef VEXOTUNE_BUILT_VST3_FROM_PROGRAM
    candidates.push_back (programFolder.getChildFile (VEXOTUNE_BUILT_VST3_FROM_PROGRAM)); // the build's own
   #endif
   #if JUCE_WINDOWS
    candidates.push_back (juce::File::getSpecialLocation (juce::File::windowsLocalAppData)
                              .getChildFile ("Programs\\Common\\VST3\\Vexotune.vst3"));
    const auto common = juce::SystemStats::getEnvironmentVariable ("CommonProgramFiles", {});
    const juce::File commonFiles (juce::File::isAbsolutePath (common) ? common : "C:\\Program Files\\Common Files");
    candidates.push_back (commonFiles.getChildFile ("VST3\\Vexotune.vst3"));
   #else
    candidates.push_back (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Vexotune.vst3"));
    candidates.push_back (juce::File ("/usr/local/lib/vst3/Vexotune.vst3"));
    candidates.push_back (juce::File ("/usr/lib/vst3/Vexotune.vst3"));
   #endif
    return candidates;
}

juce::File defaultPluginBundle()
{
    const auto candidates = pluginBundleCandidates();
    for (const auto& candidate : candidates)
        if (candidate.isDirectory())
            return candidate;
    return candidates.back();
}

namespace
{
// Applies one option that takes a value; false with a reason when the value is not usable.
bool applyValueOption (RenderOptions& options, const juce::String& option, const juce::String& value, juce::String& error)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (option == "--set")
    {
        if (! value.contains ("="))
        {
            error = "--set takes ID=VALUE, got '" + value + "'";
            return false;
        }
        options.settings.emplace_back (value.upToFirstOccurrenceOf ("=", false, false).trim(),
                                       value.fromFirstOccurrenceOf ("=", false, false).trim());
    }
    else if (option == "--block")
    {
        const auto size = parseWholeNumber (value);
        if (! size || *size < 1 || *size > 65536)
        {
            error = "--block takes a whole number from 1 to 65536, got '" + value + "'";
            return false;
        }
        options.blockSize = *size;
    }
    else if (option == "--bits")
    {
        const auto bits = parseWholeNumber (value);
        if (! bits || (*bits != 16 && *bits != 24 && *bits != 32))
        {
            error = "--bits takes 16, 24 or 32, got '" + value + "'";
            return false;
        }
        options.bitsPerSample = *bits;
    }
    else if (option == "--bpm")
    {
        const auto bpm = readNumberText (value);
        if (! value.trim().containsOnly ("0123456789.") || bpm < 20.0 || bpm > 999.0)
        {
            error = "--bpm takes a tempo from 20 to 999, got '" + value + "'";
            return false;
        }
        options.bpm = bpm;
    }
    else if (option == "--preset")
        options.preset = value;
    else if (option == "--plugin")
        options.plugin = cwd.getChildFile (value);
    else if (option == "--state")
        options.stateFile = cwd.getChildFile (value);
    else if (option == "--save-state")
        options.saveStateFile = cwd.getChildFile (value);

    return true;
}
} // namespace

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& arguments, juce::String& error)
{
    RenderOptions options;
    bool noCompensation = false;
    const std::map<juce::String, bool*> switches { { "--help", &options.showHelp }, { "-h", &options.showHelp },
                                                   { "--list-params", &options.listParameters },
                                                   { "--list-presets", &options.listPresets },
                                                   { "--no-compensation", &noCompensation },
                                                   { "--play", &options.play }, { "--quiet", &options.quiet },
                                                   { "--version", &options.showVersion } };
    static const juce::StringArray valueOptions { "--set", "--block", "--bits", "--bpm", "--preset",
                                                  "--plugin", "--state", "--save-state" };
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (const auto found = switches.find (argument); found != switches.end())
        {
            *found->second = true;
        }
        else if (valueOptions.contains (argument))
        {
            if (i + 1 >= arguments.size())
            {
                error = argument + " needs a value";
                return std::nullopt;
            }
            if (! applyValueOption (options, argument, arguments[++i], error))
                return std::nullopt;
        }
        else if (argument.startsWith ("-") && argument != "-")
        {
            error = "unknown option " + argument;
            return std::nullopt;
        }
        else
        {
            positional.add (argument);
        }
    }

    options.compensateLatency = ! noCompensation;
    if (options.plugin == juce::File())
        options.plugin = defaultPluginBundle();

    if (options.showHelp || options.showVersion || options.listParameters || options.listPresets)
        return options;

    if (positional.size() != 2)
    {
        error = "expected an input and an output file";
        return std::nullopt;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    options.input = cwd.getChildFile (positional[0]);
    options.output = cwd.getChildFile (positional[1]);
    return options;
}
