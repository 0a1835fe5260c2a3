/*
 * Formats numbers, draws panel titles and seven-segment readouts, and reads parameter values. A
 * readout is made in two steps: its text is laid out into a lit and an unlit path, then both are
 * filled with a glow between them. The cached variant takes the same two steps when its key has
 * changed, and otherwise copies the picture it kept. Both routes share the layout and fill code,
 * so a change to either step shows in both.
 */
#include "displays/DisplayHelpers.h"

#include "displays/DisplayHash.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"

#include <cmath>

juce::String formatSigned (float x, int decimals)
{
    // With 1 decimal, half is 0.05, so -0.04 counts as zero and prints as " 0.0", not "-0.0". The
    // space keeps a zero as many characters long as a signed value.
    const float half = 0.5f * std::pow (10.0f, (float) -decimals);
    const float value = std::abs (x) < half ? 0.0f : x;
    const juce::String sign = value > 0.0f ? "+" : (value < 0.0f ? "-" : " ");
    // The sign is already in front, so the magnitude alone is printed. Zero decimals go through
    // roundToInt, because juce::String takes 0 places to mean no fixed number of them.
    return sign + (decimals > 0 ? juce::String (std::abs ((double) value), decimals)
                                : juce::String (juce::roundToInt (std::abs (value))));
}

void drawPanelTitle (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title, juce::Colour accent)
{
    // The cast picks the byte overload of withAlpha; a plain int would be ambiguous between byte
    // and float.
    g.setColour (accent.withAlpha ((juce::uint8) 230));
    g.fillRect (juce::Rectangle<float> (bounds.getX() + 14.0f, bounds.getY() + 13.0f, 3.0f, 10.0f));

    g.setFont (uiFont (11.5f, juce::Font::bold, 0.25f));
    g.setColour (palette::text.withAlpha ((juce::uint8) 191));
    g.drawText (title, juce::Rectangle<float> (bounds.getX() + 22.0f, bounds.getY() + 9.0f, 220.0f, 18.0f),
                juce::Justification::centredLeft, true);
}

namespace
{
// Segment bits: 0 top, 1 upper right, 2 lower right, 3 bottom, 4 lower left, 5 upper left, 6 middle.
int segmentMask (juce::juce_wchar c)
{
    // Indexed by the digit: 1 is stored as 6, bits 1 and 2, the two segments on the right.
    static constexpr int digits[] = { 63, 6, 91, 79, 102, 109, 125, 7, 127, 111 };
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    // A minus is the middle segment alone. Other characters light nothing here; layOutSevenSegment
    // adds "+" and "x" as shapes of their own.
    return c == '-' ? 64 : 0;
}

// A segment between two corner points: pointed ends m/2 inside the corners, full thickness m
// from m inside them.
void addSegment (juce::Path& path, juce::Point<float> from, juce::Point<float> to, float m)
{
    // The two corners must differ, as their distance is the divisor.
    const auto axis = (to - from) / from.getDistanceFrom (to);
    const juce::Point<float> across (-axis.y, axis.x);
    const auto tip1 = from + axis * (m / 2.0f), tip2 = to - axis * (m / 2.0f);
    const auto inner1 = from + axis * m, inner2 = to - axis * m;
    const auto half = across * (m / 2.0f);

    path.startNewSubPath (tip1);
    path.lineTo (inner1 + half);
    path.lineTo (inner2 + half);
    path.lineTo (tip2);
    path.lineTo (inner2 - half);
    path.lineTo (inner1 - half);
    path.closeSubPath();
}

// The segments of slanted seven-segment text, lit and unlit, and their thickness.
struct SevenSegmentShapes
{
    juce::Path lit, unlit;
    float thickness = 0.0f;
};

SevenSegmentShapes layOutSevenSegment (const juce::String& text, juce::Rectangle<float> area, juce::Justification justification)
{
    const float height = area.getHeight();
    // All sizes follow the height. At 40 a digit is 20.8 wide, a gap 5.6, a dot 8.8 and m 4.4, so
    // "-3.5" takes 3 * 26.4 + 14.4 - 5.6 = 88.
    const float digitWidth = 0.52f * height, gap = 0.14f * height, dotAdvance = 0.22f * height;
    const float m = juce::jmax (0.11f * height, 1.5f);

    float width = 0.0f;
    for (const auto c : text)
        width += (c == '.' ? dotAdvance : digitWidth) + gap;
    // Takes off the gap after the last character; empty text would give a negative width, hence
    // the floor at 0.
    width = juce::jmax (0.0f, width - gap);

    float x = area.getX();
    if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - width;
    else if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - width / 2.0f;

    const float top = area.getY(), bottom = area.getBottom();
    juce::Path lit, unlit;

    for (const auto c : text)
    {
        if (c == '.')
        {
            const float d = 1.2f * m;
            // Centred in its advance, since 0.11 of the height is half of dotAdvance, and standing
            // on the bottom edge.
            lit.addEllipse (x + 0.11f * height - 0.6f * m, bottom - d, d, d);
            x += dotAdvance + gap;
            continue;
        }

        // Centre lines sit m/2 inside the cell, so segments of full thickness m stay within it.
        const float left = x + m / 2.0f, right = x + digitWidth - m / 2.0f;
        const float upper = top + m / 2.0f, middle = top + height / 2.0f, lower = top + height - m / 2.0f;
        // The order must match the bits of segmentMask, which picks lit or unlit for each entry.
        const juce::Point<float> segments[7][2] = {
            { { left, upper }, { right, upper } },   { { right, upper }, { right, middle } },
            { { right, middle }, { right, lower } }, { { left, lower }, { right, lower } },
            { { left, middle }, { left, lower } },   { { left, upper }, { left, middle } },
            { { left, middle }, { right, middle } },
        };

        const int mask = segmentMask (c);
        for (int bit = 0; bit < 7; ++bit)
            addSegment ((mask >> bit) & 1 ? lit : unlit, segments[bit][0], segments[bit][1], m);

        const float centreX = x + digitWidth / 2.0f;
        if (c == '+')
        {
            const float bar = 0.76f * digitWidth;
            lit.addRectangle (centreX - bar / 2.0f, top + height / 2.0f - m / 2.0f, bar, m);
            lit.addRectangle (centreX - m / 2.0f, top + height / 2.0f - bar / 2.0f, m, bar);
        }
        else if (c == 'x')
        {
            const float halfSize = 0.3f * digitWidth, centreY = top + 0.68f * height;
            juce::Path cross;
            cross.startNewSubPath (centreX - halfSize, centreY - halfSize);
            cross.lineTo (centreX + halfSize, centreY + halfSize);
            cross.startNewSubPath (centreX - halfSize, centreY + halfSize);
            cross.lineTo (centreX + halfSize, centreY - halfSize);
            // The cross is two open lines. It is turned into an outline because `lit` is filled,
            // not stroked.
            juce::Path stroked;
            juce::PathStrokeType (0.8f * m).createStrokedPath (stroked, cross);
            lit.addPath (stroked);
        }

        x += digitWidth + gap;
    }

    // Lean right: the bottom stays, the top moves by 0.08 of the height.
    const auto slant = juce::AffineTransform (1.0f, -0.08f, 0.08f * (top + height), 0.0f, 1.0f, 0.0f);
    lit.applyTransform (slant);
    unlit.applyTransform (slant);
    return { lit, unlit, m };
}

// Where the glow around the lit segments reaches.
juce::Rectangle<float> haloOf (const SevenSegmentShapes& shapes)
{
    // With nothing lit the bounds are empty, and this would give a square around the origin; both
    // callers check lit.isEmpty() first.
    return shapes.lit.getBounds().expanded (2.0f * shapes.thickness);
}

void fillSevenSegment (juce::Graphics& g, const SevenSegmentShapes& shapes, juce::Colour colour, float glow)
{
    g.setColour (colour.withAlpha ((juce::uint8) 18));
    g.fillPath (shapes.unlit);

    const auto& lit = shapes.lit;
    if (glow > 0.0f && ! lit.isEmpty())
    {
        const auto halo = haloOf (shapes);
        // withAlpha replaces the colour's own alpha, so a translucent colour dims the lit segments
        // but not the glow. A glow of 1 starts at 0.16 in the centre.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.16f * glow)), halo.getCentre(),
                                                 colour.withAlpha (0.0f), { halo.getRight(), halo.getCentreY() }, true));
        g.fillRect (halo);
    }

    g.setColour (colour);
    g.fillPath (lit);
}
} // namespace

