// The time glass's body: profile, frame, rings, meridians, sand, stream and flip.

#include "displays/GlassBody.h"

#include "displays/DisplayHash.h"
#include "displays/EllipseStrokes.h"
#include "displays/HourglassDisplay.h"
#include "displays/PolylineStrokes.h"
#include "displays/RadialFade.h"
#include "editor/Drawing.h"
#include "editor/Palette.h"
#include "editor/ReducedMotion.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr int neckPoint = GlassBody::profilePoints / 2;
constexpr int ringsPerBulb = 7;
constexpr int meridianCount = 10;
enum MeridianKind { backMeridian, sideMeridian, frontMeridian };

// Stands in for absent levels. It is static because the constructor keeps a reference to it.
const BandLevels& silence()
{
    static const BandLevels zeros {};
    return zeros;
}

// Callers add flashes and levels to a base alpha, so the sum is clamped.
juce::Colour alphaOf (juce::Colour colour, float alpha)
{
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

juce::Colour withAlphaByte (juce::Colour colour, int alpha)
{
    return colour.withAlpha ((juce::uint8) alpha);
}

// Extends `path` to `p`, or starts it there (a path holding only a start point counts as empty).
void addPoint (juce::Path& path, juce::Point<float> p, bool first)
{
    if (first)
        path.startNewSubPath (p);
    else
        path.lineTo (p);
}
} // namespace

// Works out everything the drawing methods share: tilt, sand amount, profile radii and average
// levels. The drawing methods only read them, so one object shows one moment.
GlassBody::GlassBody (const Frame& f) : frame (f)
{
    const auto& input = frame.inputBands != nullptr ? *frame.inputBands : silence();
    const auto& output = frame.outputBands != nullptr ? *frame.outputBands : silence();

    // The height of each level ring as a share of its width, swaying between 0.18 and 0.24. A
    // clock of 0 gives a steady 0.21.
    tiltRatio = 0.21f + 0.03f * std::sin (0.7f * frame.clock);
    // During a flip all the sand counts as run down. The half turn then carries it to the top,
    // where a new cycle starts.
    amount = flipping() ? 1.0f : frame.cycleFraction;

    // The bare hourglass profile, widened near the rims by low bands and near the neck by high ones.
    for (int k = 0; k < profilePoints; ++k)
    {
        const float y = profileHeight (k), d = juce::jmin (std::abs (y), 1.0f);
        // The two pieces meet at 1 where d is 0.62, the widest point. The shape falls to 0 at the
        // neck and to 0.8 at the rim.
        const float shape = d <= 0.62f ? std::pow (std::sin (d / 0.62f * pi * 0.5f), 1.25f)
                                       : 1.0f - 0.2f * juce::square ((d - 0.62f) / 0.38f);
        const float level = bandLevel (y < 0.0f ? input : output, d);
        // The ramp is 0 up to d = 0.06 and full from 0.31, so the levels leave the neck alone.
        // Silence gives 0.86, a level of 1 gives 1.16.
        const float bulge = 0.86f + 0.3f * level * juce::jlimit (0.0f, 1.0f, 4.0f * (d - 0.06f));
        // The added 0.075 keeps the neck open where the shape is 0.
        radii[(size_t) k] = (0.925f * shape + 0.075f) * frame.maxRadius * bulge;
    }

    for (int m = 1; m <= ringsPerBulb; ++m)
    {
        // Sampled at the same heights as the rings, whose front halves brighten with this average.
        topAverage += bandLevel (input, (float) m / 8.0f) / (float) ringsPerBulb;
        bottomAverage += bandLevel (output, (float) m / 8.0f) / (float) ringsPerBulb;
    }
}

