#include "tools/host/AudioFiles.h"

#include <cmath>

namespace vexotune::host
{
namespace
{
// JUCE's WAV and AIFF readers allocate and walk each metadata chunk by the length its header
// gives, so a damaged length (a 6 MB "smpl" chunk in a 200-byte file, or 4 GB) takes seconds to
// minutes and gigabytes to read. Only the sample data may run past the end: a recording cut
// short still plays. The AIFF reader also reads as many comments ("COMT") or markers ("MARK") as
// a chunk's count says, past its end if need be: 65535 of them for each empty chunk, and a small
// file holds thousands of those. Each entry takes at least 8 bytes after the 2-byte count.
// Returns what is wrong with the first damaged metadata chunk, or an empty string.
juce::String damagedMetadataChunk (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    char header[12] = {};
    if (in.read (header, 12) != 12)
        return {};
    const auto form = juce::String (header, 4);
    const bool riff = form == "RIFF" || form == "RF64";
    if (! riff && form != "FORM")
        return {};
    const char* sampleData = riff ? "data" : "SSND";

    const auto fileSize = in.getTotalLength();
    while (in.getPosition() + 8 <= fileSize)
    {
        char id[4] = {};
        in.read (id, 4);
        const auto length = (juce::int64) (juce::uint32) (riff ? in.readInt() : in.readIntBigEndian());
        const auto name = juce::String (id, 4);
        const auto quoted = "\"" + name.trimEnd() + "\" chunk";
        const auto end = in.getPosition() + length + (length & 1);
        if (name == sampleData)
        {
            if (end > fileSize)
                return {};
        }
        else if (in.getPosition() + length > fileSize)
        {
            return quoted + " runs past the end";
        }
        else if (! riff && (name == "COMT" || name == "MARK"))
        {
            const auto entries = length >= 2 ? (juce::int64) (juce::uint16) in.readShortBigEndian() : 0;
            if (length < 2 || 2 + 8 * entries > length)
                return quoted + " counts more entries than it holds";
        }
        in.setPosition (end);
    }
    return {};
}

// JUCE's WAV and AIFF readers decode 8, 16, 24 and 32-bit samples and nothing else, and read
// whole frames a 5760-byte buffer at a time. Any other size reads as silence; a frame under a
// byte (4-bit mono) divides by zero and one over the buffer (2000 channels of 32 bits) never
// finishes. FLAC and Ogg Vorbis decode any size they hold.
bool framesReadable (const juce::AudioFormatReader& reader)
{
    const auto format = reader.getFormatName();
    if (format != juce::WavAudioFormat().getFormatName() && format != juce::AiffAudioFormat().getFormatName())
        return true;

    const auto bits = reader.bitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    constexpr juce::int64 readBufferBytes = 480 * 3 * 4;
    return (juce::int64) reader.numChannels * (bits / 8) <= readBufferBytes;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "input file not found: " + file.getFullPathName();
        return nullptr;
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
    {
        error = "cannot read input file: " + file.getFullPathName();
        return nullptr;
    }

    if (const auto damage = damagedMetadataChunk (file); damage.isNotEmpty())
    {
        error = "damaged audio file: its " + damage + ": " + file.getFullPathName();
        return nullptr;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
    {
        error = "unsupported or damaged audio file (WAV, AIFF, FLAC and Ogg Vorbis are read): "
              + file.getFullPathName();
        return nullptr;
    }

    // A damaged header can also give a negative length (a truncated AIFF whose frame count has its
    // top bit set) or a sample rate that is not a number.
    if (reader->numChannels < 1 || ! (reader->sampleRate > 0.0) || ! std::isfinite (reader->sampleRate)
        || reader->lengthInSamples < 0)
    {
        error = "audio file has no channels, no sample rate or a negative length: " + file.getFullPathName();
        return nullptr;
    }

    if (! framesReadable (*reader))
    {
        error = "unsupported or damaged audio file: " + juce::String (reader->numChannels) + " channels of "
              + juce::String (reader->bitsPerSample) + "-bit samples (8, 16, 24 and 32 bits are read): "
              + file.getFullPathName();
        return nullptr;
    }

    return reader;
}

std::unique_ptr<juce::AudioFormatWriter> createWavWriter (const juce::File& file, int numChannels,
                                                          double sampleRate, int bitsPerSample,
                                                          juce::String& error)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
    {
        error = "cannot write output file: " + file.getFullPathName();
        return nullptr;
    }

    // 32 bits are written as floating point.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        error = "cannot write a " + juce::String (bitsPerSample) + "-bit WAV file with "
              + juce::String (numChannels) + " channels at " + juce::String (sampleRate) + " Hz";
        return nullptr;
    }

    stream.release(); // now owned by the writer
    return writer;
}

bool readWholeFile (const juce::File& file, juce::AudioBuffer<float>& destination, double& sampleRate,
                    juce::String& error)
{
    const auto reader = openAudioFile (file, error);
    if (reader == nullptr)
        return false;

    destination.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    sampleRate = reader->sampleRate;
    return reader->read (&destination, 0, (int) reader->lengthInSamples, 0, true, true);
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& source, double sampleRate,
                   int bitsPerSample, juce::String& error)
{
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + ".partial");
    bool written = false;
    {
        auto writer = createWavWriter (temporary, source.getNumChannels(), sampleRate, bitsPerSample, error);
        written = writer != nullptr && writer->writeFromAudioSampleBuffer (source, 0, source.getNumSamples());
    }

    if (written && temporary.moveFileTo (file))
        return true;

    temporary.deleteFile();
    if (error.isEmpty())
        error = "cannot write output file: " + file.getFullPathName();
    return false;
}
} // namespace vexotune::host
