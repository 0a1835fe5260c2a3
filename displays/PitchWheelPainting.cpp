// The pitch wheel's picture: a cached background (track, scale, limit arc, the rotor's body), the
// halo and the rotor's teeth drawn turned, and the live layers on top (target, pointer, needle,
// handles, hub and readouts).

#include "displays/PitchWheel.h"

#include "displays/DisplayHash.h"
#include "displays/DisplayHelpers.h"
#include "displays/EllipseStrokes.h"
#include "displays/RadialFade.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/ReducedMotion.h"

#include <cmath>

namespace
{
constexpr float quarterTurn = 0.75f * juce::MathConstants<float>::pi;

juce::Colour withAlphaOf (juce::Colour colour, float alpha)
{
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

juce::Path arcPath (juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path path;
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return path;
}

// The ring between two radii around `centre` (the area outside `inner`, inside `outer`).
juce::Path ringBetween (juce::Point<float> centre, float inner, float outer)
{
    juce::Path path;
    path.addEllipse (juce::Rectangle<float> (2.0f * outer, 2.0f * outer).withCentre (centre));
    path.addEllipse (juce::Rectangle<float> (2.0f * inner, 2.0f * inner).withCentre (centre));
    path.setUsingNonZeroWinding (false);
    return path;
}

juce::Path lineBetween (juce::Point<float> from, juce::Point<float> to)
{
    juce::Path path;
    path.startNewSubPath (from);
    path.lineTo (to);
    return path;
}
} // namespace

// The gradient spans the visible range in both views.
juce::Colour PitchWheel::viewColour (float semitones) const
{
    return pitchColour (semitones * 24.0f / viewRange);
}

void PitchWheel::paint (juce::Graphics& g)
{
    const auto pitch = pitchColour (std::round (shownPitch / viewRange * 48.0f) / 48.0f * 24.0f);
    const auto pixels = DirectPixels::of (*this, g);
    const auto* direct = pixels ? &*pixels : nullptr;

    // With reduced motion the teeth and the halo stand still: all that lies under the pointer is
    // one kept picture, and a frame draws only the pointer, the needle, the tick and the hub over
    // it. In full motion the rotor turns on nearly every frame, so there is nothing to keep.
    if (reducedMotion())
    {
        const auto halo = withAlphaOf (pitchColour (0.0f), 0.06f);
        const auto teeth = getTeethAngle();
        const auto stillKey = DisplayHash()
                                  .addKey (backgroundKey()).add (std::round (teeth * 2000.0f)).add ((double) halo.getARGB())
                                  .add ((int) hoverPart).add ((int) dragPart).add (plainValue (wheel))
                                  .get();
        stillLayer.refresh (*this, getLocalBounds(), stillKey,
                            [this, halo, teeth] (juce::Graphics& layer) { paintUnderPointer (layer, nullptr, halo, teeth); });
        stillLayer.draw (g);
    }
    else
    {
        if (stillLayer.getImage().isValid())
        {
            stillLayer = CachedLayer(); // its memory goes with the mode
            stillLayer.setOpaque (true);
        }
        paintUnderPointer (g, direct, withAlphaOf (pitch, 0.06f + 0.1f * stepFlash), rotorAngle);
    }

    const auto marks = liveMarks();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 89));
    g.drawLine (marks.targetTick, 2.0f);
    strokeGlowPath (g, lineBetween (marks.pointer.getStart(), marks.pointer.getEnd()), pitch, 4.0f, 1.0f + stepFlash);
    strokeGlowPath (g, lineBetween (marks.needle.getStart(), marks.needle.getEnd()), pitch, 2.0f, 1.3f);
    drawGlowDot (g, marks.needleDot, 4.0f, pitch, 1.0f);

    drawKeptHandle (g, lowHandleLayer, plainValue (lowLimit), WheelPart::LowHandle, lowLabelText);
    drawKeptHandle (g, highHandleLayer, plainValue (highLimit), WheelPart::HighHandle, highLabelText);
    paintCentre (g, direct, pitch, getHubRadius());
}

