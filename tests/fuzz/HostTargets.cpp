// The renderer's entry points: its command line and the audio files it reads.

#include "tests/fuzz/FuzzTargets.h"
#include "tests/fuzz/FuzzText.h"
#include "tests/fuzz/ScratchFolder.h"

#include "tools/host/AudioFiles.h"
#include "tools/render/RenderOptions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace
{
// The exact value of a number written in decimal digits (a double is exact enough for a range
// check); nothing when the text holds anything else.
std::optional<double> decimalValue (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789"))
        return std::nullopt;
    return std::strtod (trimmed.toRawUTF8(), nullptr);
}

// The value the last --block or --bits in a command line was given, walking the arguments as
// the parser does (an option that takes a value consumes the next argument, whatever it is).
std::optional<juce::String> lastValueOf (const juce::StringArray& arguments, const juce::String& option)
{
    static const juce::StringArray valueOptions { "--set", "--block", "--bits", "--bpm", "--preset",
                                                  "--plugin", "--state", "--save-state" };
    std::optional<juce::String> value;
    for (int i = 0; i < arguments.size(); ++i)
        if (valueOptions.contains (arguments[i]) && i + 1 < arguments.size())
        {
            if (arguments[i] == option)
                value = arguments[i + 1];
            ++i;
        }
    return value;
}

bool wholeNumberKept (const juce::StringArray& arguments, const juce::String& option, int parsed)
{
    const auto text = lastValueOf (arguments, option);
    if (! text)
        return true;
    const auto exact = decimalValue (*text);
    return exact && juce::exactlyEqual (*exact, (double) parsed);
}
} // namespace

int fuzzRenderOptions (const uint8_t* data, size_t size)
{
    juce::StringArray arguments;
    arguments.addTokens (fuzzText (data, size), "\n", "");

    juce::String error;
    const auto options = parseRenderOptions (arguments, error);
    if (! options)
    {
        fuzzCheck (error.isNotEmpty(), "a refused command line gives no reason");
        return 0;
    }

    fuzzCheck (options->blockSize >= 1 && options->blockSize <= 65536, "an accepted block size is out of range");
    fuzzCheck (options->bitsPerSample == 16 || options->bitsPerSample == 24 || options->bitsPerSample == 32,
               "an accepted sample format is not 16, 24 or 32 bits");
    fuzzCheck (! options->bpm || (std::isfinite (*options->bpm) && *options->bpm >= 20.0 && *options->bpm <= 999.0),
               "an accepted tempo is out of range");
    fuzzCheck (wholeNumberKept (arguments, "--block", options->blockSize)
                   && wholeNumberKept (arguments, "--bits", options->bitsPerSample),
               "an accepted whole number is not the number given");
    for (const auto& [id, value] : options->settings)
        fuzzCheck (id == id.trim() && value == value.trim(), "a --set is kept with spaces around it");

    const bool listing = options->showHelp || options->listParameters || options->listPresets;
    fuzzCheck (listing || (options->input != juce::File() && options->output != juce::File()),
               "a render was accepted without an input and an output");
    return 0;
}

int fuzzAudioFile (const uint8_t* data, size_t size)
{
    const auto file = fuzzScratchFolder().getChildFile ("fuzzed.wav");
    fuzzCheck (file.replaceWithData (data, size), "could not write the audio file");

    juce::String error;
    auto reader = vexotune::host::openAudioFile (file, error);
    if (reader == nullptr)
    {
        fuzzCheck (error.isNotEmpty(), "a refused audio file gives no reason");
        file.deleteFile();
        return 0;
    }

    fuzzCheck (reader->numChannels >= 1 && std::isfinite (reader->sampleRate) && reader->sampleRate > 0.0
                   && reader->lengthInSamples >= 0,
               "an opened audio file has no channels, no usable sample rate or a negative length");

    // As the renderer reads (it refuses more than two channels first): blocks from the start, then
    // one block at the end, however long the header says the file is. Only the first 4096 samples:
    // past the data JUCE's readers give silence, slowly (a 30-byte AIFF claiming two million
    // frames took over 10 s for 65536 of them under the sanitizers).
    if (reader->numChannels <= 2)
    {
        constexpr int blockSize = 512;
        juce::AudioBuffer<float> block ((int) reader->numChannels, blockSize);
        const auto total = reader->lengthInSamples;
        for (juce::int64 position = 0; position < juce::jmin (total, (juce::int64) 4096); position += blockSize)
        {
            const auto toRead = (int) juce::jmin ((juce::int64) blockSize, total - position);
            reader->read (&block, 0, toRead, position, true, true);
        }
        if (total > blockSize)
            reader->read (&block, 0, blockSize, total - blockSize, true, true);
    }

    reader.reset();
    file.deleteFile();
    return 0;
}

const FuzzTarget* findFuzzTarget (const char* name)
{
    static const FuzzTarget targets[] = { { "render_options", fuzzRenderOptions }, { "audio_file", fuzzAudioFile } };
    for (const auto& target : targets)
        if (std::strcmp (target.name, name) == 0)
            return &target;
    return nullptr;
}
