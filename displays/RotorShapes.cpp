#include "displays/RotorShapes.h"

#include "displays/DisplayHash.h"
#include "displays/SectorFills.h"
#include "editor/Palette.h"

#include <cmath>

namespace
{
// A point at `radius` and `angle` (zero up, clockwise) around the origin.
juce::Point<float> polar (float radius, float angle)
{
    // Screen y grows downward, so the negated cosine puts angle 0 at the top: radius 10 at a
    // quarter turn gives (10, 0).
    return { std::sin (angle) * radius, -std::cos (angle) * radius };
}

juce::Path outlineOf (const juce::Path& path, float width)
{
    // Flattened finely enough for the largest window scale.
    juce::Path outline;
    juce::PathStrokeType (width).createStrokedPath (outline, path, {}, 4.0f);
    return outline;
}

juce::Rectangle<float> circle (float radius, juce::Point<float> centre)
{
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
}

// The ring drawn over the teeth: from where the body is opaque to where it is gone.
constexpr float rimInset = 3.0f, rimOutset = 2.0f;

// The five grips: sectors of the ring between 0.46 r and 0.7 r, their outer arcs a little wider.
constexpr int gripCount = 5;
constexpr float gripInner = 0.46f, gripOuter = 0.7f, gripInnerHalfAngle = 0.3f, gripOuterHalfAngle = 0.36f, gripOutlineWidth = 1.0f;

float gripAngle (int k)
{
    return (float) k * juce::MathConstants<float>::twoPi / (float) gripCount + juce::MathConstants<float>::pi / (float) gripCount;
}
} // namespace

void RotorShapes::build (float r)
{
    builtRadius = r;
    turnedTeeth = {}; // their memory goes with the size
    const float twoPi = juce::MathConstants<float>::twoPi;

    teeth.clear();
    for (int k = 0; k < 40; ++k)
    {
        const float theta = (float) k * twoPi / 40.0f;
        teeth.startNewSubPath (polar (r - 1.0f, theta - 0.0571769848f));
        teeth.lineTo (polar (r + 7.0f, theta - 0.0439822972f));
        teeth.lineTo (polar (r + 7.0f, theta + 0.0439822972f));
        teeth.lineTo (polar (r - 1.0f, theta + 0.0571769848f));
        teeth.closeSubPath();
    }
    teethOutline = outlineOf (teeth, 0.8f);

    grips.clear();
    for (int k = 0; k < gripCount; ++k)
    {
        const float phi = gripAngle (k);
        grips.addCentredArc (0.0f, 0.0f, gripOuter * r, gripOuter * r, 0.0f, phi - gripOuterHalfAngle, phi + gripOuterHalfAngle, true);
        grips.addCentredArc (0.0f, 0.0f, gripInner * r, gripInner * r, 0.0f, phi + gripInnerHalfAngle, phi - gripInnerHalfAngle, false);
        grips.closeSubPath();
    }
    gripsOutline = outlineOf (grips, gripOutlineWidth);
}

juce::Path RotorShapes::rimRing (float r, juce::Point<float> centre)
{
    juce::Path ring;
    ring.addEllipse (circle (r + rimOutset, centre));
    ring.addEllipse (circle (r - rimInset, centre));
    ring.setUsingNonZeroWinding (false);
    return ring;
}

void RotorShapes::paintBodyInsideRim (juce::Graphics& g, float r, juce::Point<float> centre)
{
    const juce::Graphics::ScopedSaveState state (g);
    juce::Path inside;
    inside.addEllipse (circle (r - rimInset, centre));
    g.reduceClipRegion (inside);
    paintBody (g, r, centre);
}

void RotorShapes::paintBody (juce::Graphics& g, float r, juce::Point<float> c)
{
    g.setGradientFill (juce::ColourGradient (palette::rim.brighter (0.1f), c.translated (-0.6f * r, -0.7f * r), palette::panel,
                                             c.translated (0.5f * r, 0.9f * r), true));
    g.fillEllipse (circle (r, c));

    for (int k = 0; k < 6; ++k)
    {
        g.setColour (juce::Colours::white.withAlpha (k % 2 == 0 ? 0.025f : 0.035f));
        g.drawEllipse (circle ((0.42f + 0.09f * (float) k) * r, c), 1.0f);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 36));
    g.drawEllipse (circle (r, c).reduced (0.5f), 1.2f);
}

void RotorShapes::draw (juce::Graphics& g, const DirectPixels* pixels, const juce::Component& owner, float r, juce::Point<float> centre,
                        float angle)
{
    if (! juce::exactlyEqual (r, builtRadius))
        build (r);

    // The 40 teeth repeat every 9 degrees, so pictures at 36 angles within that period stand for
    // every angle to within an eighth of a degree: their tips within 0.25 px at 1120 x 700. Each
    // picture is drawn the first time its angle comes up and kept until the size changes.
    const float period = juce::MathConstants<float>::twoPi / 40.0f, step = period / (float) turnedPictures;
    const float phase = angle - period * std::floor (angle / period);
    const int index = juce::jlimit (0, turnedPictures - 1, juce::roundToInt (phase / step) % turnedPictures);
    auto& picture = turnedTeeth[(size_t) index];
    picture.refresh (owner, circle (r + 9.0f, centre).getSmallestIntegerContainer(),
                     DisplayHash().add (r).add (centre.x).add (centre.y).get(), [this, &owner, r, centre, index, step] (juce::Graphics& layer)
    {
        drawTeethAndRim (layer, owner, r, centre, (float) index * step);
    });
    picture.draw (g);

    const auto gripOutline = juce::Colours::white.withAlpha ((juce::uint8) 20);
    if (pixels != nullptr)
    {
        std::array<sectorfills::Sector, gripCount> sectors;
        for (int k = 0; k < gripCount; ++k)
            sectors[(size_t) k] = { centre, gripInner * r, gripOuter * r, gripAngle (k) + angle, gripInnerHalfAngle, gripOuterHalfAngle };
        sectorfills::fill (*pixels, sectors, palette::background, gripOutlineWidth, gripOutline);
        return;
    }

    const auto turned = juce::AffineTransform::rotation (angle).translated (centre);
    g.setColour (palette::background);
    g.fillPath (grips, turned);
    g.setColour (gripOutline);
    g.fillPath (gripsOutline, turned);
}

void RotorShapes::drawTeethAndRim (juce::Graphics& g, const juce::Component& owner, float r, juce::Point<float> centre, float angle)
{
    if (! juce::exactlyEqual (r, builtRadius))
        build (r);

    const auto turned = juce::AffineTransform::rotation (angle).translated (centre);
    g.setColour (palette::rimLow);
    g.fillPath (teeth, turned);
    g.setColour (palette::rim.brighter (0.15f).withAlpha ((juce::uint8) 178));
    g.fillPath (teethOutline, turned);
    drawRim (g, owner, r, centre);
}

void RotorShapes::drawRim (juce::Graphics& g, const juce::Component& owner, float r, juce::Point<float> centre)
{
    // The rim's edge lies over the teeth; inside it the body is opaque and already there, so only
    // a ring of the body's picture is drawn. The grips are drawn over the body's rings.
    CachedLayer body;
    body.refresh (owner, circle (r + 1.0f, centre).getSmallestIntegerContainer(), 0,
                  [r, centre] (juce::Graphics& layer) { paintBody (layer, r, centre); });
    body.drawWithin (g, rimRing (r, centre));
}