float GlassBody::bandLevel (const BandLevels& bands, float d) noexcept
{
    // Runs backwards: the rim (d = 1) reads band 0, and 0.08 or nearer to the neck reads band 41.
    // At d = 0.54 q is 20.5, halfway between bands 20 and 21.
    const float q = juce::jlimit (0.0f, 41.0f, 41.0f - (d - 0.08f) * 41.0f / 0.92f);
    const int i = (int) q;
    return bands[(size_t) i] + (bands[(size_t) juce::jmin (i + 1, 41)] - bands[(size_t) i]) * (q - (float) i);
}

float GlassBody::flipEasing (float p) noexcept
{
    // Slow at both ends: a quarter of the way gives 0.0625, half gives 0.5, and both formulas meet
    // there.
    return p < 0.5f ? 4.0f * p * p * p : 1.0f - std::pow (2.0f - 2.0f * p, 3.0f) * 0.5f;
}

float GlassBody::radiusAt (float y) const noexcept
{
    const float u = juce::jlimit (0.0f, (float) (profilePoints - 1), (y + 1.0f) * 0.5f * (float) (profilePoints - 1));
    // Held one below the last point so that i + 1 exists; y = 1 then reads the last radius with a
    // full fraction.
    const int i = juce::jmin ((int) u, profilePoints - 2);
    return radii[(size_t) i] + (radii[(size_t) i + 1] - radii[(size_t) i]) * (u - (float) i);
}

GlassBody::SandSpan GlassBody::topSand() const noexcept
{
    // The surface sinks towards the neck as the sand runs out: -0.85 when full, -0.425 at half.
    // The last 1.5 % is not shown.
    return { 1.0f - amount > 0.015f, -0.85f * (1.0f - amount), -0.02f };
}

GlassBody::SandSpan GlassBody::bottomSand() const noexcept
{
    // The surface rises from 1 to 0.15 as `amount` goes from 0 to 1: at half it is at 0.575.
    return { amount > 0.015f, 1.0f - 0.85f * amount, 0.97f };
}

std::vector<juce::Point<float>> GlassBody::glints (const SandSpan& sand) const
{
    // The same seed every frame: each glint keeps its place in the sand and only twinkles.
    juce::Random random (1234);
    std::vector<juce::Point<float>> shown;
    for (int n = 0; n < glintCount; ++n)
    {
        // Three numbers are drawn for each glint before it is known whether it shows. Skipping any
        // would move all the glints after it.
        const float r1 = random.nextFloat(), r2 = random.nextFloat(), r3 = random.nextFloat();
        // Between 10 % and 95 % of the way down, and within 0.78 of the radius, so glints stay
        // inside the sand's 0.9.
        const float y = sand.surface + (0.85f * r1 + 0.1f) * (sand.floor - sand.surface);
        const float x = frame.centre.x + radiusAt (y) * (2.0f * r2 - 1.0f) * 0.78f;
        if (std::sin ((4.0f * r3 + 2.0f) * frame.clock + (float) n) > 0.35f)
            shown.push_back ({ x, screenY (y) });
    }
    return shown;
}

// Encloses what drawSandAndStream paints, by repeating its measures. A change to the sand, heap,
// stream or grains has to be made here as well.
juce::Rectangle<float> GlassBody::sandBounds() const
{
    juce::Rectangle<float> area;
    const auto add = [&area] (juce::Rectangle<float> part) { area = area.getUnion (part); };
    for (const bool bottomBulb : { false, true })
    {
        const auto sand = bottomBulb ? bottomSand() : topSand();
        if (! sand.shown)
            continue;
        float widest = 0.0f;
        // The same 17 heights as the outline in drawSand, so no corner of it lies further out.
        for (int i = 0; i <= 16; ++i)
            widest = juce::jmax (widest, 0.9f * radiusAt (sand.surface + (float) i * (sand.floor - sand.surface) / 16.0f));
        const float o = 0.9f * radiusAt (sand.surface), floorRadius = 0.9f * radiusAt (sand.floor);
        // This is the height of the curve's control point; the heap itself rises half as far.
        const float heap = bottomBulb ? 2.0f * juce::jmin (0.5f * o, 0.12f * frame.halfHeight) : 0.0f;
        const float top = screenY (sand.surface) - o * tiltRatio - heap, bottom = screenY (sand.floor) + floorRadius * tiltRatio;
        add ({ frame.centre.x - widest, top, 2.0f * widest, bottom - top });
    }
    if (! flipping() && 1.0f - amount > 0.015f)
        add ({ frame.centre.x - 0.8f, frame.centre.y - 2.0f, 1.6f, (1.0f - 0.85f * juce::jmax (amount, 0.02f)) * frame.halfHeight + 2.0f });
    if (frame.grains != nullptr)
        for (const auto& grain : *frame.grains)
            add ({ frame.centre.x + grain.x * frame.maxRadius - 0.9f, screenY (grain.y) - 0.9f, 1.8f, 1.8f });
    return area.expanded (2.0f); // edges drawn smooth
}

