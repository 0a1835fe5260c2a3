// The wave scope's kept pictures: the envelope and the trace, in window pixels over the plot.
// Column c lies at image x = scale * c - originPx; as columns come in, originPx grows by whole
// pixels, the pictures move left by as much, and the strip that frees is drawn again from a
// little before the newest column drawn so far (its colour stop, its stroke ends, its glow).

#include "displays/WaveScope.h"

#include "displays/DisplayHash.h"
#include "editor/Palette.h"

#include <cmath>

namespace
{
// A stroke's glow reaches 4.2 units from its line: what changes at a column touches pixels that
// far left of it.
constexpr float reachUnits = 6.0f;

// The envelope's colour follows the pitch with a stop on every sixth column.
constexpr int stopEvery = 6;

juce::int64 floorToMultiple (juce::int64 value, juce::int64 step)
{
    return value - ((value % step) + step) % step;
}
} // namespace

void WaveScope::refreshKeptPicture()
{
    const auto plot = getPlotArea();
    const float s = componentScale (*this);
    const auto o = subpixelOffset (*this, s);
    const auto area = juce::Rectangle<float> (plot.getX(), plot.getY() - 2.0f, plot.getWidth() + 4.0f, plot.getHeight() + 4.0f);
    const auto pixels = (area * s + o).getSmallestIntegerContainer();
    if (pixels.isEmpty() || shownColumns.empty())
        return;

    // The first column the plot shows lands on the plot's left edge, to half a pixel.
    const juce::int64 firstShown = shownNewestColumn - (juce::int64) shownColumns.size() + 1 + hiddenColumns;
    const auto originPx = (juce::int64) std::llround ((double) s * (double) firstShown
                                                      - (double) (s * plot.getX()) + (double) pixels.getX() - (double) o.x);

    const auto key = DisplayHash()
                         .add (pixels.getX()).add (pixels.getY()).add (pixels.getWidth()).add (pixels.getHeight())
                         .add (s).add (o.x).add (o.y).add (zoom).add (shownGain)
                         .add (shownAxis.min).add (shownAxis.max).add (colourScale())
                         .add (CachedLayer::currentGeneration())
                         .get();

    const juce::int64 scrolled = originPx - kept.originPx;
    const bool whole = ! kept.envelope.isValid() || key != kept.key || scrolled < 0 || scrolled >= pixels.getWidth()
                    || shownNewestColumn < kept.newestColumn;

    kept.pixels = pixels;
    kept.offset = o;
    kept.scale = s;
    kept.key = key;
    if (whole)
    {
        kept.envelope = makeEditorImage (pixels.getWidth(), pixels.getHeight());
        kept.trace = makeEditorImage (pixels.getWidth(), pixels.getHeight());
        kept.originPx = originPx;
        kept.newestColumn = shownNewestColumn;
        ++kept.wholeDraws;
        drawKeptColumns (0, 0);
        return;
    }

    if (scrolled == 0 && shownNewestColumn == kept.newestColumn)
        return;

    const int width = pixels.getWidth(), height = pixels.getHeight(), shift = (int) scrolled;
    if (shift > 0)
        for (auto* image : { &kept.envelope, &kept.trace })
            image->moveImageSection (0, 0, shift, 0, width - shift, height);

    // Everything from the last colour stop at or before the newest column drawn so far, and the
    // glow's reach before it, is drawn again; the path starts two stops earlier, so that no
    // stroke ends inside what is drawn.
    const juce::int64 lastStop = floorToMultiple (kept.newestColumn, stopEvery);
    const auto clearFrom = (int) std::floor ((double) s * (double) lastStop - (double) originPx - (double) (reachUnits * s));
    const juce::int64 oldestColumn = shownNewestColumn - (juce::int64) shownColumns.size() + 1;
    const auto fromIndex = (int) juce::jmax ((juce::int64) 0, lastStop - 2 * stopEvery - oldestColumn);

    kept.originPx = originPx;
    kept.newestColumn = shownNewestColumn;
    ++kept.stripDraws;
    drawKeptColumns (fromIndex, juce::jlimit (0, width, clearFrom));
}

void WaveScope::drawKeptColumns (int fromIndex, int clearFromPx)
{
    const auto strip = juce::Rectangle<int> (clearFromPx, 0, kept.pixels.getWidth() - clearFromPx, kept.pixels.getHeight());
    if (strip.isEmpty())
        return;

    for (auto* image : { &kept.envelope, &kept.trace })
    {
        image->clear (strip);
        juce::Graphics g (*image);
        g.reduceClipRegion (strip);
        if (image == &kept.envelope)
            drawEnvelope (g, fromIndex, kept.originPx, kept.scale);
        else
            drawTrace (g, fromIndex, kept.originPx, kept.scale);
    }
}

