#include "tools/render/Renderer.h"

#include "tools/host/AudioFiles.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/RenderPlayHead.h"

namespace
{
constexpr double progressBarFromSeconds = 3.0;

bool streamThroughPlugin (juce::AudioFormatReader& reader, juce::AudioPluginInstance& plugin,
                          juce::AudioFormatWriter& writer, const RenderOptions& options, int latency)
{
    const int channels = (int) reader.numChannels;
    const int blockSize = options.blockSize;
    const int64_t total = reader.lengthInSamples;
    const bool longFile = (double) total / reader.sampleRate > progressBarFromSeconds;
    ProgressBar progress (longFile && ! options.quiet);

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    int64_t readPosition = 0, written = 0;
    int64_t toSkip = latency;

    std::unique_ptr<RenderPlayHead> playHead;
    if (options.bpm.has_value() || options.play)
    {
        playHead = std::make_unique<RenderPlayHead> (options.bpm.value_or (120.0), options.play, reader.sampleRate);
        plugin.setPlayHead (playHead.get());
    }
    const juce::ScopeGuard detachPlayHead { [&plugin] { plugin.setPlayHead (nullptr); } };

    while (written < total)
    {
        block.clear();
        const auto toRead = (int) juce::jmin ((int64_t) blockSize, total - readPosition);
        if (toRead > 0 && ! reader.read (&block, 0, toRead, readPosition, true, true))
            return false;
        readPosition += juce::jmax (0, toRead);

        plugin.processBlock (block, midi);
        if (playHead != nullptr)
            playHead->advance (blockSize);

        const auto skip = (int) juce::jmin ((int64_t) blockSize, toSkip);
        toSkip -= skip;
        const auto toWrite = (int) juce::jmin ((int64_t) (blockSize - skip), total - written);
        if (toWrite > 0 && ! writer.writeFromAudioSampleBuffer (block, skip, toWrite))
            return false;
        written += juce::jmax (0, toWrite);

        progress.update (written, total);
    }

    progress.finish();
    return true;
}
} // namespace

bool renderFile (juce::AudioFormatReader& reader, juce::AudioPluginInstance& plugin, const RenderOptions& options,
                 int latency, RenderSummary& summary, juce::String& error)
{
    const auto temporary = options.output.getSiblingFile ("." + options.output.getFileName() + ".partial");
    const auto started = juce::Time::getMillisecondCounterHiRes();

    bool ok = false;
    {
        const auto writer = vexotune::host::createWavWriter (temporary, (int) reader.numChannels,
                                                             reader.sampleRate, options.bitsPerSample, error);
        ok = writer != nullptr
          && streamThroughPlugin (reader, plugin, *writer, options, options.compensateLatency ? latency : 0);
        if (writer != nullptr && ! ok && error.isEmpty())
            error = "could not read the input or write the output";
    }

    if (ok && ! temporary.moveFileTo (options.output))
    {
        ok = false;
        error = "cannot write output file: " + options.output.getFullPathName();
    }

    if (! ok)
    {
        temporary.deleteFile();
        return false;
    }

    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    summary.audioSeconds = (double) reader.lengthInSamples / reader.sampleRate;
    summary.latencySamples = latency;
    summary.realTimeFactor = elapsed > 0.0 ? summary.audioSeconds / elapsed : 0.0;
    return true;
}
