#include "displays/RotorShapes.h"

#include "editor/Palette.h"

#include <cmath>

namespace
{
// A point at `radius` and `angle` (zero up, clockwise) around the origin.
juce::Point<float> polar (float radius, float angle)
{
    return { std::sin (angle) * radius, -std::cos (angle) * radius };
}

juce::Path outlineOf (const juce::Path& path, float width)
{
    juce::Path outline;
    // Flattened finely enough for the largest window scale.
    juce::PathStrokeType (width).createStrokedPath (outline, path, {}, 4.0f);
    return outline;
}

juce::Rectangle<float> circle (float radius)
{
    return { -radius, -radius, 2.0f * radius, 2.0f * radius };
}
} // namespace

void RotorShapes::build (float r)
{
    builtRadius = r;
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

    evenRings.clear();
    oddRings.clear();
    for (int k = 0; k < 6; ++k)
    {
        juce::Path ring;
        ring.addEllipse (circle ((0.42f + 0.09f * (float) k) * r));
        (k % 2 == 0 ? evenRings : oddRings).addPath (outlineOf (ring, 1.0f));
    }

    grips.clear();
    for (int k = 0; k < 5; ++k)
    {
        const float phi = (float) k * twoPi / 5.0f + juce::MathConstants<float>::pi / 5.0f;
        grips.addCentredArc (0.0f, 0.0f, 0.7f * r, 0.7f * r, 0.0f, phi - 0.36f, phi + 0.36f, true);
        grips.addCentredArc (0.0f, 0.0f, 0.46f * r, 0.46f * r, 0.0f, phi + 0.3f, phi - 0.3f, false);
        grips.closeSubPath();
    }
    gripsOutline = outlineOf (grips, 1.0f);

    juce::Path rim;
    rim.addEllipse (circle (r).reduced (0.5f));
    rimOutline = outlineOf (rim, 1.2f);
}

void RotorShapes::draw (juce::Graphics& g, float r, juce::Point<float> centre, float angle)
{
    if (! juce::exactlyEqual (r, builtRadius))
        build (r);

    const auto turned = juce::AffineTransform::rotation (angle).translated (centre);
    const auto placed = juce::AffineTransform::translation (centre); // for what looks the same at any angle

    g.setColour (palette::rimLow);
    g.fillPath (teeth, turned);
    g.setColour (palette::rim.brighter (0.15f).withAlpha ((juce::uint8) 178));
    g.fillPath (teethOutline, turned);

    // The body's light turns with it.
    const auto lit = centre + polar (std::hypot (0.6f, 0.7f) * r, std::atan2 (-0.6f, 0.7f) + angle);
    const auto shaded = centre + polar (std::hypot (0.5f, 0.9f) * r, std::atan2 (0.5f, -0.9f) + angle);
    g.setGradientFill (juce::ColourGradient (palette::rim.brighter (0.1f), lit, palette::panel, shaded, true));
    g.fillEllipse (circle (r) + centre);

    g.setColour (juce::Colours::white.withAlpha (0.025f));
    g.fillPath (evenRings, placed);
    g.setColour (juce::Colours::white.withAlpha (0.035f));
    g.fillPath (oddRings, placed);

    g.setColour (palette::background);
    g.fillPath (grips, turned);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 20));
    g.fillPath (gripsOutline, turned);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 36));
    g.fillPath (rimOutline, placed);
}
