/*
 * Feeds the spectrum display: drains the processor's paired input and output rings into two
 * circular histories, then turns these into smoothed band levels, a peak frequency and a note
 * name. read() comes first and raises newAudio; analyse() or fade() then consumes it. The FFT
 * buffer is shared by both sides, so each analysis overwrites the last. Smoothing is scaled by
 * elapsed display frames, so the motion keeps its pace when frames are skipped.
 */
#include "displays/BandAnalyser.h"

#include <cmath>
#include <utility>

BandAnalyser::BandAnalyser (VexotuneProcessor& p)
    : processor (p),
      window ((size_t) fftSize, juce::dsp::WindowingFunction<float>::hann),
      inputHistory ((size_t) fftSize),
      outputHistory ((size_t) fftSize),
      fftBuffer ((size_t) fftSize)
{
}

BandAnalyser::~BandAnalyser() = default;

void BandAnalyser::read()
{
    // After a stall only the newest 2048 samples matter.
    auto& fifo = processor.audioFifo;
    const int ready = fifo.getNumReady();
    // Dropping the oldest surplus first leaves exactly one FFT length to copy.
    if (ready > fftSize)
        fifo.finishedRead (ready - fftSize);

    int start1, size1, start2, size2;
    fifo.prepareToRead (juce::jmin (ready, fftSize), start1, size1, start2, size2);
    // The readable part may wrap past the ring's end, hence two runs; one index serves both rings
    // and keeps the sides aligned.
    for (const auto& [start, size] : { std::pair { start1, size1 }, std::pair { start2, size2 } })
    {
        for (int i = 0; i < size; ++i)
        {
            inputHistory[(size_t) historyWrite] = processor.inputRing[(size_t) (start + i)];
            outputHistory[(size_t) historyWrite] = processor.outputRing[(size_t) (start + i)];
            historyWrite = (historyWrite + 1) % fftSize;
        }
    }
    // Slots are released only after copying, since the writer may reuse them from here on.
    fifo.finishedRead (size1 + size2);
    if (size1 + size2 > 0)
        newAudio = true;
}

void BandAnalyser::analyse (int frames)
{
    analyseSide (inputHistory, inputLevels, false, frames);
    analyseSide (outputHistory, outputLevels, true, frames);
    // Needs the peak that the output pass has just stored.
    updateNote();
    newAudio = false;
}

bool BandAnalyser::fade (int frames)
{
    bool showing = false;
    const float fall = std::pow (0.92f, (float) frames); // per frame
    for (auto* bands : { &inputLevels, &outputLevels })
        for (auto& band : *bands)
        {
            // Tested before the fall, so the call that takes a band below the threshold still
            // returns true and the next one zeroes it.
            showing = showing || band > 0.002f;
            band = band > 0.002f ? band * fall : 0.0f;
        }
    newAudio = false;
    return showing;
}

// Bands are equal ratios of frequency. At 48 kHz a bin is 23.44 Hz, so band 0 (40 to 46.1 Hz)
// gives bins 1 to 2. The end is inclusive, unlike the usual juce::Range.
juce::Range<int> BandAnalyser::bandBins (int band, float binWidth) noexcept
{
    const float low = 40.0f * std::pow (400.0f, (float) band / (float) bandCount);
    const float high = 40.0f * std::pow (400.0f, (float) (band + 1) / (float) bandCount);
    const int first = juce::jlimit (1, fftSize / 2 - 1, (int) std::floor (low / binWidth));
    const int last = juce::jlimit (first, fftSize / 2 - 1, (int) std::ceil (high / binWidth));
    return { first, last };
}

float BandAnalyser::roundPeak (float hz) noexcept
{
    return hz < 1000.0f ? std::round (hz) : std::round (hz * 0.1f) * 10.0f;
}

void BandAnalyser::analyseSide (const std::vector<float>& history, BandLevels& bands, bool isOutput, int frames)
{
    // Compounds a per-frame share: 0.55 over two frames is 1 - 0.45² = 0.7975.
    const auto perFrames = [frames] (float amount) { return 1.0f - std::pow (1.0f - amount, (float) frames); };
    const float rise = perFrames (0.55f), fall = perFrames (0.14f);
    // Oldest sample first.
    for (int i = 0; i < fftSize; ++i)
        fftBuffer[(size_t) i] = history[(size_t) ((historyWrite + i) % fftSize)];
    window.multiplyWithWindowingTable (fftBuffer.data(), (size_t) fftSize);
    fft.perform (fftBuffer.data());

    // A full-scale sine on a bin centre reads 1.0 (0 dB) after the normalised window.
    constexpr float fullScale = 512.0f;
    // The floor keeps the bin width above zero, as bandBins divides by it.
    const float binWidth = juce::jmax (processor.currentSampleRate.load(), 8000.0f) / (float) fftSize;
    for (int k = 0; k < bandCount; ++k)
    {
        const auto bins = bandBins (k, binWidth);
        float v = 0.0f;
        for (int i = bins.getStart(); i <= bins.getEnd(); ++i)
            v = juce::jmax (v, fftBuffer[(size_t) i]);
        v /= fullScale;

        const float db = v > 0.0f ? juce::jmax (20.0f * std::log10 (v), -120.0f) : -120.0f;
        // Maps -78 dB to 0 and -6 dB to 1, so -42 dB reads 0.5.
        const float target = juce::jlimit (0.0f, 1.0f, (db + 78.0f) / 72.0f);
        auto& band = bands[(size_t) k];
        band += (target - band) * (target > band ? rise : fall);
    }

    if (! isOutput)
        return;

    int peakBin = 1;
    for (int i = 2; i < fftSize / 2; ++i)
        if (fftBuffer[(size_t) i] > fftBuffer[(size_t) peakBin])
            peakBin = i;

    const float peak = fftBuffer[(size_t) peakBin] / fullScale;
    if (peak > 0.0f && 20.0f * std::log10 (peak) > -60.0f)
    {
        const float measured = (float) peakBin * binWidth;
        // A peak after silence is taken at once; later ones glide.
        peakHz = peakHz > 0.0f ? peakHz + (measured - peakHz) * perFrames (0.25f) : measured;
    }
    else
    {
        peakHz = 0.0f;
    }
    if (peakHz > 0.0f)
        peakHz = roundPeak (peakHz);
}

void BandAnalyser::updateNote()
{
    // The note must hold for five analyses in a row before PEAK names it.
    if (peakHz <= 20.0f)
        return;
    // MIDI numbering: 440 Hz gives 69, which noteName turns into A (69 % 12 = 9) and octave 4 (69
    // / 12 - 1).
    const int note = juce::roundToInt (12.0f * std::log2 (peakHz / 440.0f) + 69.0f);
    if (note == noteCandidate)
    {
        // The first sighting sets the count to 0, so the fifth makes it 4; until then the previous
        // name stays.
        if (++noteCount > 3)
            noteShown = note;
    }
    else
    {
        noteCandidate = note;
        noteCount = 0;
    }
}

juce::String BandAnalyser::noteName (int midiNote)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (midiNote < 1)
        return "--";
    return juce::String (names[midiNote % 12]) + juce::String (midiNote / 12 - 1);
}

juce::String BandAnalyser::peakText() const
{
    return "PEAK " + (peakHz <= 20.0f ? juce::String ("--") : noteName (noteShown));
}
