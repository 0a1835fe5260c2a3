// The wave scope's picture: the cached panel and grid, the envelope in the colours of the pitch
// it was played at, the cached limit lines, the pitch trace and the hover readout.

#include "displays/WaveScope.h"

#include "displays/DisplayHash.h"
#include "displays/DisplayHelpers.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"

#include <cmath>

void WaveScope::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    backgroundLayer.refresh (*this, bounds, DisplayHash().add (getWidth()).add (getHeight()).get(),
                             [this] (juce::Graphics& layer) { paintBackground (layer); });

    // Inside its rim the plot is a flat colour under a grid: filled, it costs a fraction of
    // copying the panel's image over it, which is all the image is needed for around it.
    const auto ground = getPlotArea().reduced (2.0f).getLargestIntegerWithin();
    {
        const juce::Graphics::ScopedSaveState aroundPlot (g);
        g.excludeClipRegion (ground);
        backgroundLayer.draw (g);
    }
    {
        const juce::Graphics::ScopedSaveState insidePlot (g);
        g.reduceClipRegion (ground);
        paintPlotGround (g);
    }

    drawCachedText (spanText, g, *this, timeSpanText(), { 0.0f, 9.0f, (float) juce::jmax (getWidth() - 16, 0), 18.0f },
                    monoFont (10.5f), palette::textDim, juce::Justification::centredRight);

    if (! captured) // painted before its first frame
        captureFrame();

    if (shownPulse > 0.0f)
        drawGlowDot (g, pulseCentre(), 2.2f, palette::accent5.withAlpha (shownPulse), 0.6f);

    paintEnvelope (g, shownColumns);
    paintLimits (g, shownAxis);
    paintTrace (g, shownColumns, shownAxis);
    paintHover (g, shownColumns, shownAxis);
}

void WaveScope::paintBackground (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto plot = getPlotArea();
    g.fillAll (palette::background);
    drawPanel (g, bounds.reduced (1.0f), 14.0f, palette::accent3);
    drawPanelTitle (g, bounds, "LIVE WAVE", palette::accent3);

    paintPlotGround (g);

    g.setColour (palette::rim.withAlpha ((juce::uint8) 153));
    g.drawRoundedRectangle (plot, 6.0f, 1.0f);
}

void WaveScope::paintPlotGround (juce::Graphics& g) const
{
    const auto plot = getPlotArea();
    g.setColour (palette::background.brighter (0.05f));
    g.fillRoundedRectangle (plot, 6.0f);

    g.setColour (palette::grid);
    for (int k = 1; k < 8; ++k)
        g.fillRect (juce::Rectangle<float> (plot.getX() + (float) k * plot.getWidth() / 8.0f, plot.getY(), 1.0f, plot.getHeight()));
    for (int k = 1; k < 4; ++k)
        g.fillRect (juce::Rectangle<float> (plot.getX(), plot.getY() + (float) k * plot.getHeight() / 4.0f, plot.getWidth(), 1.0f));

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 20));
    g.fillRect (juce::Rectangle<float> (plot.getX(), plot.getCentreY(), plot.getWidth(), 1.0f));
}

void WaveScope::paintEnvelope (juce::Graphics& g, const std::vector<Column>& cols)
{
    const auto plot = getPlotArea();
    const int count = (int) cols.size();
    int first = 0;
    while (first < count && ! cols[(size_t) first].valid)
        ++first;
    if (first >= count)
        return;

    const float centreY = plot.getCentreY(), halfHeight = plot.getHeight() * 0.5f - 4.0f;
    const auto yOf = [&] (float v) { return centreY - juce::jlimit (-1.0f, 1.0f, v * gain) * halfHeight; };

    juce::Path envelope, tops;
    for (int i = first; i < count; ++i)
    {
        if (! cols[(size_t) i].valid)
            continue;
        const juce::Point<float> p (plot.getX() + (float) i, yOf (cols[(size_t) i].max));
        if (i == first)
        {
            envelope.startNewSubPath (p);
            tops.startNewSubPath (p);
        }
        else
        {
            envelope.lineTo (p);
            tops.lineTo (p);
        }
    }
    for (int i = count - 1; i >= first; --i)
        if (cols[(size_t) i].valid)
            envelope.lineTo (plot.getX() + (float) i, yOf (cols[(size_t) i].min));
    envelope.closeSubPath();

    // Coloured along time by the pitch each column was played at, one stop every 6 columns.
    const float scale = colourScale();
    juce::ColourGradient gradient (pitchColour (scale * cols[(size_t) first].pitch), plot.getX() + (float) first, 0.0f,
                                   pitchColour (scale * cols.back().pitch), plot.getRight(), 0.0f, false);
    for (int i = first + 6; i < count; i += 6)
        gradient.addColour (juce::jmin (1.0, (double) (i - first) / (double) juce::jmax (count - first, 1)),
                            pitchColour (scale * cols[(size_t) i].pitch));

    g.setGradientFill (gradient);
    g.setOpacity (0.25f);
    g.strokePath (envelope, juce::PathStrokeType (4.0f));
    g.setOpacity (0.75f);
    g.fillPath (envelope);
    g.setOpacity (1.0f);
    g.strokePath (tops, juce::PathStrokeType (1.2f));
}

