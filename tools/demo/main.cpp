// vexotune-demo-signal: writes the demo phrase as a stereo WAV file.

#include "tools/demo/DemoSignal.h"
#include "tools/host/AudioFiles.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: vexotune-demo-signal OUTPUT.wav [seconds] [sample rate]\n");
        return 2;
    }

    // The text "abc" parses as 0 and is clamped up, giving 0.1 seconds and not the default of 4.
    const double seconds = argc > 2 ? juce::jlimit (0.1, 600.0, juce::String (argv[2]).getDoubleValue()) : 4.0;
    const double sampleRate = argc > 3 ? juce::jlimit (8000.0, 384000.0, juce::String (argv[3]).getDoubleValue()) : 48000.0;

    const auto phrase = makeDemoPhrase (sampleRate, seconds);
    // The clamps allow at most 600 × 384000 = 230400000 samples, which still fits an int.
    juce::AudioBuffer<float> buffer (2, (int) phrase.size());
    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, phrase.data(), (int) phrase.size());

    juce::String error;
    // A relative path is resolved against the working directory; an absolute path is used as it
    // stands.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! vexotune::host::writeWavFile (file, buffer, sampleRate, 24, error))
    {
        std::fprintf (stderr, "vexotune-demo-signal: %s\n", error.toRawUTF8());
        return 2;
    }
    return 0;
}