//==============================================================================
void GlassBody::draw (juce::Graphics& g) const
{
    // Drawn before the rotation is set, so the glow stays on the floor while the glass turns.
    drawFloorGlow (g);

    juce::Graphics::ScopedSaveState state (g);
    if (flipping())
        g.addTransform (juce::AffineTransform::rotation (pi * flipEasing (frame.flipProgress), frame.centre.x, frame.centre.y));

    // Painted from back to front. These steps repeat those of drawBehindSand, so the two lists
    // have to stay alike.
    drawPosts (g, false);
    drawCap (g, frame.halfHeight + 7.0f);
    drawBackFill (g);
    drawRings (g, false);
    drawMeridians (g, backMeridian);
    drawSandAndStream (g);
    drawInFrontOfSand (g);
}

void GlassBody::drawBehindSand (juce::Graphics& g) const
{
    // The layers carry no rotation, so a flipping glass has to go through draw().
    jassert (! flipping());
    drawFloorGlow (g);
    drawPosts (g, false);
    drawCap (g, frame.halfHeight + 7.0f);
    drawBackFill (g);
    drawRings (g, false);
    drawMeridians (g, backMeridian);
}

void GlassBody::drawSandAndStream (juce::Graphics& g) const
{
    if (const auto top = topSand(); top.shown)
        drawSand (g, top, false);
    if (const auto bottom = bottomSand(); bottom.shown)
        drawSand (g, bottom, true);
    if (! flipping() && 1.0f - amount > 0.015f)
        drawStream (g);
}

void GlassBody::drawInFrontOfSand (juce::Graphics& g) const
{
    drawRings (g, true);
    drawMeridians (g, sideMeridian);
    drawMeridians (g, frontMeridian);
    drawOutline (g);
    drawHighlight (g);
    // The upper cap and the front posts come last because they stand nearest the viewer.
    drawCap (g, -(frame.halfHeight + 7.0f));
    drawPosts (g, true);
}

void GlassBody::drawFloorGlow (juce::Graphics& g) const
{
    const float m = frame.maxRadius, floorY = frame.centre.y + frame.halfHeight + 14.0f;
    const auto glow = alphaOf (frame.glass, 0.18f + 0.15f * frame.stepFlash);
    if (const auto* pixels = directPixels())
    {
        // The same ellipse as the fallback below, 2 m by 0.45 m in radius; keep the two in step.
        radialfade::fill (*pixels, { { frame.centre.x, floorY }, 2.0f * m, 0.45f * m, 0.0f, 2.0f * m }, glow);
        return;
    }
    g.setGradientFill (juce::ColourGradient (glow, frame.centre.x, floorY, frame.glass.withAlpha (0.0f), frame.centre.x + 2.0f * m, floorY, true));
    g.fillEllipse (frame.centre.x - 2.0f * m, floorY - 0.45f * m, 4.0f * m, 0.9f * m);
}

