// The wave scope's history, gestures, frame update and texts (painting: WaveScopePainting.cpp).

#include "displays/WaveScope.h"

#include "displays/DisplayHash.h"
#include "editor/ReducedMotion.h"
#include "engine/ParameterIDs.h"

#include <cmath>

namespace id = ParameterIDs;

// The history gets its full size here and works as a ring from then on; the wrapping in tick and
// newestFrame relies on it holding exactly historySize frames.
WaveScope::WaveScope (VexotuneProcessor& p) : processor (p), history ((size_t) historySize)
{
    setOpaque (true);
    backgroundLayer.setOpaque (true);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

WaveScope::~WaveScope() = default;

bool WaveScope::fineView() const
{
    return raw (id::fine) > 0.5f;
}

juce::Rectangle<float> WaveScope::getPlotArea() const noexcept
{
    // Leaves 14 at both sides, 40 above and 20 below. A component smaller than these margins gives
    // an empty plot, so columnCount is 0 and not negative.
    return { 14.0f, 40.0f, (float) juce::jmax (getWidth() - 28, 0), (float) juce::jmax (getHeight() - 60, 0) };
}

float WaveScope::framesPerSecond() const noexcept
{
    // The processor's own rule for its frame interval.
    const float rate = processor.currentSampleRate.load();
    // At 48000 the interval is 240 samples, which gives 200 frames per second. The floor of 32
    // samples lowers the result at very low rates. A rate of 0 gives 0, which is why the callers
    // that divide by it apply a minimum of 1.
    return rate / (float) juce::jmax (juce::roundToInt (rate / 200.0f), 32);
}

// Age 0 is the newest frame; ages from historyCount on have no stored frame behind them. The
// second modulo handles a negative index: with historyWrite at 0, age 0 becomes -1 and then 4095.
const ScopeFrame& WaveScope::newestFrame (int age) const noexcept
{
    return history[(size_t) (((historyWrite - 1 - age) % historySize + historySize) % historySize)];
}

//==============================================================================
void WaveScope::tick (float dt, bool idle, bool evenFrame)
{
    clock += dt;

    // The single reader of the scope FIFO; frames arriving while frozen are consumed and dropped.
    int stored = 0;
    auto& fifo = processor.scopeFifo;
    const int ready = fifo.getNumReady();
    int start1, size1, start2, size2;
    // The unread frames can wrap around the end of the buffer, so they come as two blocks, the
    // second often empty.
    fifo.prepareToRead (ready, start1, size1, start2, size2);
    for (const auto& [start, size] : { std::pair { start1, size1 }, std::pair { start2, size2 } })
    {
        for (int i = 0; i < size && ! frozen; ++i)
        {
            history[(size_t) historyWrite] = processor.scopeFrames[(size_t) (start + i)];
            // The write position wraps and historyCount stops at historySize, but framesStored
            // keeps growing. That running number is what fillColumns groups frames by.
            historyWrite = (historyWrite + 1) % historySize;
            historyCount = juce::jmin (historyCount + 1, historySize);
            ++framesStored;
            ++stored;
        }
    }
    // Comes after the copying, because it hands the slots back to the writer. It counts both
    // blocks in full, also when frozen skipped the copy, so the FIFO does not fill up.
    fifo.finishedRead (size1 + size2);

    const auto key = paintKey (idle);
    const bool keyChanged = key != lastPaintKey;
    // A changed key repaints at once, even when idle. New audio alone repaints on even frames and
    // not while idle.
    if (! keyChanged && ! (stored > 0 && ! idle && evenFrame))
        return;

    lastPaintKey = key;
    captureFrame();
    ++repaintRequests;
    if (keyChanged)
    {
        repaint();
        return;
    }
    // New audio moves only the plot (the trace's glow is held within 4 units of it) and the
    // pulsing dot; the panel, title and time span stay.
    repaint (getPlotArea().expanded (4.0f, 2.0f).getSmallestIntegerContainer());
    // With reduced motion the brightness holds still, and the dot's area then needs no repaint.
    if (! juce::exactlyEqual (shownPulse, paintedPulse))
        repaint (pulseArea());
    paintedPulse = shownPulse;
}

juce::Rectangle<int> WaveScope::pulseArea() const noexcept
{
    return juce::Rectangle<int> (16, 16).withCentre (pulseCentre().toInt());
}

// Sums up the settings that call for a whole repaint. The limits are sorted first, as in
// pitchAxis, so swapping them changes nothing. Gain and pulse are left out: they move with the
// audio and would force a whole repaint almost constantly.
juce::uint64 WaveScope::paintKey (bool idle) const
{
    const float low = raw (id::lowLimit), high = raw (id::highLimit);
    return DisplayHash()
        .add (hoverX).add (frozen ? 1.0 : 0.0).add (zoom)
        .add (juce::jmin (low, high)).add (juce::jmax (low, high))
        .add (processor.intensityScale.load()).add (raw (id::fine)).add (idle ? 1.0 : 0.0)
        .add (framesPerSecond()) // the time span's text
        .get();
}

//==============================================================================
void WaveScope::mouseMove (const juce::MouseEvent& e)
{
    // The mouse handlers just change state; the next tick finds a different key and repaints.
    hoverX = e.position.x;
}

void WaveScope::mouseExit (const juce::MouseEvent&)
{
    hoverX = -1.0f;
}

void WaveScope::mouseDown (const juce::MouseEvent&)
{
    frozen = ! frozen;
}

void WaveScope::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& details)
{
    // Scrolling up shows less time; one step per event, whatever its size.
    const float delta = ! juce::exactlyEqual (details.deltaY, 0.0f) ? details.deltaY : details.deltaX;
    // zoom is the number of frames per column, so going from 2 to 1 halves the time shown.
    if (delta > 0.0f)
        zoom = juce::jmax (zoom - 1, minZoom);
    else if (delta < 0.0f)
        zoom = juce::jmin (zoom + 1, maxZoom);
}

