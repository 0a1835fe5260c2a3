// The wave scope's picture: the cached panel and grid, the kept envelope in the colours of the
// pitch it was played at, the cached limit lines, the kept pitch trace and the hover readout.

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

    refreshKeptPicture();
    drawKept (g, kept.envelope);
    paintLimits (g, shownAxis);
    drawKept (g, kept.trace);
    paintTraceEnd (g, shownAxis);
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

    // The picture is empty but for its two lines and their labels: only their rows are drawn.
    juce::RectangleList<int> rows;
    for (const float value : { axis.hi, axis.lo })
        rows.add (juce::Rectangle<float> ((float) area.getX(), pitchToY (value, axis) - 14.0f, (float) area.getWidth(), 18.0f)
                      .getSmallestIntegerContainer());
    const juce::Graphics::ScopedSaveState onlyTheLines (g);
    g.reduceClipRegion (rows);
    limitLayer.draw (g);
}

void WaveScope::paintTraceEnd (juce::Graphics& g, const Axis& axis)
{
    // The newest pitch, at the plot's right edge.
    const auto plot = getPlotArea();
    const juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (plot.expanded (4.0f, 2.0f).getSmallestIntegerContainer());
    const bool newest = ! shownColumns.empty() && shownColumns.back().valid;
    const float v = newest ? shownColumns.back().pitch : processor.currentPitch.load();
    drawGlowDot (g, { plot.getRight() - 1.0f, pitchToY (v, axis) }, 3.5f, pitchColour (colourScale() * v), 1.0f);
}

void WaveScope::paintHover (juce::Graphics& g, const std::vector<Column>& cols, const Axis& axis)
{
    const auto plot = getPlotArea();
    if (! (hoverX >= plot.getX() && hoverX < plot.getRight()) || cols.empty())
        return;

    // The hidden columns left of the plot come first.
    const int index = juce::jlimit (0, (int) cols.size() - 1, hiddenColumns + (int) (hoverX - plot.getX()));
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
    g.drawText (hoverText (column.pitch, index - hiddenColumns), box, juce::Justification::centred, true);
    drawGlowDot (g, { hoverX, pitchToY (column.pitch, axis) }, 3.0f, colour, 0.8f);
}