void GlassBody::drawPosts (juce::Graphics& g, bool front) const
{
    // The posts stand on a circle at 0.88 of the cap's radius, which is 1.12 times maxRadius.
    const float q = 1.12f * 0.88f * frame.maxRadius, reach = frame.halfHeight + 7.0f;
    for (int j = 0; j < 3; ++j)
    {
        const float theta = frame.spinAngle + (float) j * 2.0f * pi / 3.0f;
        // 1 is nearest the viewer, -1 farthest. With no spin one post is in front and two, at
        // -0.5, are behind. Exactly 0 counts as behind, so each post is drawn in one pass.
        const float depth = std::cos (theta);
        if ((depth > 0.0f) != front)
            continue;

        const float x = frame.centre.x + q * std::sin (theta);
        const float w = 5.0f + 1.5f * depth;
        // Tilted like the rings: nearer posts start lower, and are wider, up to 6.5 against 3.5.
        const float top = frame.centre.y - reach + q * tiltRatio * depth;
        const float height = 2.0f * reach;

        const auto base = palette::rim.brighter (0.15f);
        const float shade = juce::jmin (1.0f, base.getBrightness() * 1.4f * (0.35f + 0.45f * (0.5f + 0.5f * depth)));
        // Front posts let some of the glass show through; those behind are opaque.
        g.setColour (base.withBrightness (shade).withAlpha ((juce::uint8) (front ? 204 : 255)));
        g.fillRoundedRectangle (x - w * 0.5f, top, w, height, w * 0.5f);

        if (front)
        {
            g.setColour (alphaOf (palette::accent2, 0.25f + 0.4f * frame.stepFlash));
            g.fillRect (juce::Rectangle<float> (x - 0.5f, top + 6.0f, 1.0f, height - 12.0f));
        }
    }
}

void GlassBody::drawCap (juce::Graphics& g, float offset) const
{
    // Full width and height here, not radii.
    const float a = 2.24f * frame.maxRadius, b = a * tiltRatio;
    const float left = frame.centre.x - a * 0.5f, top = frame.centre.y + offset - b * 0.5f;

    g.setColour (palette::panel);
    // The 7 pixel edge goes first: a band and the lower ellipse, which the top face then partly
    // covers.
    g.fillRect (juce::Rectangle<float> (left, top + b * 0.5f, a, 7.0f));
    g.fillEllipse (left, top + 7.0f, a, b);

    g.setGradientFill (juce::ColourGradient (palette::rim, left, top, palette::panelBottom, left + a, top + b, false));
    g.fillEllipse (left, top, a, b);

    const auto rimColour = alphaOf (frame.glass, 0.35f + 0.4f * frame.stepFlash);
    if (const auto* pixels = directPixels())
    {
        // ellipsestrokes takes a centre and radii, hence the halves. It draws with the transform
        // taken before draw() turned g, so it cannot follow a flip.
        const ellipsestrokes::Ellipse rim { { left + 0.5f * a, top + 0.5f * b }, 0.5f * a, 0.5f * b };
        ellipsestrokes::stroke (*pixels, { &rim, 1 }, ellipsestrokes::Part::whole, 1.2f, rimColour);
        return;
    }
    g.setColour (rimColour);
    g.drawEllipse (left, top, a, b, 1.2f);
}

// One side of the profile from point `from` to point `to` (either direction), at `share` of the
// radius; `side` is -1 for the left, +1 for the right.
juce::Path GlassBody::profileSide (int from, int to, float side, float share) const
{
    juce::Path path;
    const int direction = to >= from ? 1 : -1;
    // The end test follows the point, so `to` is included whichever way the walk goes, and from ==
    // to gives a single point.
    for (int k = from;; k += direction)
    {
        addPoint (path, { frame.centre.x + side * share * radii[(size_t) k], screenY (profileHeight (k)) }, k == from);
        if (k == to)
            break;
    }
    return path;
}