PitchWheel::LiveMarks PitchWheel::liveMarks() const
{
    const float r = 0.74f * ringRadius, targetAngle = angleOf (shownTarget), pitchAngle = angleOf (shownPitch);
    return { { pointAt (ringRadius - 6.0f, targetAngle), pointAt (ringRadius + 6.0f, targetAngle) },
             { pointAt (0.8f * r, rotorAngle), pointAt (0.97f * r, rotorAngle) },
             { pointAt (0.38f * r, pitchAngle), pointAt (ringRadius + 4.0f, pitchAngle) },
             pointAt (ringRadius, pitchAngle) };
}

juce::uint64 PitchWheel::backgroundKey() const
{
    return DisplayHash()
        .add (plainValue (lowLimit)).add (plainValue (highLimit)).add (ringRadius)
        .add (centre.x).add (centre.y).add (viewRange).add (std::round (processor.intensityScale.load() * 200.0f))
        .get();
}

void PitchWheel::paintUnderPointer (juce::Graphics& g, const DirectPixels* pixels, juce::Colour halo, float teethAngle)
{
    const float r = 0.74f * ringRadius;

    // The rotor's body looks the same at every angle: it is part of the background, except around
    // its rim (3 units inside, where it is opaque, to 2 beyond, where it is gone). There the
    // background shows without it, so that the halo and the teeth lie under the rim's edge; the
    // rotor draws its rim over them.
    backgroundLayer.refresh (*this, getLocalBounds(), backgroundKey(), [this, r] (juce::Graphics& layer)
    {
        paintBackground (layer);
        RotorShapes::paintBodyInsideRim (layer, r, centre);
    });
    backgroundLayer.draw (g);

    // Halo, brighter for a moment when a new step starts; the rotor covers it inside its rim.
    const float haloRadius = 1.15f * r;
    if (pixels != nullptr)
    {
        radialfade::fill (*pixels, { centre, haloRadius, haloRadius, r - 2.0f, haloRadius }, halo);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (halo, centre, halo.withAlpha (0.0f), centre.translated (haloRadius, 0.0f), true));
        g.fillPath (ringBetween (centre, r - 2.0f, haloRadius));
    }

    // The rotor's teeth and grips, turned: they lie between the hub and r + 7.5, so no clip.
    rotorShapes.draw (g, pixels, *this, r, centre, teethAngle);

    if (hoverPart == WheelPart::Rotor || dragPart == WheelPart::Rotor)
    {
        juce::Path ring;
        ring.addEllipse (juce::Rectangle<float> (2.0f * (r + 2.0f), 2.0f * (r + 2.0f)).withCentre (centre));
        strokeGlowPath (g, ring, palette::accent.withAlpha ((juce::uint8) 153), 1.0f, 0.7f);
    }

    // The hand-played value: a diamond on the inner ring and an arc from zero to it. It lies
    // outside the rotor's pointer and inside the target's tick.
    const float wheelValue = plainValue (wheel);
    if (std::abs (wheelValue) > 0.01f)
    {
        const float a = angleOf (wheelValue), markerRadius = ringRadius - 14.0f;
        juce::Path diamond;
        diamond.startNewSubPath (pointAt (markerRadius + 5.0f, a));
        diamond.lineTo (pointAt (markerRadius, a) + juce::Point<float> (std::cos (a), std::sin (a)) * 5.0f);
        diamond.lineTo (pointAt (markerRadius - 5.0f, a));
        diamond.lineTo (pointAt (markerRadius, a) - juce::Point<float> (std::cos (a), std::sin (a)) * 5.0f);
        diamond.closeSubPath();
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 230));
        g.fillPath (diamond);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 89));
        g.strokePath (arcPath (centre, markerRadius, 0.0f, a),
                      juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

// What moves with the playing when the rest stands still: the tick, the pointer, the needle with
// its dot (their glows reach 5.5 and 12.8 units beyond) and the hub with its readout.
juce::RectangleList<int> PitchWheel::movingArea() const
{
    const auto around = [] (juce::Line<float> line, float margin)
    {
        return juce::Rectangle<float> (line.getStart(), line.getEnd()).expanded (margin).getSmallestIntegerContainer();
    };
    const auto marks = liveMarks();

    juce::RectangleList<int> area;
    area.add (around (marks.targetTick, 2.0f));
    area.add (around (marks.pointer, 7.0f));
    area.add (around (marks.needle, 6.0f));
    area.add (around ({ marks.needleDot, marks.needleDot }, 14.0f));
    area.add (around ({ centre, centre }, getHubRadius() + 2.0f));
    return area;
}

void PitchWheel::paintCentre (juce::Graphics& g, const DirectPixels* pixels, juce::Colour pitch, float hub)
{
    const bool fineView = viewRange < 1.5f;
    const float wheelValue = plainValue (wheel);
    const float intensity = processor.intensityScale.load();

    // The hub's face and its number are kept; its ring takes the pitch's colour on every frame.
    const auto hubArea = juce::Rectangle<float> (2.0f * hub, 2.0f * hub).withCentre (centre);
    hubLayer.refresh (*this, hubArea.getSmallestIntegerContainer(), DisplayHash().add (centre.x).add (centre.y).add (hub).get(),
                      [this, hubArea, hub] (juce::Graphics& layer)
                      {
                          layer.setGradientFill (juce::ColourGradient (palette::panelTop, centre.x, centre.y - hub, palette::background,
                                                                       centre.x, centre.y + hub, false));
                          layer.fillEllipse (hubArea);
                      });
    hubLayer.draw (g);
    const auto ring = withAlphaOf (pitch, 0.5f + 0.5f * stepFlash);
    if (pixels != nullptr)
    {
        const ellipsestrokes::Ellipse rim { centre, hub, hub };
        ellipsestrokes::stroke (*pixels, { &rim, 1 }, ellipsestrokes::Part::whole, 1.5f, ring);
    }
    else
    {
        g.setColour (ring);
        g.drawEllipse (hubArea, 1.5f);
    }

    const float shownNumber = fineView ? std::round (shownPitch * 100.0f) : shownPitch;
    const auto number = fineView ? formatSigned (shownNumber, 0) : formatSigned (shownNumber, 1);
    const float readNumber = number.trim().getFloatValue();
    drawCachedSevenSegment (hubDigits, g, *this, number,
                            { centre.x - 0.9f * hub, centre.y - 0.08f * hub - 0.31f * hub, 1.8f * hub, 0.62f * hub },
                            viewColour (fineView ? readNumber / 100.0f : readNumber), juce::Justification::centred, 1.0f);

    // The unit sits low in the hub, where the circle narrows: it fits the chord at its letters'
    // lower edge, inside the ring, closing up its letter spacing before it shrinks.
    const juce::String unit = fineView ? "CENTS" : "SEMITONES";
    const float unitY = 0.52f * hub, lowerEdge = unitY + 4.0f;
    const float chord = juce::jmax (0.0f, 2.0f * std::sqrt (juce::jmax (0.0f, hub * hub - lowerEdge * lowerEdge)) - 8.0f);
    if (const auto fitKey = DisplayHash().add (chord).add (fineView ? 1 : 0).get(); fitKey != unitFit.key)
    {
        // Measured again only when the hub or the view changes.
        auto font = uiFont (9.5f, juce::Font::bold, 0.3f);
        if (textWidth (font, unit) > chord)
            font.setExtraKerningFactor (0.1f);
        unitFit = { fitKey, fitFontToWidth (font, unit, chord).getHeight(), font.getExtraKerningFactor() };
    }
    drawCachedText (unitText, g, *this, unit, { centre.x - 0.5f * chord, centre.y + unitY - 6.0f, chord, 12.0f },
                    uiFont (unitFit.height, juce::Font::bold, unitFit.kerning), palette::textDim, juce::Justification::centred);

    auto readout = "WHEEL " + (fineView ? formatPitchValue (wheelValue) : formatSigned (wheelValue, 2));
    if (intensity < 0.999f)
        readout << "   INT " << juce::roundToInt (intensity * 100.0f) << "%";
    drawCachedText (readoutText, g, *this, readout, { 14.0f, (float) getHeight() - 32.0f, 170.0f, 20.0f }, monoFont (12.0f),
                    std::abs (wheelValue) > 0.01f ? palette::text : palette::textDim, juce::Justification::centredLeft);
}

juce::Path PitchWheel::handleWedge (float value) const
{
    const float a = angleOf (value);
    juce::Path wedge;
    wedge.startNewSubPath (pointAt (ringRadius - 7.0f, a));
    wedge.lineTo (pointAt (ringRadius + 13.0f, a - 0.075f));
    wedge.lineTo (pointAt (ringRadius + 13.0f, a + 0.075f));
    wedge.closeSubPath();
    return wedge;
}

juce::Rectangle<float> PitchWheel::handleBox (float value) const
{
    return juce::Rectangle<float> (52.0f, 18.0f)
        .withCentre (pointAt (ringRadius + 36.0f, angleOf (value)))
        .constrainedWithin (getLocalBounds().toFloat().reduced (4.0f, 30.0f));
}

void PitchWheel::drawKeptHandle (juce::Graphics& g, CachedLayer& layer, float value, WheelPart part, CachedLayer& labelCache)
{
    // A handle moves only with its limit, yet lies over the needle, which moves on every frame:
    // it is kept as a picture of its wedge, glow and box, drawn in its place.
    const bool active = hoverPart == part || dragPart == part;
    const auto glow = juce::Rectangle<float> (44.8f, 44.8f).withCentre (handlePosition (value)); // drawGlowDot's reach
    const auto area = handleWedge (value).getBounds().getUnion (handleBox (value)).getUnion (glow).expanded (1.0f);
    const auto key = DisplayHash()
                         .add (value).add (active ? 1.0 : 0.0).add ((double) handleLabel (part).hashCode64()).add (viewRange)
                         .add (ringRadius).add (centre.x).add (centre.y).add (getWidth()).add (getHeight())
                         .get();
    layer.refresh (*this, area.getSmallestIntegerContainer(), key,
                   [this, value, part, &labelCache] (juce::Graphics& picture) { paintHandle (picture, value, part, labelCache); });
    layer.draw (g);
}

void PitchWheel::paintHandle (juce::Graphics& g, float value, WheelPart part, CachedLayer& labelCache)
{
    const bool active = hoverPart == part || dragPart == part;
    const auto colour = viewColour (value);
    const auto wedge = handleWedge (value);

    if (active)
        drawGlowDot (g, handlePosition (value), 7.0f, colour, 0.6f);

    g.setColour (colour.brighter (active ? 0.5f : 0.1f));
    g.fillPath (wedge);
    g.setColour (withAlphaOf (juce::Colours::white, active ? 0.9f : 0.5f));
    g.strokePath (wedge, juce::PathStrokeType (1.0f));

    const auto box = handleBox (value);
    g.setColour (palette::background.withAlpha ((juce::uint8) 217));
    g.fillRoundedRectangle (box, 9.0f);
    g.setColour (colour.withAlpha ((juce::uint8) (active ? 255 : 153)));
    g.drawRoundedRectangle (box, 9.0f, 1.0f);
    const auto label = handleLabel (part) + " " + formatPitchValue (value);
    drawCachedText (labelCache, g, *this, label, box, fitFontToWidth (uiFont (11.0f, juce::Font::bold, 0.05f), label, box.getWidth() - 6.0f),
                    palette::text, juce::Justification::centred);
}

//==============================================================================
void PitchWheel::paintBackground (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.fillAll (palette::background);
    drawPanel (g, { 1.0f, 1.0f, juce::jmax (0.0f, bounds.getWidth() - 2.0f), juce::jmax (0.0f, bounds.getHeight() - 2.0f) },
               14.0f, palette::accent);
    drawPanelTitle (g, bounds, "VARIABLE WHEEL", palette::accent);

    const auto track = arcPath (centre, ringRadius, -quarterTurn, quarterTurn);
    for (const auto& [colour, width] : { std::pair { palette::background, 12.0f }, std::pair { palette::rimLow, 9.0f } })
    {
        g.setColour (colour);
        g.strokePath (track, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const float low = plainValue (lowLimit), high = plainValue (highLimit);
    const float smaller = juce::jmin (low, high), larger = juce::jmax (low, high);
    const float unit = viewRange / 24.0f; // 49 ticks always span the visible range

    for (int n = -24; n <= 24; ++n)
    {
        const float v = (float) n * unit, a = angleOf (v);
        const bool octave = n % 12 == 0;
        const float length = octave ? 13.0f : (n % 6 == 0 ? 8.0f : 4.0f);
        const bool inside = v >= smaller - 0.0001f && v <= larger + 0.0001f;
        g.setColour (inside ? withAlphaOf (viewColour (v), octave ? 0.95f : 0.6f)
                            : withAlphaOf (palette::textFaint, octave ? 0.9f : 0.6f));
        g.drawLine ({ pointAt (ringRadius + 9.0f, a), pointAt (ringRadius + 9.0f + length, a) }, octave ? 2.0f : 1.0f);
    }

    g.setFont (uiFont (12.0f, juce::Font::bold));
    for (const int n : { -24, -12, 0, 12, 24 })
    {
        const float v = (float) n * unit;
        if (std::abs (v - low) < 0.15f * viewRange || std::abs (v - high) < 0.15f * viewRange)
            continue; // the handle's own box shows that value
        g.setColour (n == 0 ? palette::text : palette::textDim);
        g.drawText (n == 0 ? juce::String ("0") : formatPitchValue (v),
                    juce::Rectangle<float> (44.0f, 16.0f).withCentre (pointAt (ringRadius + 33.0f, angleOf (v))),
                    juce::Justification::centred, true);
    }

    const float intensity = processor.intensityScale.load();
    if (intensity > 0.999f)
    {
        paintLimitArc (g, smaller, larger, 1.0f);
    }
    else
    {
        paintLimitArc (g, smaller, larger, 0.28f);
        if (intensity * (larger - smaller) > 0.0001f)
        {
            paintLimitArc (g, intensity * smaller, intensity * larger, 1.0f);
        }
        else
        {
            g.setColour (palette::text);
            g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (pointAt (ringRadius, 0.0f)));
        }
    }

    const float r = 0.74f * ringRadius;
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 191), centre.x, centre.y + 0.15f * r,
                                             juce::Colours::transparentBlack, centre.x, centre.y + 1.35f * r, true));
    g.fillEllipse (juce::Rectangle<float> (2.7f * r, 2.7f * r).withCentre (centre.translated (0.0f, 0.12f * r)));
}

void PitchWheel::paintLimitArc (juce::Graphics& g, float from, float to, float strength) const
{
    // Short segments, each in the colour of its middle, overlapping slightly to hide the seams.
    const int segments = juce::jmax (1, (int) std::ceil ((to - from) / viewRange * 24.0f));
    for (int i = 0; i < segments; ++i)
    {
        const float u = from + (float) i * (to - from) / (float) segments;
        const float w = from + (float) (i + 1) * (to - from) / (float) segments;
        const auto path = arcPath (centre, ringRadius, angleOf (u), angleOf (w) + 0.004f);
        const auto colour = viewColour ((u + w) / 2.0f);
        for (const auto& [width, alpha] : { std::pair { 20.0f, 0.12f }, std::pair { 11.0f, 0.25f }, std::pair { 5.0f, 1.0f } })
        {
            g.setColour (withAlphaOf (colour, alpha * strength));
            g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved));
        }
    }
}
