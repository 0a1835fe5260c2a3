#include "tools/render/RenderJobs.h"

namespace
{
bool isAudioFileName (const juce::File& file)
{
    return file.hasFileExtension ("wav;wave;aif;aiff;aifc;flac;ogg") && ! file.getFileName().startsWithChar ('.');
}

std::optional<std::vector<RenderJob>> listFolderJobs (const juce::File& input, const juce::File& output,
                                                      juce::String& error)
{
    if (output.existsAsFile())
    {
        error = "the input is a folder, so the output must be one too: " + output.getFullPathName();
        return std::nullopt;
    }
    // Same names in the same folder would write over the inputs.
    if (output == input)
    {
        error = "the output folder is the input folder: " + output.getFullPathName();
        return std::nullopt;
    }

    auto files = input.findChildFiles (juce::File::findFiles, false);
    files.sort();

    std::vector<RenderJob> jobs;
    juce::StringArray outputNames;
    for (const auto& file : files)
    {
        if (! isAudioFileName (file))
            continue;
        const auto name = file.getFileNameWithoutExtension() + ".wav";
        // "take.flac" and "take.wav" would both write take.wav.
        if (outputNames.contains (name, true))
        {
            error = "two inputs would both be written to " + name + " (" + file.getFileName() + ")";
            return std::nullopt;
        }
        outputNames.add (name);
        jobs.push_back ({ file, output.getChildFile (name) });
    }

    if (jobs.empty())
    {
        error = "no audio files (WAV, AIFF, FLAC, Ogg Vorbis) in " + input.getFullPathName();
        return std::nullopt;
    }
    if (! output.createDirectory())
    {
        error = "cannot create output folder: " + output.getFullPathName();
        return std::nullopt;
    }
    return jobs;
}
} // namespace

std::optional<std::vector<RenderJob>> listRenderJobs (const juce::File& input, const juce::File& output,
                                                      juce::String& error)
{
    if (input.isDirectory())
        return listFolderJobs (input, output, error);

    if (output.isDirectory())
    {
        error = "the output is a folder: " + output.getFullPathName();
        return std::nullopt;
    }
    return std::vector<RenderJob> { { input, output } };
}