void GlassBody::drawBackFill (juce::Graphics& g) const
{
    // Down the left side and back up the right, which makes one closed outline.
    juce::Path fill = profileSide (0, profilePoints - 1, -1.0f, 1.0f);
    for (int k = profilePoints - 1; k >= 0; --k)
        fill.lineTo (frame.centre.x + radii[(size_t) k], screenY (profileHeight (k)));
    fill.closeSubPath();
    g.setColour (withAlphaByte (juce::Colours::white, 9));
    g.fillPath (fill);
}

void GlassBody::drawRings (juce::Graphics& g, bool frontHalves) const
{
    for (const bool bottomBulb : { false, true })
    {
        const auto colour = bottomBulb ? frame.glass : palette::accent;
        const float average = bottomBulb ? bottomAverage : topAverage;
        // Only the front halves follow the sound; the back ones stay faint.
        const auto ink = frontHalves ? alphaOf (colour, 0.18f + 0.45f * average) : withAlphaByte (colour, 26);
        const float width = frontHalves ? 1.1f : 1.0f;

        std::array<ellipsestrokes::Ellipse, ringsPerBulb> ellipses;
        for (int m = 1; m <= ringsPerBulb; ++m)
        {
            const float y = (bottomBulb ? 1.0f : -1.0f) * (float) m / 8.0f, rho = radiusAt (y);
            ellipses[(size_t) m - 1] = { { frame.centre.x, screenY (y) }, rho, rho * tiltRatio };
        }

        if (const auto* pixels = directPixels())
        {
            // The near half of a tilted ring is the lower one on screen.
            ellipsestrokes::stroke (*pixels, ellipses, frontHalves ? ellipsestrokes::Part::lowerHalf : ellipsestrokes::Part::upperHalf,
                                    width, ink);
            continue;
        }

        juce::Path rings;
        // JUCE measures arc angles clockwise from the top, so pi / 2 onwards runs through the
        // bottom. All the arcs go into one path, so overlaps do not darken, as in the direct
        // route.
        const float from = frontHalves ? pi * 0.5f : -pi * 0.5f;
        for (const auto& e : ellipses)
            rings.addCentredArc (e.centre.x, e.centre.y, e.radiusX, e.radiusY, 0.0f, from, from + pi, true);
        g.setColour (ink);
        g.strokePath (rings, juce::PathStrokeType (width));
    }
}

void GlassBody::drawMeridians (juce::Graphics& g, int kind) const
{
    // Room for every meridian, though each kind fills only part of it.
    std::array<juce::Point<float>, meridianCount * profilePoints> points;
    size_t count = 0;
    for (int j = 0; j < meridianCount; ++j)
    {
        const float phi = (float) j * 2.0f * pi / (float) meridianCount + frame.spinAngle;
        const float depth = std::cos (phi);
        // Without spin, ten meridians split into five behind, two at the side (0.31) and three in
        // front. The kinds do not overlap, so the three passes draw each one once.
        const int meridianKind = depth <= 0.0f ? backMeridian : (depth > 0.6f ? frontMeridian : sideMeridian);
        if (meridianKind != kind)
            continue;

        for (int k = 0; k < profilePoints; ++k)
        {
            const float r = radii[(size_t) k];
            // Near meridians are shifted down and far ones up, by the same tilt as the rings.
            points[count++] = { frame.centre.x + r * std::sin (phi), screenY (profileHeight (k)) + r * tiltRatio * depth };
        }
    }

    const auto colour = kind == backMeridian ? withAlphaByte (palette::accent2, 18)
                                             : withAlphaByte (juce::Colours::white, kind == frontMeridian ? 51 : 26);
    const float width = kind == backMeridian ? 0.8f : 0.9f;
    // The points go over as runs of profilePoints, one for each meridian. If the direct stroke
    // returns false, the path below draws them instead.
    if (const auto* pixels = directPixels(); pixels != nullptr
                                              && polylinestrokes::stroke (*pixels, { points.data(), count }, profilePoints, width, colour))
        return;

    juce::Path meridians;
    for (size_t i = 0; i < count; ++i)
    {
        // Starts a new line for each meridian; otherwise the end of one would be joined to the
        // start of the next.
        if (i % profilePoints == 0)
            meridians.startNewSubPath (points[i]);
        else
            meridians.lineTo (points[i]);
    }
    g.setColour (colour);
    g.strokePath (meridians, juce::PathStrokeType (width));
}