void WaveScope::paintLimits (juce::Graphics& g, const Axis& axis)
{
    const auto plot = getPlotArea();
    const bool fine = fineView();
    const auto area = juce::Rectangle<float> (plot.getX(), plot.getY() - 14.0f, plot.getWidth(), plot.getHeight() + 28.0f)
                          .getSmallestIntegerContainer();
    const auto key = DisplayHash().add (axis.lo).add (axis.hi).add (plot.getWidth()).add (plot.getHeight()).add (fine ? 1.0 : 0.0).get();
    limitLayer.refresh (*this, area, key, [this, axis, plot] (juce::Graphics& layer)
    {
        const float scale = colourScale();
        for (const auto& [value, name] : { std::pair { axis.hi, "HI" }, std::pair { axis.lo, "LO" } })
        {
            const float y = pitchToY (value, axis);
            const auto colour = pitchColour (scale * value);
            juce::Path line, dashed;
            line.startNewSubPath (plot.getX(), y);
            line.lineTo (plot.getRight(), y);
            const float dashes[] = { 4.0f, 4.0f };
            juce::PathStrokeType (1.0f).createDashedStroke (dashed, line, dashes, 2);
            layer.setColour (colour.withAlpha ((juce::uint8) 115));
            layer.fillPath (dashed);
            // The line stays faint; its label carries the limit's value and must read.
            layer.setColour (readableOn (colour, palette::background.brighter (0.05f)));
            layer.setFont (uiFont (10.0f, juce::Font::bold, 0.12f));
            layer.drawText (limitLabel (name, value), juce::Rectangle<float> (plot.getX() + 4.0f, y - 12.0f, 80.0f, 11.0f),
                            juce::Justification::centredLeft, true);
        }
    });
    limitLayer.draw (g);
}

void WaveScope::paintTrace (juce::Graphics& g, const std::vector<Column>& cols, const Axis& axis)
{
    const auto plot = getPlotArea();
    juce::Path trace;
    bool started = false;
    // A held pitch is a level run of columns: one straight line, whose inner points would only
    // add joints for the three strokes of the glow to work through.
    juce::Point<float> added, held;
    bool holding = false;
    for (size_t i = 0; i < cols.size(); ++i)
    {
        if (! cols[i].valid)
            continue;
        const juce::Point<float> p (plot.getX() + (float) i, pitchToY (cols[i].pitch, axis));
        if (! started)
        {
            trace.startNewSubPath (p);
            added = p;
            started = true;
            continue;
        }
        if (holding && juce::exactlyEqual (p.y, held.y))
        {
            held = p;
            continue;
        }
        if (holding)
        {
            trace.lineTo (held);
            added = held;
        }
        holding = juce::exactlyEqual (p.y, added.y);
        if (holding)
            held = p;
        else
        {
            trace.lineTo (p);
            added = p;
        }
    }
    if (! started)
        return;
    if (holding)
        trace.lineTo (held);

    // History played under other limits may lie off the axis: it leaves the plot, never the panel.
    const juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (plot.expanded (4.0f, 2.0f).getSmallestIntegerContainer());
    strokeGlowPath (g, trace, juce::Colours::white.withAlpha ((juce::uint8) 230), 1.4f, 0.7f);
    const float v = cols.back().valid ? cols.back().pitch : processor.currentPitch.load();
    drawGlowDot (g, { plot.getRight() - 1.0f, pitchToY (v, axis) }, 3.5f, pitchColour (colourScale() * v), 1.0f);
}

void WaveScope::paintHover (juce::Graphics& g, const std::vector<Column>& cols, const Axis& axis)
{
    const auto plot = getPlotArea();
    if (! (hoverX >= plot.getX() && hoverX < plot.getRight()) || cols.empty())
        return;

    const int index = juce::jlimit (0, (int) cols.size() - 1, (int) (hoverX - plot.getX()));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 64));
    g.fillRect (juce::Rectangle<float> ((float) (int) hoverX, plot.getY(), 1.0f, plot.getHeight()));

    const auto& column = cols[(size_t) index];
    if (! column.valid)
        return;

    const auto colour = pitchColour (colourScale() * column.pitch);
    const auto box = hoverBox (hoverX);
    g.setColour (palette::background.withAlpha ((juce::uint8) 230));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (colour);
    g.drawRoundedRectangle (box, 5.0f, 1.0f);
    g.setFont (monoFont (10.5f));
    g.drawText (hoverText (column.pitch, index), box, juce::Justification::centred, true);
    drawGlowDot (g, { hoverX, pitchToY (column.pitch, axis) }, 3.0f, colour, 0.8f);
}
