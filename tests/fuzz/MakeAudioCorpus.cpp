// Writes the audio file fuzz target's seed corpus: tiny WAV, AIFF and FLAC files of a few hundred
// samples in the formats the renderer meets. Run once; its output is committed.
//   vexotune-fuzz-audio-corpus tests/fuzz/corpus/audio_file

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
bool write (juce::AudioFormat& format, const juce::File& file, int channels, int bits, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (channel, i, 0.5f * std::sin (0.05f * (float) (i * (channel + 1))));

    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), 44100.0, (unsigned int) channels, bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // owned by the writer now
    return writer->writeFromAudioSampleBuffer (buffer, 0, samples);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    const bool ok = write (wav, folder.getChildFile ("mono-16bit.wav"), 1, 16, 300)
                 && write (wav, folder.getChildFile ("stereo-float.wav"), 2, 32, 200)
                 && write (aiff, folder.getChildFile ("stereo-24bit.aiff"), 2, 24, 200)
                 && write (flac, folder.getChildFile ("mono-16bit.flac"), 1, 16, 300)
                 && write (flac, folder.getChildFile ("stereo-24bit.flac"), 2, 24, 200);
    std::printf ("%s\n", ok ? "written" : "could not write every file");
    return ok ? 0 : 1;
}