void GlassBody::drawSand (juce::Graphics& g, const SandSpan& sand, bool bottomBulb) const
{
    const float cx = frame.centre.x, a = sand.surface, b = sand.floor;

    juce::Path body;
    for (int i = 0; i <= 16; ++i)
    {
        const float y = a + (float) i * (b - a) / 16.0f;
        // 0.9 of the radius leaves a gap between sand and glass.
        addPoint (body, { cx - 0.9f * radiusAt (y), screenY (y) }, i == 0);
    }
    const float floorRadius = 0.9f * radiusAt (b);
    // The angle falls from the left through the bottom to the right. The arc continues the outline
    // instead of starting a new one, so the floor joins both sides.
    body.addCentredArc (cx, screenY (b), floorRadius, floorRadius * tiltRatio, 0.0f, 1.5f * pi, 0.5f * pi, false);
    for (int i = 16; i >= 0; --i)
    {
        const float y = a + (float) i * (b - a) / 16.0f;
        body.lineTo (cx + 0.9f * radiusAt (y), screenY (y));
    }
    body.closeSubPath();
    g.setGradientFill (juce::ColourGradient (withAlphaByte (frame.glass.brighter (0.35f), 242), cx, screenY (a),
                                             withAlphaByte (frame.glass.darker (1.2f), 242), cx, screenY (b), false));
    g.fillPath (body);

    const float o = 0.9f * radiusAt (a);
    g.setColour (withAlphaByte (frame.glass.brighter (0.6f), 230));
    // The tilted top face, painted over the straight upper edge of the body.
    g.fillEllipse (juce::Rectangle<float> (2.0f * o, 2.0f * o * tiltRatio).withCentre ({ cx, screenY (a) }));

    if (bottomBulb)
    {
        // The heap under the stream.
        juce::Path heap;
        heap.startNewSubPath (cx - 0.55f * o, screenY (a));
        // The lower of two limits: half the surface's radius, or 0.12 of the half height, which
        // holds the heap down where the bulb is wide.
        heap.quadraticTo (cx, screenY (a) - 2.0f * juce::jmin (0.5f * o, 0.12f * frame.halfHeight), cx + 0.55f * o, screenY (a));
        heap.closeSubPath();
        g.setColour (frame.glass.brighter (0.3f));
        g.fillPath (heap);
    }
    else
    {
        // The hollow the sand drains through.
        g.setColour (withAlphaByte (frame.glass.darker (0.8f), 204));
        g.fillEllipse (juce::Rectangle<float> (0.5f * o, 0.5f * o * tiltRatio).withCentre ({ cx, screenY (a) }));
    }

    juce::RectangleList<float> sparkles;
    for (const auto& p : glints (sand))
        sparkles.addWithoutMerging ({ p.x - 0.7f, p.y - 0.7f, 1.4f, 1.4f });
    g.setColour (withAlphaByte (juce::Colours::white, 89));
    g.fillRectList (sparkles);
}

void GlassBody::drawStream (juce::Graphics& g) const
{
    const float cx = frame.centre.x, cy = frame.centre.y;
    g.setColour (withAlphaByte (frame.glass, 178));
    // Starts 2 pixels above the neck and ends at the bottom sand's surface, 1 - 0.85 * amount. At
    // half a cycle that is 0.575 of the half height.
    g.fillRect (juce::Rectangle<float> (cx - 0.8f, cy - 2.0f, 1.6f,
                                        (1.0f - 0.85f * juce::jmax (amount, 0.02f)) * frame.halfHeight + 2.0f));

    if (frame.grains == nullptr)
        return;
    juce::RectangleList<float> grains;
    // Grain positions are relative: x in units of maxRadius, y as a profile height.
    for (const auto& grain : *frame.grains)
        grains.addWithoutMerging ({ cx + grain.x * frame.maxRadius - 0.9f, screenY (grain.y) - 0.9f, 1.8f, 1.8f });
    g.setColour (frame.glass.brighter (0.3f));
    g.fillRectList (grains);
}

