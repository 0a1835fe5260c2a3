// The step editor's layout, gestures and frame update (painting: StepSequencerPainting.cpp).

#include "displays/StepSequencer.h"

#include "displays/DisplayHash.h"
#include "editor/ReducedMotion.h"
#include "engine/ParameterIDs.h"
#include "engine/PitchRules.h"

#include <cmath>

namespace
{
namespace id = ParameterIDs;
// The rows of the mode column; a row's index is the value written to the mode parameter.
constexpr int numModes = 5;
constexpr float pressReach = 8.0f; // presses just above or below the grid still draw
} // namespace

// The bars start at the processor's current values, so the first frames show no glide up from
// zero. The accessible children are added hidden; placeAccessibleSteps shows those within the
// pattern's length.
StepSequencer::StepSequencer (VexotuneProcessor& p)
    : processor (p)
{
    setOpaque (true);
    panelCache.setOpaque (true);
    for (int i = 0; i < numStepParameters; ++i)
    {
        displayedValues[(size_t) i] = processor.stepDisplayValue (i);
        stepAccess[(size_t) i] = std::make_unique<AccessibleValue> ("Step " + juce::String (i + 1), accessToStep (i));
        addChildComponent (*stepAccess[(size_t) i]);
    }
}

AccessibleValue::Binding StepSequencer::accessToStep (int step)
{
    // A step reads as the pitch its bar shows (snapped, between the limits) and is set in semitones.
    return { [this, step]
             {
                 const auto v = currentView();
                 return (double) snapPitch (v.lo + v.range * processor.stepDisplayValue (step), v.lo, v.hi, v.snap);
             },
             [this, step] (double semitones)
             {
                 bakePattern(); // as with the mouse: editing a played pattern turns it into drawn steps
                 const auto v = currentView();
                 // The inverse of the reading above: with limits -12 and 12, 6 semitones become 18
                 // / 24 = 0.75. Limits that coincide leave nothing to divide by, so the middle is
                 // written.
                 writeStep (step, v.range < 0.001f ? 0.5f : juce::jlimit (0.0f, 1.0f, ((float) semitones - v.lo) / v.range));
             },
             [this]
             {
                 const auto v = currentView();
                 return juce::Range<double> (v.lo, v.hi);
             } };
}

void StepSequencer::placeAccessibleSteps (const View& v)
{
    // Only when the pattern length or the layout changed: moving children repaints.
    const int key = v.steps * 100000 + juce::roundToInt (v.grid.getWidth()) * 100 + juce::roundToInt (v.grid.getHeight());
    // tick comes here on every frame, so the usual case has to end at this comparison.
    if (key == accessibleStepsPlaced)
        return;
    accessibleStepsPlaced = key;

    // Runs over all step parameters, not just the pattern's, so that steps beyond a shortened
    // pattern are hidden.
    for (int i = 0; i < numStepParameters; ++i)
    {
        auto& access = *stepAccess[(size_t) i];
        access.setVisible (i < v.steps);
        access.setBounds (juce::Rectangle<float> (v.barX (i), v.grid.getY(), v.barWidth(), v.grid.getHeight()).toNearestInt());
    }
}

// Builds the values that painting, hit tests and edits share from the parameters and gridArea as
// they are now. The limits are sorted, so lo is never above hi even when the low parameter is, and
// steps is at least 1, which the division for the column's width relies on.
StepSequencer::View StepSequencer::currentView() const
{
    View v;
    v.steps = juce::jlimit (1, numStepParameters, juce::roundToInt (raw (id::steps)));
    const float low = raw (id::lowLimit), high = raw (id::highLimit);
    v.lo = juce::jmin (low, high);
    v.hi = juce::jmax (low, high);
    v.range = v.hi - v.lo;
    v.snap = effectiveSnapMode (v.lo, v.hi, (int) raw (id::snap));
    const bool fine = raw (id::fine) > 0.5f;
    v.fineScale = fine ? 24.0f : 1.0f;
    v.fineLabels = fine || v.range < 2.0f;
    v.columnWidth = gridArea.getWidth() / (float) v.steps;
    // A share of the column within bounds: a grid 600 wide has a gap of 6 at 16 steps and of 3 at
    // 32.
    v.gap = juce::jlimit (1.5f, 6.0f, v.columnWidth * 0.16f);
    v.grid = gridArea;
    return v;
}

// Where 0 semitones lies as a share of the range: a third for limits -12 and 24. If the range
// leaves zero out, the clamp picks the limit closest to it.
float StepSequencer::zeroPosition() const
{
    const auto v = currentView();
    return v.range < 0.001f ? 0.5f : juce::jlimit (0.0f, 1.0f, (0.0f - v.lo) / v.range);
}

