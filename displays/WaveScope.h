#pragma once

#include "displays/DisplayHelpers.h"
#include "editor/Drawing.h"
#include "engine/VexotuneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The "LIVE WAVE" panel: the last seconds of the output as a min/max envelope coloured by the
// pitch shift applied then, with the shift itself traced in white on an axis spanning the
// limits. A click freezes it, the mouse wheel zooms time, hovering reads a column out.
class WaveScope : public juce::Component
{
public:
    static constexpr int historySize = 4096;
    static constexpr int minZoom = 1, maxZoom = 8;

    explicit WaveScope (VexotuneProcessor&);
    ~WaveScope() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    // One display frame: drains the scope FIFO (also while frozen) and repaints on every
    // second frame while live, otherwise only when what it shows changed.
    void tick (float dt, bool idle, bool evenFrame);

    // Pixel columns of the plot, oldest on the left.
    juce::Rectangle<float> getPlotArea() const noexcept;
    int columnCount() const noexcept { return (int) getPlotArea().getWidth(); }

    // Scope frames per second at the processor's rate (the processor pushes one every ~5 ms).
    float framesPerSecond() const noexcept;

    // "3.3 s", or "FROZEN  3.3 s".
    juce::String timeSpanText() const;

    struct Axis
    {
        float lo, hi, min, max;
    };
    // The pitch axis: the limits scaled by the intensity, with a margin, always including 0.
    Axis pitchAxis() const;
    float pitchToY (float semitones, const Axis&) const noexcept;

    // "HI +6 st", "LO -50¢".
    juce::String limitLabel (const juce::String& name, float value) const;

    // The readout of a column: "+3.00 st   -1.25 s".
    juce::String hoverText (float pitch, int columnIndex) const;

    // Where the readout box goes for a mouse at `x`: right of it, or left near the right edge.
    juce::Rectangle<float> hoverBox (float x) const noexcept;

    struct Column
    {
        bool valid = false;
        float min = 0.0f, max = 0.0f, pitch = 0.0f;
    };
    // Min, max and mean pitch of each column's frames at the current zoom, and their peak. A
    // column holds `zoom` frames counted from the first frame ever stored, so a column keeps its
    // frames as newer ones come in; the newest may hold fewer. `hidden` more columns, older than
    // the plot shows, come first (they do not count for the peak).
    std::vector<Column> columns (float& peak) const;
    void fillColumns (std::vector<Column>& result, float& peak, int hidden = 0) const;

    // Moves the display gain toward 0.92 / peak: fast down, slow up.
    void updateGain (float peak) noexcept;

    int getZoom() const noexcept { return zoom; }
    bool isFrozen() const noexcept { return frozen; }
    float getGain() const noexcept { return gain; }
    float getShownGain() const noexcept { return shownGain; } // the gain the envelope is drawn at
    int getHistoryCount() const noexcept { return historyCount; }
    float getPulse() const noexcept { return shownPulse; } // the dot's brightness as painted
    float getHoverX() const noexcept { return hoverX; }
    int getRepaintRequests() const noexcept { return repaintRequests; }
    int getWholePictureDraws() const noexcept { return kept.wholeDraws; }
    int getStripDraws() const noexcept { return kept.stripDraws; }
    const ScopeFrame& newestFrame (int age) const noexcept;

private:
    bool fineView() const;
    float colourScale() const { return fineView() ? 24.0f : 1.0f; }
    juce::uint64 paintKey (bool idle) const;
    // The dot that pulses while audio comes in, and the square its glow fills.
    juce::Point<float> pulseCentre() const noexcept { return { (float) getWidth() - 78.0f, 18.0f }; }
    juce::Rectangle<int> pulseArea() const noexcept;
    // Takes what the next paint shows (columns, gain, axis, pulse), so that every paint until the next
    // repaint draws the same picture, whatever part of it is painted.
    void captureFrame();

    // Painting (WaveScopePainting.cpp).
    void paintBackground (juce::Graphics&) const;
    void paintPlotGround (juce::Graphics&) const; // the plot's fill and grid, inside its rim
    void paintLimits (juce::Graphics&, const Axis&);
    void paintTraceEnd (juce::Graphics&, const Axis&);
    void paintHover (juce::Graphics&, const std::vector<Column>&, const Axis&);

    // The kept pictures of the envelope and of the trace with its glow (WaveScopePicture.cpp), in
    // window pixels over the plot. As columns come in they scroll by whole pixels and only the
    // newest columns are drawn, into the strip that frees; a new gain step, axis, zoom, size or
    // theme draws them whole.
    struct KeptPicture
    {
        juce::Image envelope, trace;
        juce::Rectangle<int> pixels; // where they lie, in the window's pixels
        juce::Point<float> offset;   // the component origin's place within a pixel
        float scale = 0.0f;
        juce::int64 newestColumn = -1; // the newest column drawn
        juce::int64 originPx = 0;      // column c lies at image x = scale * c - originPx
        juce::uint64 key = 0;
        int wholeDraws = 0, stripDraws = 0;
    };
    static constexpr int hiddenColumns = 12; // drawn left of the plot, so no stroke ends at its edge
    void refreshKeptPicture();
    void drawKeptColumns (int fromIndex, int clearFromPx);
    void drawEnvelope (juce::Graphics&, int fromIndex, juce::int64 originPx, float scale) const;
    void drawTrace (juce::Graphics&, int fromIndex, juce::int64 originPx, float scale) const;
    void drawKept (juce::Graphics&, const juce::Image&) const;

    VexotuneProcessor& processor;
    PlainValues raw { processor.parameters };
    std::vector<ScopeFrame> history;
    int historyWrite = 0;
    int historyCount = 0;
    int zoom = 2;
    bool frozen = false;
    float gain = 1.0f;
    float shownGain = 1.0f;        // held until the gain moves the plot's edge by a pixel
    juce::int64 framesStored = 0;  // every frame stored since the start
    juce::int64 shownNewestColumn = -1;
    KeptPicture kept;
    float hoverX = -1.0f;
    float clock = 0.0f;
    std::vector<Column> shownColumns;
    Axis shownAxis {};
    float shownPulse = 0.0f; // the dot's brightness; 0 hides it
    float paintedPulse = -1.0f;
    bool captured = false;
    CachedLayer backgroundLayer, limitLayer;
    juce::uint64 lastPaintKey = 0;
    CachedLayer spanText;
    int repaintRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveScope)
};
