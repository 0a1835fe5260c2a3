#pragma once

#include "displays/AccessibleValue.h"
#include "displays/DisplayHelpers.h"
#include "editor/Drawing.h"
#include "engine/VexotuneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The step automation editor: one bar per step between the two limits, drawn with the mouse,
// the pattern-mode column on the left, the snap grid, the glide path that joins the steps and
// the playhead. A step value is a position 0 … 1 between the smaller and the larger limit.
class StepSequencer : public juce::Component
{
public:
    explicit StepSequencer (VexotuneProcessor&);

    // One display frame: the bars glide towards the real values, the playhead and the step
    // flashes follow the engine (not while `idle`); repaints only what moved: the playhead's
    // old and new places and the columns of steps that flash or start or stop playing, or all of
    // it when anything else changed.
    void tick (float dt, bool idle);

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    // The step column under x, clamped to the pattern; -1 when the grid has no width.
    int stepIndexAt (float x) const;

    // Writes the step under the mouse (and, while dragging, the steps skipped since the last event).
    void applyEditAt (const juce::MouseEvent&, bool dragging);

    // Turns the pattern that UP, DOWN, PING or RAND is playing into drawn steps and selects SEQ.
    void bakePattern();

    // "+7", "-0.5"; with `fine` whole cents: "+50¢".
    static juce::String formatStepLabel (bool fine, float semitones, int decimals);

    // The pitch a step's bar shows: its displayed value between the limits, snapped.
    float shownPitch (int step) const { return shownPitch (currentView(), step); }

    // The y of a pitch in the grid (the middle when the limits meet).
    float yOf (float pitch) const { return currentView().yOf (pitch); }

    juce::Rectangle<float> getModeColumn() const noexcept { return modeColumn; }
    juce::Rectangle<float> getGridArea() const noexcept { return gridArea; }
    int getHoverStep() const noexcept { return hoverStep; }
    int getHoverMode() const noexcept { return hoverMode; }
    float getPlayhead() const noexcept { return playhead; }
    float getStepFlash (int step) const { return stepFlash[(size_t) juce::jlimit (0, numStepParameters - 1, step)]; }
    int getRepaintRequests() const noexcept { return repaintRequests; }

    // The pattern's layout, derived from the parameters at the moment of asking.
    struct View
    {
        int steps = 1;
        float lo = 0.0f, hi = 0.0f, range = 0.0f;
        int snap = 0;          // the effective snap mode
        float fineScale = 1.0f; // 24 in the fine view: pitch colours span ±1 st there
        bool fineLabels = false;
        float columnWidth = 0.0f, gap = 0.0f;
        juce::Rectangle<float> grid;

        // The limits span the grid, hi at the top; when they meet everything sits in the middle.
        float yOf (float pitch) const
        {
            return range < 0.001f ? grid.getCentreY() : grid.getBottom() - (pitch - lo) / range * grid.getHeight();
        }

        float barX (int step) const { return grid.getX() + (float) step * columnWidth + gap / 2.0f; }
        float barWidth() const { return columnWidth - gap; }
    };
    View currentView() const;

    // The step value that stands for 0 semitones (the nearer limit when 0 lies outside).
    float zeroPosition() const;

    // The screen-reader stand-in of a step ("Step 1" … "Step 32"); only the pattern's steps show.
    AccessibleValue& getAccessibleStep (int step) { return *stepAccess[(size_t) juce::jlimit (0, numStepParameters - 1, step)]; }

    // Guide semitones drawn in a coarse range: odd ones are left out above 30 semitones.
    static bool drawsGuideAt (int semitone, float range);

    // Whether a step's number shows under the grid: every step up to 16, then 1, 5, 9, …
    static bool showsStepNumber (int step, int steps);

private:
    float shownPitch (const View&, int step) const;
    int modeRowAt (float y) const;
    bool insideGrid (juce::Point<float> p) const;
    void writeStep (int step, float value);
    AccessibleValue::Binding accessToStep (int step);
    void placeAccessibleSteps (const View&);
    juce::uint64 frameHash (bool idle) const;
    // What a moving playhead (its trail included) and one step's column cover.
    juce::Rectangle<int> playheadArea (const View&, float playheadPosition) const;
    juce::Rectangle<int> stepColumnArea (const View&, int step) const;
    juce::Rectangle<int> movingArea() const;

    // Painting (StepSequencerPainting.cpp).
    void paintStaticPanel (juce::Graphics&, const View&);
    void paintModeButtons (juce::Graphics&);
    void paintGuides (juce::Graphics&, const View&);
    void paintSteps (juce::Graphics&, const View&, bool automationOn, int playIndex);
    void paintGlidePath (juce::Graphics&, const View&);
    void paintPlayhead (juce::Graphics&, const View&, bool automationOn, int playIndex, float playFraction);

    VexotuneProcessor& processor;
    PlainValues raw { processor.parameters };
    juce::Rectangle<float> modeColumn, gridArea;
    std::array<float, numStepParameters> displayedValues {};
    std::array<float, numStepParameters> stepFlash {};
    std::array<std::unique_ptr<AccessibleValue>, numStepParameters> stepAccess;
    int accessibleStepsPlaced = -1;
    int lastPlayingStep = -1;
    int hoverStep = -1;
    int hoverMode = -1;
    int dragStep = -1;
    float dragValue = 0.0f;
    bool zeroDrag = false;
    CachedLayer panelCache;
    juce::uint64 lastRepaintHash = 0;
    float playhead = 0.0f;
    float paintedPlayhead = -1.0f; // in whole pixels of the grid, as last repainted
    int paintedPlayIndex = -1;
    int repaintRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSequencer)
};