//==============================================================================
std::vector<WaveScope::Column> WaveScope::columns (float& peak) const
{
    std::vector<Column> result;
    fillColumns (result, peak);
    return result;
}

// The order matters: the columns give the peak, the peak moves the gain, and the gain decides
// whether the drawn gain follows.
void WaveScope::captureFrame()
{
    float peak = 0.0f;
    fillColumns (shownColumns, peak, hiddenColumns);
    // Counted from the first frame ever stored: 7 frames at zoom 2 make column 3 the newest. -1
    // means nothing is stored yet.
    shownNewestColumn = framesStored > 0 ? (framesStored - 1) / zoom : -1;
    updateGain (peak);

    // The envelope keeps its gain until a step moves the plot's edge by a pixel: in between, the
    // kept picture only scrolls.
    const float edgePixels = juce::jmax (0.0f, getPlotArea().getHeight() * 0.5f - 4.0f) * componentScale (*this);
    // For a plot 208 high at scale 1, edgePixels is 100; with shownGain at 2, the gain has to
    // differ by 0.02 before it is taken over.
    if (std::abs (gain - shownGain) / juce::jmax (shownGain, 1.0e-3f) * edgePixels >= 1.0f)
        shownGain = gain;
    shownAxis = pitchAxis();
    // The dot shows audio coming in; with reduced motion it glows steadily instead of pulsing.
    const float beat = reducedMotion() ? 1.0f : 0.5f + 0.5f * std::sin (6.0f * clock);
    // Ranges from 0.4 to 1 while sound comes in, so the dot never fades out fully between beats;
    // frozen or after a second of silence it is 0.
    shownPulse = ! frozen && processor.silenceSeconds.load() < 1.0f ? 0.4f + 0.6f * beat : 0.0f;
    captured = true;
}

