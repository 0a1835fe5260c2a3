// The step editor's picture: a cached static panel (title, hint, mode buttons, grid, guides,
// labels, step numbers) and the live layer (bars, caps, ghosts, hover label, glide path, zero
// line, playhead or the AUTOMATION OFF veil).

#include "displays/StepSequencer.h"

#include "displays/DisplayHash.h"
#include "displays/DisplayHelpers.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "engine/ParameterIDs.h"
#include "engine/PitchRules.h"

#include <cmath>

namespace
{
namespace id = ParameterIDs;
// Straight pieces that make up one step's glide curve. paintGlidePath ends the last piece at t =
// 14 / 14 = 1, so the curve lands exactly on the step's pitch and the flat part joins without a
// gap.
constexpr int glideSegments = 14;

// Used by the cached panel for the faint numbers and by paintSteps for the accented one, so the
// accented number falls exactly on top of the faint one. Changing the geometry here moves both
// together.
juce::Rectangle<float> stepNumberBox (float x0, float barWidth, const juce::Rectangle<float>& grid)
{
    return { x0, grid.getBottom() + 3.0f, barWidth, 11.0f };
}

// Ruler of a limit label: 0 decimals on whole semitones, else 2.
int labelDecimals (float value)
{
    // The tolerance matches rounding to two decimals: 2.996 prints as "3" instead of "3.00", while
    // 2.99 keeps its decimals.
    return std::abs (value - std::round (value)) < 0.005f ? 0 : 2;
}

// Draws with the colour already set on g, so the caller picks it first. The icon's top left corner
// is (left, top) and ih is its height; the dots of patternRand have fixed offsets and do not scale
// with ih.
void paintModeIcon (juce::Graphics& g, int mode, float left, float top, float ih)
{
    if (mode == patternSeq)
    {
        // Fractions of ih. The bars stand on a common base line, because each top is found by
        // going up from top + ih by the bar's own height.
        const float heights[] = { 1.0f, 0.767f, 0.533f, 0.3f };
        for (int i = 0; i < 4; ++i)
            g.fillRect (juce::Rectangle<float> (left + 4.0f * (float) i, top + ih - heights[i] * ih, 2.5f, heights[i] * ih));
        return;
    }
    if (mode == patternRand)
    {
        const juce::Point<float> dots[] = { { 0, 0 }, { 5, 7 }, { 10, 5 }, { 2, 3 }, { 7, 1 } };
        for (const auto& dot : dots)
            g.fillRect (juce::Rectangle<float> (left + dot.x, top + dot.y, 2.6f, 2.6f));
        return;
    }

    // The remaining modes are stroked lines. A mode value that matches none of the four tested
    // constants ends up as the peak shape in the last branch.
    juce::Path line;
    if (mode == patternUp)
    {
        line.startNewSubPath (left, top + ih);
        line.lineTo (left + 16.0f, top);
    }
    else if (mode == patternDown)
    {
        line.startNewSubPath (left, top);
        line.lineTo (left + 16.0f, top + ih);
    }
    else
    {
        line.startNewSubPath (left, top + ih);
        line.lineTo (left + 8.0f, top);
        line.lineTo (left + 16.0f, top + ih);
    }
    g.strokePath (line, juce::PathStrokeType (1.6f));
}
} // namespace