// Drawn in the image's pixels: paths laid out in columns across (from the image's left edge) and
// component units down, then scaled, so that each stretch's clip falls on whole pixels.
void WaveScope::drawEnvelope (juce::Graphics& g, int fromIndex, juce::int64 originPx, float s) const
{
    const auto toImage = juce::AffineTransform::scale (s).translated (0.0f, kept.offset.y - (float) kept.pixels.getY());
    const auto& cols = shownColumns;
    const int count = (int) cols.size();
    const auto plot = getPlotArea();
    const juce::int64 oldestColumn = shownNewestColumn - count + 1;
    const auto xOf = [&] (juce::int64 column) { return (float) ((double) column - (double) originPx / (double) s); };
    const float centreY = plot.getCentreY(), halfHeight = plot.getHeight() * 0.5f - 4.0f;
    const auto yOf = [&] (float v) { return centreY - juce::jlimit (-1.0f, 1.0f, v * shownGain) * halfHeight; };
    const auto valid = [&] (juce::int64 column)
    {
        const auto i = column - oldestColumn;
        return i >= 0 && i < count && cols[(size_t) i].valid;
    };
    const auto at = [&] (juce::int64 column) -> const Column& { return cols[(size_t) (column - oldestColumn)]; };
    const float colourOf = colourScale();

    // Coloured along time by the pitch each column was played at: a colour stop on every sixth
    // column counted from the first one ever, so that a column keeps its colour as it scrolls.
    // Each stretch between two stops is filled with its own two-stop gradient, clipped to its own
    // whole pixels: drawn in a strip or drawn whole, it gets the same pixels.
    for (auto stop = floorToMultiple (oldestColumn + fromIndex, stopEvery); stop <= shownNewestColumn; stop += stopEvery)
    {
        const auto next = juce::jmin (stop + stopEvery, shownNewestColumn);
        if (! valid (next))
            continue;
        auto first = juce::jmax (stop - 2, oldestColumn + fromIndex);
        while (first < next && ! valid (first))
            ++first;
        const auto last = juce::jmin (next + 2, shownNewestColumn);

        juce::Path envelope, tops;
        for (auto c = first; c <= last; ++c)
        {
            const juce::Point<float> p (xOf (c), yOf (at (c).max));
            if (c == first)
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
        for (auto c = last; c >= first; --c)
            envelope.lineTo (xOf (c), yOf (at (c).min));
        envelope.closeSubPath();
        envelope.applyTransform (toImage);
        tops.applyTransform (toImage);

        const juce::Graphics::ScopedSaveState stretch (g);
        // A column's pixel boundary, in doubles from whole numbers: the same in every frame.
        const auto pixelOf = [&] (juce::int64 column) { return (int) ((juce::int64) std::floor ((double) s * (double) column) - originPx); };
        const int left = pixelOf (stop), right = pixelOf (next);
        const bool newest = next == shownNewestColumn;
        g.reduceClipRegion (juce::Rectangle<int> (left, 0, newest ? 1 << 20 : right - left, kept.pixels.getHeight()));
        const auto startColour = pitchColour (colourOf * (valid (stop) ? at (stop) : at (first)).pitch);
        g.setGradientFill (juce::ColourGradient (startColour, s * xOf (stop), 0.0f, pitchColour (colourOf * at (next).pitch),
                                                 s * juce::jmax (xOf (next), xOf (stop) + 0.001f), 0.0f, false));
        g.setOpacity (0.25f);
        g.strokePath (envelope, juce::PathStrokeType (4.0f * s));
        g.setOpacity (0.75f);
        g.fillPath (envelope);
        g.setOpacity (1.0f);
        g.strokePath (tops, juce::PathStrokeType (1.2f * s));
    }
}

void WaveScope::drawTrace (juce::Graphics& g, int fromIndex, juce::int64 originPx, float s) const
{
    const auto& cols = shownColumns;
    const int count = (int) cols.size();
    const juce::int64 oldestColumn = shownNewestColumn - count + 1;
    const auto xOf = [&] (int i) { return (float) ((double) (oldestColumn + i) - (double) originPx / (double) s); };

    juce::Path trace;
    bool started = false;
    // A held pitch is a level run of columns: one straight line, whose inner points would only
    // add joints for the three strokes of the glow to work through.
    juce::Point<float> added, held;
    bool holding = false;
    for (int i = fromIndex; i < count; ++i)
    {
        if (! cols[(size_t) i].valid)
            continue;
        const juce::Point<float> p (xOf (i), pitchToY (cols[(size_t) i].pitch, shownAxis));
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

    // History played under other limits may lie off the axis: the picture ends 2 units beyond the
    // plot, so it leaves the plot, never the panel.
    g.addTransform (juce::AffineTransform::scale (s).translated (0.0f, kept.offset.y - (float) kept.pixels.getY()));
    strokeGlowPath (g, trace, juce::Colours::white.withAlpha ((juce::uint8) 230), 1.4f, 0.7f);
}

void WaveScope::drawKept (juce::Graphics& g, const juce::Image& image) const
{
    if (! image.isValid())
        return;
    g.setOpacity (1.0f); // an image takes the current colour's opacity: the pulsing dot's, else
    g.drawImageTransformed (image, juce::AffineTransform::translation (kept.pixels.getPosition().toFloat() - kept.offset
                                                                       + juce::Point<float> (wholePixelNudge, wholePixelNudge))
                                       .scaled (1.0f / kept.scale));
}