// Snaps the smoothed value rather than the processor's, so a bar moving to a new value passes
// through the snap notes on its way.
float StepSequencer::shownPitch (const View& v, int step) const
{
    const float value = juce::jlimit (0.0f, 1.0f, displayedValues[(size_t) juce::jlimit (0, numStepParameters - 1, step)]);
    return snapPitch (v.lo + v.range * value, v.lo, v.hi, v.snap);
}

// Above a range of 30 semitones the odd ones lose their guide: 7 is dropped, 12 stays. Comparing
// the remainder with zero also catches negative odd semitones, whose remainder is -1.
bool StepSequencer::drawsGuideAt (int semitone, float range)
{
    return ! (range > 30.0f && semitone % 2 != 0 && semitone % 12 != 0);
}

bool StepSequencer::showsStepNumber (int step, int steps)
{
    // step counts from zero, so a long pattern marks its first, fifth and ninth steps and so on.
    return steps <= 16 || step % 4 == 0;
}

juce::String StepSequencer::formatStepLabel (bool fine, float semitones, int decimals)
{
    if (fine)
        return formatCents (semitones);
    // The small threshold keeps a rounding remainder from reading as a positive pitch; negative
    // values bring their own sign.
    return (semitones > 0.004f ? "+" : "") + juce::String (semitones, decimals);
}

//==============================================================================
void StepSequencer::resized()
{
    // The limits here and below keep sizes from going negative in a very small window. At a width
    // of 700 the inner width is 676: 78 for the modes, 40 for the gap and 558 for the grid.
    const float innerW = juce::jmax (0.0f, (float) getWidth() - 24.0f);
    const float innerH = juce::jmax (0.0f, (float) getHeight() - 24.0f);
    const float header = juce::jmin (innerH, 22.0f), modeW = juce::jmin (innerW, 78.0f);
    modeColumn = { 12.0f, 12.0f + header, modeW, innerH - header };
    const float gapW = juce::jmin (innerW - modeW, 40.0f); // room for the limit labels
    gridArea = { 12.0f + modeW + gapW, 12.0f + header, innerW - modeW - gapW, juce::jmax (0.0f, innerH - header - 14.0f) };
    // Has to follow the assignment of gridArea, which currentView reads.
    placeAccessibleSteps (currentView());
}

// Returns -1 only for a grid without width. Otherwise x is clamped to the first or last step, so a
// drag that leaves the grid sideways keeps editing the end column.
int StepSequencer::stepIndexAt (float x) const
{
    if (gridArea.getWidth() <= 0.0f)
        return -1;
    const int steps = currentView().steps;
    return juce::jlimit (0, steps - 1, (int) ((x - gridArea.getX()) / gridArea.getWidth() * (float) steps));
}

// Divides by the column's height, so callers first check that the point is inside modeColumn.
int StepSequencer::modeRowAt (float y) const
{
    return juce::jlimit (0, numModes - 1, (int) ((y - modeColumn.getY()) / modeColumn.getHeight() * (float) numModes));
}

bool StepSequencer::insideGrid (juce::Point<float> p) const
{
    return p.x >= gridArea.getX() && p.x < gridArea.getRight() && p.y >= gridArea.getY() && p.y < gridArea.getBottom();
}

// Takes a share of the range from 0 to 1, not semitones; callers convert and clamp beforehand.
void StepSequencer::writeStep (int step, float value)
{
    processor.setParameterPlain (VexotuneProcessor::stepParameterID (step), value);
}

//==============================================================================
void StepSequencer::mouseMove (const juce::MouseEvent& e)
{
    const bool inModes = modeColumn.contains (e.position);
    const bool inGrid = insideGrid (e.position);
    // Nothing is repainted here: the hover fields are part of frameHash, so the next tick notices
    // the change.
    hoverStep = inGrid ? stepIndexAt (e.position.x) : -1;
    hoverMode = inModes ? modeRowAt (e.position.y) : -1;
    setMouseCursor (inModes ? juce::MouseCursor::PointingHandCursor
                    : inGrid ? juce::MouseCursor::CrosshairCursor
                             : juce::MouseCursor::NormalCursor);
}

void StepSequencer::mouseExit (const juce::MouseEvent&)
{
    hoverStep = hoverMode = -1;
}

void StepSequencer::mouseDown (const juce::MouseEvent& e)
{
    if (modeColumn.contains (e.position))
    {
        processor.setParameterPlain (id::mode, (float) modeRowAt (e.position.y));
        return;
    }

    if (e.position.y >= gridArea.getY() - pressReach && e.position.y < gridArea.getBottom() + pressReach
        && e.position.x >= gridArea.getX() && e.position.x < gridArea.getRight())
    {
        // Comes before the edit, since baking writes every step and would overwrite the one just
        // drawn.
        bakePattern();
        // Decided at the press and kept until the button is released, so letting go of Alt midway
        // does not change the gesture.
        zeroDrag = e.mods.isRightButtonDown() || e.mods.isAltDown();
        dragStep = -1;
        applyEditAt (e, false);
    }
}