void WaveScope::fillColumns (std::vector<Column>& result, float& peak, int hidden) const
{
    const int count = juce::jmax (columnCount(), 0) + hidden;
    result.assign ((size_t) count, Column {}); // keeps its capacity: no allocation per frame
    // The floor keeps updateGain from dividing by zero and holds its target at 46 or less during
    // silence.
    peak = 0.02f;
    if (framesStored == 0)
        return;

    const juce::int64 newestColumn = (framesStored - 1) / zoom, oldestStored = framesStored - historyCount;
    for (int i = 0; i < count; ++i)
    {
        auto& column = result[(size_t) i];
        // Can lie before the oldest stored frame, or be negative early on. The loop then starts at
        // oldestStored, and a column wholly before it gets no frames and stays invalid.
        const juce::int64 first = (newestColumn - (count - 1 - i)) * zoom;
        float pitchSum = 0.0f;
        int frames = 0;
        for (juce::int64 f = juce::jmax (first, oldestStored); f < first + zoom && f < framesStored; ++f, ++frames)
        {
            // Turns the running frame number into an age, 0 being the last frame stored.
            const auto& frame = newestFrame ((int) (framesStored - 1 - f));
            column.min = frames == 0 ? frame.minimum : juce::jmin (column.min, frame.minimum);
            column.max = frames == 0 ? frame.maximum : juce::jmax (column.max, frame.maximum);
            pitchSum += frame.pitchSemitones;
        }
        if (frames > 0)
        {
            column.valid = true;
            column.pitch = pitchSum / (float) frames;
            if (i >= hidden)
                peak = juce::jmax (peak, std::abs (column.min), std::abs (column.max));
        }
    }
}

void WaveScope::updateGain (float peak) noexcept
{
    const float target = 0.92f / peak;
    gain += (target - gain) * (gain > target ? 0.35f : 0.04f);
}

WaveScope::Axis WaveScope::pitchAxis() const
{
    const float low = raw (id::lowLimit), high = raw (id::highLimit);
    const float intensity = processor.intensityScale.load();
    const float lo = juce::jmin (low, high) * intensity, hi = juce::jmax (low, high) * intensity;
    // Limits of -12 and 12 at intensity 0.5 give lo = -6, hi = 6 and a margin of 1.44. The minimum
    // margin keeps the axis from collapsing when both limits are 0, since pitchToY divides by its
    // length.
    const float margin = juce::jmax (0.12f * (hi - lo), fineView() ? 0.03f : 0.5f);
    return { lo, hi, juce::jmin (0.0f, lo) - margin, juce::jmax (0.0f, hi) + margin };
}

// Maps axis.min to 6 above the plot's bottom and axis.max to 6 below its top. Pitches beyond the
// axis are not limited and land outside that band.
float WaveScope::pitchToY (float semitones, const Axis& axis) const noexcept
{
    const auto plot = getPlotArea();
    const float bottom = plot.getBottom() - 6.0f, top = plot.getY() + 6.0f;
    return bottom + (semitones - axis.min) / (axis.max - axis.min) * (top - bottom);
}

//==============================================================================
juce::String WaveScope::timeSpanText() const
{
    // 330 columns at zoom 2 and 200 frames per second span 3.3 s.
    const float seconds = (float) (columnCount() * zoom) / juce::jmax (framesPerSecond(), 1.0f);
    return juce::String (frozen ? "FROZEN  " : "") + juce::String (seconds, 1) + " s";
}

juce::String WaveScope::limitLabel (const juce::String& name, float value) const
{
    if (fineView())
        return name + " " + formatCents (value);
    // The threshold keeps a plus sign away from values that would print as 0.00.
    const juce::String prefix = value > 0.004f ? "+" : "";
    const bool whole = std::abs (value - std::round (value)) < 0.005f;
    return name + " " + prefix + (whole ? juce::String (juce::roundToInt (value)) : juce::String (value, 2)) + " st";
}

juce::String WaveScope::hoverText (float pitch, int columnIndex) const
{
    const auto value = fineView() ? formatCents (pitch) : (pitch > 0.004f ? "+" : "") + juce::String (pitch, 2) + " st";
    // The rightmost column has age 0. With 300 columns, zoom 2 and 200 frames per second, column
    // 49 is 250 columns back, or 2.5 s.
    const float age = (float) ((columnCount() - columnIndex - 1) * zoom) / juce::jmax (framesPerSecond(), 1.0f);
    return value + "   -" + juce::String (age, 2) + " s";
}

juce::Rectangle<float> WaveScope::hoverBox (float x) const noexcept
{
    juce::Rectangle<float> box (x + 8.0f, getPlotArea().getY() + 6.0f, 120.0f, 18.0f);
    // Flipped, the box ends 8 left of the mouse: 120 of width plus the gap of 8 makes 128.
    if (box.getRight() > getPlotArea().getRight())
        box.setX (x - 128.0f);
    return box;
}