// Layers go from back to front: cached panel, bars, glide path, zero line, then the playhead or
// the veil. The veil has to come last because it dims what was drawn in the grid before it.
void StepSequencer::paint (juce::Graphics& g)
{
    // One view is taken per paint and handed to the painters, so bars, path, guides and labels
    // share the same scale and step count.
    const auto v = currentView();
    const bool automationOn = raw (id::automation) > 0.5f;
    // The playhead counts in steps: 3.25 means step index 3, a quarter of the way through. The
    // limit keeps the index valid when the playhead lies beyond the current step count; it needs
    // at least one step.
    const int playIndex = juce::jlimit (0, v.steps - 1, (int) playhead);
    const float playFraction = playhead - std::floor (playhead);

    // The key must cover what paintStaticPanel and its helpers read. A value newly used there has
    // to be added here too, or the cached picture stays outdated when that value changes.
    // Playhead, flashes and the hovered step are left out because the live layer draws them.
    const auto panelKey = DisplayHash()
                              .add (getWidth()).add (getHeight()).add (v.steps).add (raw (id::mode)).add (hoverMode)
                              .add (v.lo).add (v.hi).add (v.snap).add (v.fineLabels ? 1.0 : 0.0).add (v.fineScale)
                              .get();
    // The lambda holds v by reference, so it may only run while this paint call is active.
    panelCache.refresh (*this, getLocalBounds(), panelKey, [this, &v] (juce::Graphics& layer) { paintStaticPanel (layer, v); });
    panelCache.draw (g);

    paintSteps (g, v, automationOn, playIndex);
    // A single step would wrap onto itself and give nothing but a flat line, so the path needs two
    // steps or more.
    if (automationOn && v.steps > 1)
        paintGlidePath (g, v);

    // When both limits lie on one side of zero, the line sits on the nearer grid edge: with limits
    // 2 and 7 it is drawn at 2. Rounding down to a whole coordinate keeps the line from being
    // smeared over two rows at scale 1.
    const float zeroY = v.yOf (juce::jlimit (v.lo, v.hi, 0.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 56));
    g.fillRect (juce::Rectangle<float> (gridArea.getX(), std::floor (zeroY), gridArea.getWidth(), 1.0f));

    paintPlayhead (g, v, automationOn, playIndex, playFraction);
}

// Draws the steps from left to right: bar, flash, cap, marker of the unsnapped value, hover
// readout and, for the playing step, its number. With the automation off no step counts as
// playing, so all of them get the dim style.
void StepSequencer::paintSteps (juce::Graphics& g, const View& v, bool automationOn, int playIndex)
{
    // Limited in the same way as the zero line in paint, so the bars' feet meet that line even
    // when zero is outside the limits.
    const float zeroY = v.yOf (juce::jlimit (v.lo, v.hi, 0.0f));
    const float barW = v.barWidth();

    for (int i = 0; i < v.steps; ++i)
    {
        // Stored step values run from 0 to 1 across the view: with lo = -12 and range = 24, a
        // value of 0.75 gives 6. This unsnapped pitch serves just the marker further down; the
        // bar, cap and readout use q.
        const float rawPitch = v.lo + v.range * juce::jlimit (0.0f, 1.0f, displayedValues[(size_t) i]);
        const float q = shownPitch (v, i);
        const float yq = v.yOf (q), x0 = v.barX (i);
        const bool playing = automationOn && i == playIndex;
        // fineScale is applied to the pitch before the colour lookup, as the limit labels do, so a
        // bar at a limit has the colour its label starts from.
        const auto colour = pitchColour (v.fineScale * q);

        // The bar, at least 2 high so a step at zero still shows.
        auto bar = juce::Rectangle<float> (x0, juce::jmin (zeroY, yq), barW, std::abs (zeroY - yq));
        if (bar.getHeight() < 2.0f)
            bar = bar.withSizeKeepingCentre (barW, 2.0f);
        // The gradient is anchored at the cap and at the zero line, not at top and bottom, so it
        // is strongest at the cap for bars below zero too.
        if (playing)
            g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 242), x0, yq,
                                                     colour.withAlpha ((juce::uint8) 89), x0, zeroY, false));
        else
            g.setColour (colour.withAlpha ((juce::uint8) 76));
        g.fillRect (bar);

        if (const float flash = stepFlash[(size_t) i]; flash > 0.0f)
        {
            // A full flash of 1 gives 0.25 * 255, rounded to an alpha of 64. Limiting before the
            // conversion keeps the number inside what a uint8 can hold.
            g.setColour (colour.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, flash * 0.25f) * 255.0f)));
            const auto grown = bar.expanded (3.0f);
            g.fillRect (grown.withSize (juce::jmax (0.0f, grown.getWidth()), juce::jmax (0.0f, grown.getHeight())));
        }

        if (playing)
        {
            // The playing cap is a soft band 8 high that overhangs the bar by 2 on both sides,
            // with a brighter core 3 high on top. The order matters, since the band would tint the
            // core if drawn after it.
            g.setColour (colour.withAlpha ((juce::uint8) 64));
            g.fillRect (juce::Rectangle<float> (x0 - 2.0f, yq - 4.0f, barW + 4.0f, 8.0f));
            g.setColour (colour.brighter (0.4f));
            g.fillRect (juce::Rectangle<float> (x0, yq - 1.5f, barW, 3.0f));
        }
        else
        {
            g.setColour (colour);
            g.fillRect (juce::Rectangle<float> (x0, yq - 1.0f, barW, 2.0f));
        }

        // Where the unsnapped value lies, when snapping moved it visibly.
        if (std::abs (rawPitch - q) > 0.05f && barW - 4.0f > 0.0f)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 64));
            g.fillRect (juce::Rectangle<float> (x0 + 2.0f, std::trunc (v.yOf (rawPitch)), barW - 4.0f, 1.0f));
        }

        if (i == hoverStep)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
            g.fillRect (juce::Rectangle<float> (x0, gridArea.getY(), barW, gridArea.getHeight()));

            // The box is centred on the column, normally 14 above the cap. Its centre stays at
            // least 8 below the grid's top, which is half its height, so it never rises out of the
            // grid: with the top at 60 and a cap at 65, the centre is 68 and the box spans 60 to
            // 76.
            const juce::Rectangle<float> box (x0 + barW / 2.0f - 20.0f, juce::jmax (yq - 14.0f, gridArea.getY() + 8.0f) - 8.0f,
                                              40.0f, 16.0f);
            g.setColour (palette::background.withAlpha ((juce::uint8) 230));
            g.fillRoundedRectangle (box, 4.0f);
            g.setColour (colour);
            g.drawRoundedRectangle (box, 4.0f, 1.0f);
            g.setFont (monoFont (10.5f));
            g.drawText (formatStepLabel (v.fineLabels, q, v.snap == snapFree ? 1 : 0), box, juce::Justification::centred, false);
        }

        // The cached panel already shows this number faintly. The same showsStepNumber test is
        // used there, so no number lights up at a step that has none in the panel.
        if (playing && showsStepNumber (i, v.steps))
        {
            g.setColour (palette::accent4);
            g.setFont (monoFont (9.5f));
            g.drawText (juce::String (i + 1), stepNumberBox (x0, barW, gridArea), juce::Justification::centred, false);
        }
    }
}