void StepSequencer::mouseDrag (const juce::MouseEvent& e)
{
    // A press outside the grid's reach leaves dragStep at -1, so its drag draws nothing.
    if (dragStep < 0)
        return;
    applyEditAt (e, true);
    // While a button is down JUCE sends drags instead of moves, so the hover is updated here.
    hoverStep = stepIndexAt (e.position.x);
}

void StepSequencer::mouseUp (const juce::MouseEvent&)
{
    dragStep = -1;
    zeroDrag = false;
}

void StepSequencer::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! insideGrid (e.position))
        return;
    bakePattern();
    const int step = stepIndexAt (e.position.x);
    // The clicks have already drawn a value through mouseDown; this replaces it with zero pitch.
    if (step >= 0)
        writeStep (step, zeroPosition());
}

// Turns a mouse position into a step and a value, and writes it together with any columns skipped
// since the last event. dragStep and dragValue hold the previous point of the stroke.
void StepSequencer::applyEditAt (const juce::MouseEvent& e, bool dragging)
{
    const int step = stepIndexAt (e.position.x);
    if (step < 0)
        return;

    float value = zeroPosition();
    if (! zeroDrag)
    {
        // y grows downwards, so the grid's top is 1 and its bottom 0.
        value = juce::jlimit (0.0f, 1.0f, 1.0f - (e.position.y - gridArea.getY()) / gridArea.getHeight());

        // Shift draws freely between the snap notes.
        if (! e.mods.isShiftDown())
        {
            const auto v = currentView();
            // The share becomes a pitch, is snapped, and becomes a share again. With limits -12
            // and 12 and whole semitones, 0.77 is 6.48, snaps to 6 and is stored as 0.75.
            const float pitch = snapPitch (v.lo + v.range * value, v.lo, v.hi, v.snap);
            value = v.range < 0.001f ? 0.5f : juce::jlimit (0.0f, 1.0f, (pitch - v.lo) / v.range);
        }
    }

    // A fast drag skips columns between two mouse events: fill them on the straight line.
    if (dragging && dragStep >= 0 && step != dragStep)
    {
        // From step 3 at 0.2 to step 7 at 0.6, steps 4, 5 and 6 get 0.3, 0.4 and 0.5. Leftward
        // drags work too, as both differences change sign; the end step is written below.
        const int direction = step > dragStep ? 1 : -1;
        for (int k = dragStep + direction; k != step; k += direction)
            writeStep (k, dragValue + (value - dragValue) * (float) (k - dragStep) / (float) (step - dragStep));
    }

    writeStep (step, value);
    dragStep = step;
    dragValue = value;
}

// Returns at once if the steps are already drawn ones, so it can precede every edit. The values
// are copied while the generated mode is still selected, and the mode is switched last.
void StepSequencer::bakePattern()
{
    if ((int) raw (id::mode) == patternSeq)
        return;

    // Editing continues from what the user saw: the generated pattern becomes the drawn one.
    for (int i = 0; i < numStepParameters; ++i)
        writeStep (i, processor.stepDisplayValue (i));
    processor.setParameterPlain (id::mode, (float) patternSeq);
}

