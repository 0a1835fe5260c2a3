#pragma once

#include "displays/DisplayHelpers.h"
#include "displays/GlassBody.h"
#include "displays/BandAnalyser.h"
#include "editor/Drawing.h"
#include "engine/VexotuneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

// The "TIME GLASS" panel: an hourglass whose top bulb is shaped by the input spectrum and whose
// bottom bulb by the output spectrum, with sand running once per pattern cycle. It turns slowly,
// spins when dragged, and flips at the start of a long cycle or on a double-click. Around it:
// the pitch shift, the ratio, step and count, rate, tempo, the loudest output note and meters.
class HourglassDisplay : public juce::Component
{
public:
    static constexpr int maxGrains = 90;

    explicit HourglassDisplay (VexotuneProcessor&);
    ~HourglassDisplay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // One display frame: reads the audio and follows the readouts; on every second frame also
    // analyses, animates by the time of both frames, and repaints while anything moves.
    void tick (float dt, bool idle, bool evenFrame);

    // The spectra, the peak and its note, as the last even frame analysed them.
    const BandAnalyser& getAnalyser() const noexcept { return analyser; }

    // Glass geometry of the current size.
    juce::Point<float> glassCentre() const noexcept;
    float getHalfHeight() const noexcept { return halfHeight; }
    float getMaxRadius() const noexcept { return maxRadius; }

    // The readouts' texts as painted.
    juce::String pitchText() const;
    juce::String ratioText() const;
    juce::String stepText() const;
    juce::String rateText() const;

    // The colour of the glass and its bottom bulb's label: the pitch's, or one colour with
    // reduced motion (the readouts and the meters follow the pitch either way).
    juce::Colour bodyColour() const;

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

private:
    bool fineView() const;
    float shownValue() const;
    juce::uint64 readoutKey() const; // what the text readouts show
    juce::Colour glassColour() const;
    void updateGrains (float dt, int frames, bool idle);
    void repaintWhatMoved (bool still);

    // What a frame repaints: the glass with its frame, glow and labels; the readouts; a meter.
    juce::Rectangle<int> bodyArea() const;
    std::array<juce::Rectangle<int>, 5> readoutAreas() const;
    juce::Rectangle<int> meterArea (float x) const;
    int meterPixels (float level) const;

    // A meter's bar: its height above the floor in pixels, red near full scale.
    struct MeterBar
    {
        float height = 0.0f;
        bool red = false;
    };
    MeterBar meterBar (float level) const;
    static constexpr float meterTop = 84.0f;
    static constexpr float meterFloorGap = 62.0f; // the meters stand on h - 62
    // What the body shows with reduced motion, to a pixel: its frame (turned by a drag, sized by
    // the window) and its sand, which alone moves while it plays.
    juce::uint64 stillFrameKey() const;
    juce::uint64 stillSandKey() const;
    juce::Rectangle<int> sandArea (float cycle) const; // the sand and its stream at `cycle`
    GlassBody::Frame bodyFrame() const; // the body as this frame draws it, its sand as last repainted

    // Painting (HourglassDisplayPainting.cpp, GlassBody.cpp).
    void paintBackground (juce::Graphics&) const;
    void paintReadouts (juce::Graphics&);
    void paintMeter (juce::Graphics&, float x, float level, juce::Colour colour) const;
    void drawGlassBody (juce::Graphics&);

    VexotuneProcessor& processor;
    PlainValues raw { processor.parameters };
    BandAnalyser analyser { processor };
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
    float bodyCycleFraction = 0.0f; // the sand as the body was last repainted
    juce::uint64 frameSeen = 0, sandSeen = 0;
    int meterPixelsSeen[2] = { -1, -1 };
    juce::uint32 meterColourSeen = 0;
    float inputLevel = 0.0f, outputLevel = 0.0f;
    float pendingInputPeak = 0.0f, pendingOutputPeak = 0.0f; // taken on odd frames, shown on the next even one
    float lastDragX = 0.0f;
    bool dragging = false;
    juce::uint64 readoutsSeen = 0; // the readouts last drawn
    float pendingSeconds = 0.0f;   // the time of the frames since the last even one
    int pendingFrames = 0;
    std::vector<SandGrain> particles;
    float spawnAccumulator = 0.0f;
    juce::Random rng;
    CachedLayer backgroundLayer;
    CachedLayer behindSandLayer, inFrontOfSandLayer; // the body with reduced motion
    CachedLayer inText, outText, countText, rateTextCache, tempoText, peakTextCache;
    CachedLayer pitchDigits, ratioDigits, stepDigits;
    float halfHeight = 100.0f, maxRadius = 60.0f;
    bool bandsLive = false;
    int repaintRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HourglassDisplay)
};
