#pragma once

#include "displays/DisplayHelpers.h"
#include "displays/GlassBody.h"
#include "editor/Drawing.h"
#include "engine/VexotuneProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The "TIME GLASS" panel: an hourglass whose top bulb is shaped by the input spectrum and whose
// bottom bulb by the output spectrum, with sand running once per pattern cycle. It turns slowly,
// spins when dragged, and flips at the start of a long cycle or on a double-click. Around it:
// the pitch shift, the ratio, step and count, rate, tempo, the loudest output note and meters.
class HourglassDisplay : public juce::Component
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int bandCount = 42;
    static constexpr int maxGrains = 90;

    explicit HourglassDisplay (VexotuneProcessor&);
    ~HourglassDisplay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // One display frame: reads the audio and follows the readouts; on every second frame also
    // analyses, animates by the time of both frames, and repaints while anything moves.
    void tick (float dt, bool idle, bool evenFrame);

    // The FFT bins a band covers at a bin width: first and last (both included), within 1 … 1023.
    static juce::Range<int> bandBins (int band, float binWidth) noexcept;

    // Whole hertz below 1 kHz, tens of hertz from there up.
    static float roundPeak (float hz) noexcept;

    // "A4", "C#3"; "--" for none.
    static juce::String noteName (int midiNote);

    // "PEAK A4" once the same note was seen in more than three paints in a row, else "PEAK --".
    juce::String peakText() const;

    // Glass geometry of the current size.
    juce::Point<float> glassCentre() const noexcept;
    float getHalfHeight() const noexcept { return halfHeight; }
    float getMaxRadius() const noexcept { return maxRadius; }

    // The readouts' texts as painted.
    juce::String pitchText() const;
    juce::String ratioText() const;
    juce::String stepText() const;
    juce::String rateText() const;

    float getInputBand (int k) const noexcept { return inputBands[(size_t) k]; }
    float getOutputBand (int k) const noexcept { return outputBands[(size_t) k]; }
    float getPeakHz() const noexcept { return peakHz; }
    float getSpinAngle() const noexcept { return spinAngle; }
    float getSpinSpeed() const noexcept { return spinSpeed; }
    float getFlipProgress() const noexcept { return flipProgress; }
    float getFlipDuration() const noexcept { return flipDuration; }
    float getStepFlash() const noexcept { return stepFlash; }
    float getCycleFraction() const noexcept { return cycleFraction; }
    float getInputLevel() const noexcept { return inputLevel; }
    float getOutputLevel() const noexcept { return outputLevel; }
    size_t getGrainCount() const noexcept { return particles.size(); }
    int getRepaintRequests() const noexcept { return repaintRequests; }

    // The grains are scattered by a randomly seeded generator; tests fix the seed.
    void setGrainSeed (juce::int64 seed) { rng.setSeed (seed); }

    // The analysed input and output samples, `age` samples back from the newest (0 … 2047).
    float inputHistoryAt (int age) const noexcept { return inputHistory[historyIndex (age)]; }
    float outputHistoryAt (int age) const noexcept { return outputHistory[historyIndex (age)]; }

private:
    size_t historyIndex (int age) const noexcept { return (size_t) ((historyWrite - 1 - age + 2 * fftSize) % fftSize); }
    bool fineView() const;
    float shownValue() const;
    juce::uint64 readoutKey() const; // what the text readouts show
    juce::Colour glassColour() const;
    void readAudio();
    // Smooths toward the new levels by as much as `frames` display frames would.
    void analyse (const std::vector<float>& history, BandLevels& bands, bool isOutput, int frames);
    void updateNote();
    void updateGrains (float dt, int frames, bool idle);
    bool anyBandAbove (float level) const noexcept;

    // Painting (HourglassDisplayPainting.cpp, GlassBody.cpp).
    void paintBackground (juce::Graphics&) const;
    void paintReadouts (juce::Graphics&);
    void paintMeter (juce::Graphics&, float x, float level, juce::Colour colour) const;
    void drawGlassBody (juce::Graphics&);

    VexotuneProcessor& processor;
    PlainValues raw { processor.parameters };
    std::unique_ptr<juce::dsp::FFT> fft;
    juce::dsp::WindowingFunction<float> window;
    std::vector<float> inputHistory, outputHistory;
    std::vector<float> fftBuffer;
    int historyWrite = 0;
    bool newAudio = false;
    BandLevels inputBands {}, outputBands {};
    float peakHz = 0.0f;
    float clock = 0.0f;
    float spinAngle = 0.0f;
    float spinSpeed = 0.6f;
    float flipProgress = -1.0f;
    float flipDuration = 0.7f;
    int lastCycle = 0;
    int lastStep = -1;
    float stepFlash = 0.0f;
    float shownPitch = 0.0f;
    int shownStep = 0, shownStepCount = 8; // the STEP readout, "01" of "/8"
    EditFollower editFollower;
    float cycleFraction = 0.0f;
    float inputLevel = 0.0f, outputLevel = 0.0f;
    float pendingInputPeak = 0.0f, pendingOutputPeak = 0.0f; // taken on odd frames, shown on the next even one
    float lastDragX = 0.0f;
    bool dragging = false;
    juce::uint64 readoutsSeen = 0; // the readouts last drawn
    float pendingSeconds = 0.0f;   // the time of the frames since the last even one
    int pendingFrames = 0;
    int noteCandidate = -1, noteCount = 0, noteShown = -1;
    std::vector<SandGrain> particles;
    float spawnAccumulator = 0.0f;
    juce::Random rng;
    CachedLayer backgroundLayer;
    CachedLayer inText, outText, countText, rateTextCache, tempoText, peakTextCache;
    float halfHeight = 100.0f, maxRadius = 60.0f;
    bool bandsLive = false;
    int repaintRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HourglassDisplay)
};