void GlassBody::drawOutline (juce::Graphics& g) const
{
    for (const bool bottomHalf : { false, true })
    {
        // Both halves include the neck point, so the two colours meet without a gap.
        const int from = bottomHalf ? neckPoint : 0, to = bottomHalf ? profilePoints - 1 : neckPoint;
        auto outline = profileSide (from, to, -1.0f, 1.0f);
        outline.addPath (profileSide (from, to, 1.0f, 1.0f));
        if (bottomHalf)
            strokeGlowPath (g, outline, frame.glass, 1.6f, 1.0f + frame.stepFlash);
        else
            strokeGlowPath (g, outline, palette::accent, 1.6f, 0.9f);
    }
}

void GlassBody::drawHighlight (juce::Graphics& g) const
{
    g.setColour (withAlphaByte (juce::Colours::white, 26));
    // Points 3 to 45 of the left side, drawn in to 0.62 of the radius. They index the profile
    // directly, so it needs more than 45 points.
    g.strokePath (profileSide (3, 45, -1.0f, 0.62f),
                  juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
GlassBody::Frame HourglassDisplay::bodyFrame() const
{
    // Leaves out the clock, the bands and the pixels, which drawGlassBody adds when the glass is
    // drawn live.
    GlassBody::Frame body;
    body.centre = glassCentre();
    body.halfHeight = halfHeight;
    body.maxRadius = maxRadius;
    body.glass = bodyColour();
    body.spinAngle = spinAngle;
    body.stepFlash = stepFlash;
    body.cycleFraction = bodyCycleFraction;
    body.flipProgress = flipProgress;
    // A pointer to the display's own list, so the frame must not outlive the display.
    body.grains = &particles;
    return body;
}

void HourglassDisplay::drawGlassBody (juce::Graphics& g)
{
    auto body = bodyFrame();
    // With reduced motion a flip still takes this route, since the kept layers cannot turn.
    if (! reducedMotion() || flipProgress >= 0.0f)
    {
        if (! reducedMotion()) // else it neither wobbles, twinkles nor bulges
        {
            body.clock = clock;
            body.inputBands = &analyser.inputBands();
            body.outputBands = &analyser.outputBands();
        }
        // Kept in a local because the frame points into it, so it must last until draw() returns.
        // It is taken before the flip's rotation is added to g.
        const auto pixels = DirectPixels::of (*this, g);
        body.pixels = pixels ? &*pixels : nullptr;
        GlassBody (body).draw (g);
        return;
    }

    // Standing still in one colour and without flashes, only its sand moves: what lies behind
    // the sand and in front of it is kept.
    body.stepFlash = 0.0f;
    const GlassBody glass (body);
    // Holds what the two layers depend on. The cycle fraction is left out, as only the sand uses
    // it; anything new that those layers read has to be added.
    const auto key = DisplayHash().add ((double) body.glass.getARGB()).add (spinAngle).add (halfHeight).add (maxRadius)
                                  .add (body.centre.x).add (body.centre.y).get();
    const auto area = bodyArea();
    behindSandLayer.refresh (*this, area, key, [&glass] (juce::Graphics& layer) { glass.drawBehindSand (layer); });
    inFrontOfSandLayer.refresh (*this, area, key, [&glass] (juce::Graphics& layer) { glass.drawInFrontOfSand (layer); });
    // The sand is painted afresh between the two layers, in the order draw() uses.
    behindSandLayer.draw (g);
    glass.drawSandAndStream (g);
    inFrontOfSandLayer.draw (g);
}