void drawSevenSegment (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
                       juce::Justification justification, float glow)
{
    fillSevenSegment (g, layOutSevenSegment (text, area, justification), colour, glow);
}

void drawCachedSevenSegment (CachedLayer& cache, juce::Graphics& g, const juce::Component& component, const juce::String& text,
                             juce::Rectangle<float> area, juce::Colour colour, juce::Justification justification, float glow)
{
    // The key holds all the layout follows from: a kept picture needs none.
    const auto key = DisplayHash().add ((double) text.hashCode64()).add (area.getX()).add (area.getY()).add (area.getWidth())
                         .add (area.getHeight()).add ((double) colour.getARGB()).add (justification.getFlags()).add (glow).get();
    if (cache.isCurrent (component, key))
    {
        cache.draw (g);
        return;
    }

    const auto shapes = layOutSevenSegment (text, area, justification);
    // The layer must hold all that fillSevenSegment paints, so the halo is joined in, and one more
    // pixel for smooth edges.
    const auto drawn = shapes.lit.isEmpty() ? shapes.unlit.getBounds() : shapes.unlit.getBounds().getUnion (haloOf (shapes));
    cache.refresh (component, drawn.expanded (1.0f).getSmallestIntegerContainer(), key,
                   [&] (juce::Graphics& layer) { fillSevenSegment (layer, shapes, colour, glow); });
    cache.draw (g);
}

float PlainValues::operator() (const char* parameterID) const
{
    // Addresses are compared, not characters, so callers should pass literals or other IDs that
    // stay at one address. The same text at another address just gets a second entry. The list is
    // changed without a lock.
    for (const auto& [id, value] : known)
        if (id == parameterID)
            return value->load();

    const auto* value = parameters.getRawParameterValue (parameterID);
    // An unknown ID is not remembered, so it is looked up again at the next call.
    if (value == nullptr)
        return 0.0f;
    known.emplace_back (parameterID, value);
    return value->load();
}

juce::String formatCents (float semitones)
{
    // A negative number brings its own minus. A drift of 0.3 cents stays under the threshold and
    // reads "0¢", without a plus.
    const juce::String sign = semitones > 0.004f ? "+" : "";
    return sign + juce::String (juce::roundToInt (semitones * 100.0f)) + juce::String (juce::CharPointer_UTF8 ("\xc2\xa2"));
}