//==============================================================================
void StepSequencer::tick (float dt, bool idle)
{
    bool valuesMoved = false;
    const bool still = reducedMotion();
    // The mask has 64 bits, so step indices must stay below 64.
    juce::uint64 flashing = 0; // one bit per step whose flash changes this frame
    // The exponential makes the glide independent of the frame rate: a frame of 1/60 s covers 26 %
    // of the way and one of 1/30 s covers 45 %, the same as two short ones.
    const float k = 1.0f - std::exp (-18.0f * dt);
    for (int i = 0; i < numStepParameters; ++i)
    {
        auto& shown = displayedValues[(size_t) i];
        const float target = processor.stepDisplayValue (i);
        // Close enough counts as arrived; otherwise the glide would only creep nearer and keep
        // asking for full repaints.
        if (std::abs (target - shown) > 0.0005f)
        {
            shown += (target - shown) * k;
            valuesMoved = true;
        }
        else
        {
            shown = target;
        }

        auto& flash = stepFlash[(size_t) i];
        if (flash > 0.0f)
        {
            // A full flash fades in 0.4 s. Its bit is also set in the frame that reaches zero, so
            // the last trace is painted over.
            flash = still ? 0.0f : juce::jmax (0.0f, flash - 2.5f * dt);
            flashing |= juce::uint64 { 1 } << i;
        }
    }

    if (! idle)
    {
        const int step = processor.currentStep.load();
        // A step flashes once when it is entered, not on each frame it plays.
        if (step != lastPlayingStep)
        {
            lastPlayingStep = step;
            if (step >= 0 && step < numStepParameters && ! still) // with reduced motion the playhead alone shows it
            {
                stepFlash[(size_t) step] = 1.0f;
                flashing |= juce::uint64 { 1 } << step;
            }
        }
        playhead = (float) step + processor.stepPhase.load();
    }

    const auto view = currentView();
    placeAccessibleSteps (view);
    const auto hash = frameHash (idle);
    // Rounded to whole pixels, so a slow playhead asks for a repaint only when it has visibly
    // moved.
    const float playheadPixels = std::round (playhead * view.columnWidth);
    const int playIndex = juce::jlimit (0, view.steps - 1, (int) playhead);

    if (valuesMoved || hash != lastRepaintHash)
    {
        // The painted playhead and step are recorded here too, since the full repaint covers them;
        // the next partial repaint then starts from the right old position.
        lastRepaintHash = hash;
        paintedPlayhead = playheadPixels;
        paintedPlayIndex = playIndex;
        ++repaintRequests;
        repaint();
        return;
    }

    const bool playheadMoved = ! juce::exactlyEqual (playheadPixels, paintedPlayhead);
    const bool playingStepChanged = playIndex != paintedPlayIndex;
    if (flashing == 0 && ! playheadMoved && ! playingStepChanged)
        return;

    ++repaintRequests;
    for (int i = 0; i < view.steps; ++i)
        if ((flashing >> i) & 1u)
            repaint (stepColumnArea (view, i));
    if (playingStepChanged)
    {
        // The step left behind loses its playing look, so both columns are repainted, the old one
        // before its index is replaced.
        repaint (stepColumnArea (view, paintedPlayIndex));
        repaint (stepColumnArea (view, playIndex));
        paintedPlayIndex = playIndex;
    }
    if (playheadMoved)
    {
        // The old position is kept in pixels and is divided by the column's width to give steps
        // again. Both strips are needed: one to erase, one to draw.
        repaint (playheadArea (view, paintedPlayhead / view.columnWidth));
        repaint (playheadArea (view, playhead));
        paintedPlayhead = playheadPixels;
    }
}

juce::Rectangle<int> StepSequencer::playheadArea (const View& v, float playheadPosition) const
{
    // The trail runs 40 units behind the line; a unit more each side for anti-aliasing.
    const float x = gridArea.getX() + playheadPosition * v.columnWidth;
    // Reaches from 42 units left of the line to 3 right of it; for a line at 200 that is 158 to
    // 203.
    return juce::Rectangle<float> (x - 42.0f, gridArea.getY() - 4.0f, 45.0f, gridArea.getHeight() + 8.0f)
        .getSmallestIntegerContainer()
        .getIntersection (movingArea());
}

juce::Rectangle<int> StepSequencer::stepColumnArea (const View& v, int step) const
{
    // The bar with its flash and playing glow, its hover box and its number under the grid.
    const float x = v.barX (step), w = v.barWidth();
    // At least 44 wide and centred on the bar, leaving room for the number under narrow bars. Bars
    // wider than 32 get 6 units on each side instead.
    return juce::Rectangle<float> (juce::jmin (x - 6.0f, x + w / 2.0f - 22.0f), gridArea.getY() - 4.0f, juce::jmax (w + 12.0f, 44.0f),
                                   gridArea.getHeight() + 20.0f)
        .getSmallestIntegerContainer()
        .getIntersection (movingArea());
}

juce::Rectangle<int> StepSequencer::movingArea() const
{
    // Nothing moves on the panel's rim. Kept off the edges, a repaint never reaches the pixels
    // the panel shares with the canvas, so the canvas is not drawn again under them.
    return getLocalBounds().reduced (2);
}

// Collects what calls for a full repaint when it changes. Bar values, flashes and the playhead are
// left out because tick tracks them itself; any further parameter that alters the picture has to
// be added here, or its change would not trigger a repaint.
juce::uint64 StepSequencer::frameHash (bool idle) const
{
    DisplayHash hash;
    // A glide in milliseconds is drawn as a share of the step's length.
    hash.add (hoverStep).add (hoverMode).add (raw (id::glideSync) > 0.5f ? 0.0f : processor.stepLengthMs.load());
    for (const auto* parameterID : { id::mode, id::snap, id::lowLimit, id::highLimit, id::steps, id::automation, id::glideSync,
                                     id::glidePct, id::glide, id::glideCurve, id::fine })
        hash.add (raw (parameterID));
    return hash.add (idle ? 1.0 : 0.0).get();
}
