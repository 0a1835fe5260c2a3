#pragma once

#include "displays/GlassBody.h"
#include "displays/RealFft.h"
#include "engine/VexotuneProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <tuple>
#include <vector>

// The time glass's ear: the single reader of the processor's input and output rings. It keeps
// the newest 2048 samples of each side and turns them into 42 smoothed band levels per side
// (40 Hz to 16 kHz), the output's peak frequency, and the note that peak names once it holds.
class BandAnalyser
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int bandCount = 42;
    static_assert (bandCount == (int) std::tuple_size_v<BandLevels>);

    explicit BandAnalyser (VexotuneProcessor&);
    ~BandAnalyser();

    // Takes what the audio thread wrote since the last call; after a stall only the newest
    // 2048 samples.
    void read();

    // Whether read() brought samples that are not analysed yet.
    bool hasNewAudio() const noexcept { return newAudio; }

    // Analyses both sides, moving the levels and the peak towards the new ones by as much as
    // `frames` display frames would, and counts the peak's note towards naming it.
    void analyse (int frames);

    // Silence or idle: the levels fall away by `frames` frames' worth and samples read are
    // dropped. Returns whether any band still showed before this fall.
    bool fade (int frames);

    const BandLevels& inputBands() const noexcept { return inputLevels; }
    const BandLevels& outputBands() const noexcept { return outputLevels; }
    float getPeakHz() const noexcept { return peakHz; }

    // "PEAK A4" once the same note was seen in more than three analyses in a row, else "PEAK --".
    juce::String peakText() const;

    // The samples read, `age` samples back from the newest (0 … 2047).
    float inputHistoryAt (int age) const noexcept { return inputHistory[historyIndex (age)]; }
    float outputHistoryAt (int age) const noexcept { return outputHistory[historyIndex (age)]; }

    // The FFT bins a band covers at a bin width: first and last (both included), within 1 … 1023.
    static juce::Range<int> bandBins (int band, float binWidth) noexcept;

    // Whole hertz below 1 kHz, tens of hertz from there up.
    static float roundPeak (float hz) noexcept;

    // "A4", "C#3"; "--" for none.
    static juce::String noteName (int midiNote);

private:
    size_t historyIndex (int age) const noexcept { return (size_t) ((historyWrite - 1 - age + 2 * fftSize) % fftSize); }
    void analyseSide (const std::vector<float>& history, BandLevels& bands, bool isOutput, int frames);
    void updateNote();

    VexotuneProcessor& processor;
    RealFft fft { fftOrder };
    juce::dsp::WindowingFunction<float> window;
    std::vector<float> inputHistory, outputHistory;
    std::vector<float> fftBuffer;
    int historyWrite = 0;
    bool newAudio = false;
    BandLevels inputLevels {}, outputLevels {};
    float peakHz = 0.0f;
    int noteCandidate = -1, noteCount = 0, noteShown = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandAnalyser)
};