// Traces the pitch as it glides: at the start of a column the line leaves the previous step's
// pitch, reaches the step's own pitch after a fraction of the column, and stays there until the
// column ends.
void StepSequencer::paintGlidePath (juce::Graphics& g, const View& v)
{
    // Sized for the largest pattern, so no memory is allocated while painting; v.steps must not
    // exceed numStepParameters.
    std::array<float, numStepParameters> snapped {};
    for (int i = 0; i < v.steps; ++i)
        snapped[(size_t) i] = shownPitch (v, i);

    // The share of a step the glide takes. Synced, it is a percentage; otherwise the glide time
    // over the step length, so 60 in a step of 240 gives 0.25. A glide longer than the step is cut
    // to the whole step, and the lower bound of 1 avoids a division by zero.
    const float fraction = juce::jlimit (0.0f, 1.0f, raw (id::glideSync) > 0.5f
                                                         ? raw (id::glidePct) * 0.01f
                                                         : raw (id::glide) / juce::jmax (processor.stepLengthMs.load(), 1.0f));
    const float curve = raw (id::glideCurve) * 0.01f;

    // From the last step into the first (the pattern wraps), then step by step.
    juce::Path path;
    path.startNewSubPath (gridArea.getX(), v.yOf (snapped[(size_t) v.steps - 1]));
    for (int i = 0; i < v.steps; ++i)
    {
        const float x = gridArea.getX() + (float) i * v.columnWidth;
        // Adding v.steps before the modulo keeps the index positive: with 8 steps, step 0 takes
        // its start from step 7.
        const float from = snapped[(size_t) ((i - 1 + v.steps) % v.steps)], to = snapped[(size_t) i];
        if (fraction > 0.001f && std::abs (to - from) > 0.0001f)
        {
            // The curve is squeezed into the first part of the column: at a column width of 40 and
            // a fraction of 0.25 it covers 10, and the line after the branch holds the pitch for
            // the other 30.
            for (int s = 1; s <= glideSegments; ++s)
            {
                const float t = (float) s / (float) glideSegments;
                path.lineTo (x + v.columnWidth * fraction * t, v.yOf (from + glideCurve (t, curve) * (to - from)));
            }
        }
        else
        {
            // With no glide, or between equal pitches, one point at the column's left edge is
            // enough; a change of pitch shows as a vertical jump.
            path.lineTo (x, v.yOf (to));
        }
        path.lineTo (x + v.columnWidth, v.yOf (to));
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 153));
    g.strokePath (path, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Draws either the playhead or the veil. The index was limited in paint but the fraction was not
// changed, so the line keeps moving within the column that index names.
void StepSequencer::paintPlayhead (juce::Graphics& g, const View& v, bool automationOn, int playIndex, float playFraction)
{
    if (automationOn)
    {
        const float xp = gridArea.getX() + ((float) playIndex + playFraction) * v.columnWidth;
        // The trail fades out over 40 to the left of the line, the side the playhead has come
        // from.
        g.setGradientFill (juce::ColourGradient (palette::accent4.withAlpha ((juce::uint8) 0), xp - 40.0f, 0.0f,
                                                 palette::accent4.withAlpha ((juce::uint8) 56), xp, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (xp - 40.0f, gridArea.getY(), 40.0f, gridArea.getHeight()));
        g.setColour (palette::accent4.withAlpha ((juce::uint8) 230));
        g.fillRect (juce::Rectangle<float> (xp - 0.75f, gridArea.getY() - 3.0f, 1.5f, gridArea.getHeight() + 6.0f));
        return;
    }

    // Covers the same rounded area as the grid's ground in the cached panel, so the mode buttons
    // and labels beside it stay undimmed.
    g.setColour (palette::background.withAlpha ((juce::uint8) 140));
    g.fillRoundedRectangle (gridArea.expanded (4.0f), 6.0f);
    g.setColour (palette::textDim);
    g.setFont (uiFont (14.0f, juce::Font::bold, 0.3f));
    g.drawText ("AUTOMATION OFF  -  WHEEL ONLY", gridArea, juce::Justification::centred, false);
}

//==============================================================================
void StepSequencer::paintStaticPanel (juce::Graphics& g, const View& v)
{
    const auto bounds = getLocalBounds().toFloat();
    g.fillAll (palette::background);
    drawPanel (g, { bounds.getX() + 1.0f, bounds.getY() + 1.0f, juce::jmax (0.0f, bounds.getWidth() - 2.0f),
                    juce::jmax (0.0f, bounds.getHeight() - 2.0f) },
               14.0f, palette::accent4);
    drawPanelTitle (g, bounds, "STEP AUTOMATION", palette::accent4);

    g.setFont (uiFont (10.0f, juce::Font::plain, 0.12f));
    g.setColour (palette::textDim);
    g.drawText ("DRAG TO DRAW   RIGHT-CLICK = 0   SHIFT = NO SNAP",
                juce::Rectangle<float> (bounds.getX(), bounds.getY() + 9.0f, juce::jmax (0.0f, bounds.getWidth() - 16.0f), 18.0f),
                juce::Justification::centredRight, false);

    paintModeButtons (g);

    // The ground goes in before the guides, which would otherwise be hidden under it.
    g.setColour (palette::background.brighter (0.05f));
    g.fillRoundedRectangle (gridArea.expanded (4.0f), 6.0f);
    paintGuides (g, v);

    g.setFont (monoFont (10.5f));
    // Centres a label on the given height and ends it 6 left of the grid. The colour follows the
    // pitch but passes through readableOn, because the label stands on the panel and not on the
    // grid.
    const auto limitLabel = [&] (float value, float centreY)
    {
        g.setColour (readableOn (pitchColour (v.fineScale * value), palette::panelTop));
        g.drawText (formatStepLabel (v.fineLabels, value, labelDecimals (value)),
                    juce::Rectangle<float> (gridArea.getX() - 48.0f, centreY - 6.0f, 42.0f, 12.0f),
                    juce::Justification::centredRight, false);
    };
    limitLabel (v.hi, gridArea.getY());
    limitLabel (v.lo, gridArea.getBottom());

    // Zero gets its own label when both limits are more than half a semitone away from it; with a
    // limit at 0 the limit's label already says so.
    if (v.lo < -0.5f && v.hi > 0.5f)
    {
        g.setColour (palette::text.withAlpha ((juce::uint8) 178));
        g.drawText ("0", juce::Rectangle<float> (gridArea.getX() - 44.0f, v.yOf (0.0f) - 6.0f, 36.0f, 12.0f),
                    juce::Justification::centredRight, false);
    }

    g.setFont (monoFont (9.5f));
    g.setColour (readableOn (palette::textFaint.brighter (0.3f), palette::panelTop));
    for (int i = 0; i < v.steps; ++i)
        if (showsStepNumber (i, v.steps))
            g.drawText (juce::String (i + 1), stepNumberBox (v.barX (i), v.barWidth(), gridArea),
                        juce::Justification::centred, false);
}

// The row number k doubles as the mode value, so the order of the rows, of patternModeNames and of
// the pattern constants has to agree.
void StepSequencer::paintModeButtons (juce::Graphics& g)
{
    const int selected = (int) raw (id::mode);
    // Five equal rows, with 2 left free above and below the button: a column 150 high gives rows
    // of 30, buttons of 26 and, with 4 taken off at both ends, icons of 18.
    const float rowHeight = modeColumn.getHeight() / 5.0f, buttonHeight = juce::jmax (0.0f, rowHeight - 4.0f);

    for (int k = 0; k < 5; ++k)
    {
        const juce::Rectangle<float> button (modeColumn.getX(), modeColumn.getY() + (float) k * rowHeight + 2.0f,
                                             modeColumn.getWidth(), buttonHeight);
        const bool isSelected = k == selected, hovered = k == hoverMode;

        g.setColour (isSelected ? palette::accent4.withAlpha ((juce::uint8) 46) : (hovered ? palette::panelTop : palette::panel));
        g.fillRoundedRectangle (button, 5.0f);
        g.setColour (isSelected ? palette::accent4 : (hovered ? palette::rim.brighter (0.3f) : palette::rimLow));
        g.drawRoundedRectangle (button, 5.0f, 1.0f);

        g.setColour (isSelected ? palette::accent4 : palette::textDim);
        paintModeIcon (g, k, button.getX() + 7.0f, button.getY() + 4.0f, buttonHeight - 8.0f);

        g.setColour (isSelected ? palette::text : palette::textDim);
        g.setFont (uiFont (11.5f, juce::Font::bold, 0.15f));
        g.drawText (patternModeNames()[k],
                    juce::Rectangle<float> (button.getX() + 26.0f, button.getY(), juce::jmax (0.0f, button.getWidth() - 26.0f),
                                            buttonHeight),
                    juce::Justification::centredLeft, false);
    }
}

void StepSequencer::paintGuides (juce::Graphics& g, const View& v)
{
    const auto guide = [&] (float pitch, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (gridArea.getX(), std::floor (v.yOf (pitch)), gridArea.getWidth(), 1.0f));
    };

    // Lines are counted in whole multiples of 0.05, so rounding errors do not add up along the
    // grid. The small tolerances keep a line that falls right on a limit: lo = -0.5 starts at k =
    // -10. Multiples of 5 are the 25 cent lines, on both sides of zero.
    if (v.range < 2.0f)
    {
        // The fine view: every 5 cents, brighter every 25.
        for (int k = (int) std::ceil (v.lo / 0.05f - 1.0e-3f); (float) k * 0.05f <= v.hi + 1.0e-4f; ++k)
            guide ((float) k * 0.05f, k % 5 == 0 ? palette::grid.brighter (0.35f) : palette::grid);
        return;
    }

    // Whole semitones inside the limits: -2.5 to 7.2 gives -2 to 7.
    for (int j = (int) std::ceil (v.lo); j <= (int) std::floor (v.hi); ++j)
    {
        if (! drawsGuideAt (j, v.range))
            continue;
        const bool octave = j % 12 == 0;
        // A semitone belongs to the scale when snapping leaves it unchanged, so the guides need no
        // scale table of their own. The exact comparison is intended: a note that moves at all is
        // not in the scale.
        const bool scaleNote = juce::exactlyEqual (snapPitch ((float) j, v.lo, v.hi, v.snap), (float) j);
        guide ((float) j, octave ? palette::rim.withAlpha ((juce::uint8) 230)
                          : (scaleNote ? palette::grid.brighter (0.25f) : palette::grid));
    }
}
