// Shapes drawn straight into pixels (level rings, thin lines, fading glows, sectors of a ring), held to JUCE's own drawing of the
// same shapes, and the pixels a paint is offered for them.

#include "displays/EllipseStrokes.h"
#include "displays/PolylineStrokes.h"
#include "displays/RadialFade.h"
#include "displays/SectorFills.h"
#include "editor/PixelAlignedImage.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
using ellipsestrokes::Ellipse;
using ellipsestrokes::Part;

// The one colour that blank() fills and that inkOf() measures from, so an untouched pixel has
// exactly zero ink. It is opaque, so blending over it leaves opaque pixels whose channels can be
// compared directly. Its channels are 16, 26 and 36: pure white on it is 239 + 229 + 219 = 687 of
// ink, the scale on which the thresholds below are read.
const auto background = juce::Colour (0xff101a24);

// Both renderers of a comparison start from an image made here, so a difference between two
// results comes from the drawing alone.
juce::Image blank (int width, int height)
{
    // The software image type keeps the pixels in plain memory on every platform instead of in a
    // native image. The false leaves that memory uninitialised, so the clear on the next line is
    // what gives every pixel its value.
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), background);
    return image;
}

// JUCE's strokes: the arcs of one path, butt ends, through a Graphics with the same transform.
juce::Image strokedByJuce (juce::Point<int> size, const juce::AffineTransform& toImage, const std::vector<Ellipse>& ellipses,
                           Part part, float width, juce::Colour colour)
{
    auto image = blank (size.x, size.y);
    juce::Graphics g (image);
    // Set before anything is drawn, so the path and the stroke width both stay in the shapes' own
    // units: a 1.1 wide line at scale 2 comes out 2.2 pixels wide.
    g.addTransform (toImage);
    juce::Path path;
    const float pi = juce::MathConstants<float>::pi;
    // All ellipses go into one path and are stroked once. Where two of them cross, the translucent
    // colour is therefore laid down once, not blended twice, and the direct stroke is held to the
    // same result.
    for (const auto& e : ellipses)
    {
        if (part == Part::whole)
            path.addEllipse (juce::Rectangle<float> (2.0f * e.radiusX, 2.0f * e.radiusY).withCentre (e.centre));
        else
        {
            // JUCE measures arc angles clockwise from twelve o'clock. The lower half thus runs
            // from pi/2 (three o'clock) through the bottom to 3 pi/2, the upper half from -pi/2
            // (nine o'clock) over the top to pi/2.
            const float from = part == Part::lowerHalf ? 0.5f * pi : -0.5f * pi;
            // The final true starts a new sub-path for each arc; without it a straight line would
            // join the end of one ring to the start of the next and be stroked too.
            path.addCentredArc (e.centre.x, e.centre.y, e.radiusX, e.radiusY, 0.0f, from, from + pi, true);
        }
    }
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width));
    return image;
}

// The counterpart of strokedByJuce(), with the same arguments in the same order. A null area means
// the paint owns the whole image; otherwise only the rectangles given, in image pixels.
juce::Image strokedDirectly (juce::Point<int> size, const juce::AffineTransform& toImage, const std::vector<Ellipse>& ellipses,
                             Part part, float width, juce::Colour colour, const juce::RectangleList<int>* area = nullptr)
{
    // The area starts empty and is set on the next line, because its default is taken from the
    // bounds of the image created here.
    DirectPixels pixels { blank (size.x, size.y), toImage, {} };
    pixels.area = area != nullptr ? *area : juce::RectangleList<int> (pixels.image.getBounds());
    ellipsestrokes::stroke (pixels, ellipses, part, width, colour);
    return pixels.image;
}

// How far a pixel's channels are from the background, summed: its ink.
int inkOf (juce::Colour c)
{
    // Alpha is left out, and the distances are absolute, so a colour darker than the background
    // counts as ink just as a lighter one does.
    return std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
         + std::abs (c.getBlue() - background.getBlue());
}

// What compare() finds, in three measures that catch different faults: one pixel far off, a line
// too heavy or too light overall, and a line in the wrong place.
struct Comparison
{
    int largestDifference = 0; // in levels of one channel
    // Stays 0 when JUCE's image holds no ink, so a reference that came out blank fails the tests'
    // check against 1 instead of dividing by zero.
    double inkRatio = 0.0;     // direct over JUCE's
    int inkedPixelsOutsideJuces = 0; // ink where JUCE's stroke left none within a pixel
};

// Walks the first image's width and height and reads both at the same coordinates, so the two must
// be of equal size.
Comparison compare (const juce::Image& juce, const juce::Image& direct)
{
    Comparison result;
    double juceInk = 0.0, directInk = 0.0;
    for (int y = 0; y < juce.getHeight(); ++y)
        for (int x = 0; x < juce.getWidth(); ++x)
        {
            const auto a = juce.getPixelAt (x, y), b = direct.getPixelAt (x, y);
            // The largest difference is taken per channel, not summed: pixels that differ by 10,
            // 20 and 5 levels count as 20.
            result.largestDifference = std::max ({ result.largestDifference, std::abs (a.getRed() - b.getRed()),
                                                   std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
            juceInk += inkOf (a);
            directInk += inkOf (b);
            // Ink of 6 or less, such as two levels in each channel, is let pass here as rounding;
            // it still counts in the ratio and in the largest difference.
            if (inkOf (b) > 6)
            {
                // Looks through the 3 by 3 block around the pixel, stopping at the first ink of
                // JUCE's. Coordinates are clamped, so at the image's border the edge pixels are
                // read again rather than pixels outside it.
                bool near = false;
                for (int dy = -1; dy <= 1 && ! near; ++dy)
                    for (int dx = -1; dx <= 1 && ! near; ++dx)
                        near = inkOf (juce.getPixelAt (juce::jlimit (0, juce.getWidth() - 1, x + dx),
                                                       juce::jlimit (0, juce.getHeight() - 1, y + dy))) > 0;
                result.inkedPixelsOutsideJuces += near ? 0 : 1;
            }
        }
    result.inkRatio = juceInk > 0.0 ? directInk / juceInk : 0.0;
    return result;
}

// Ellipses and width are in units before scaling, while the offset is in image pixels, since it is
// applied after the scale. Fractional offsets put the lines off the pixel grid, where antialiasing
// has the most to get right.
struct Case
{
    const char* name;
    std::vector<Ellipse> ellipses;
    Part part;
    float width, scale;
    juce::Point<float> offset;
};

TEST (EllipseStrokes, LookLikeJucesStrokesOfTheSameArcs)
{
    // Translucent on purpose: a pixel blended twice, or with the wrong coverage, would show less
    // in an opaque colour.
    const auto colour = juce::Colour (0xff59e0c8).withAlpha (0.6f);
    const std::vector<Case> cases {
        { "the glass's front rings at 1x", { { { 80.0f, 40.0f }, 60.0f, 14.0f }, { { 80.0f, 62.0f }, 52.0f, 12.0f } }, Part::lowerHalf, 1.1f, 1.0f, { 0.37f, 0.81f } },
        { "back rings at 2x", { { { 80.0f, 40.0f }, 60.0f, 14.0f }, { { 80.0f, 62.0f }, 52.0f, 12.0f } }, Part::upperHalf, 1.0f, 2.0f, { 0.5f, 0.25f } },
        { "a ring near the neck, barely open", { { { 40.0f, 30.0f }, 9.0f, 2.2f } }, Part::lowerHalf, 1.1f, 1.43f, { 0.2f, 0.6f } },
        { "a cap's rim, whole", { { { 90.0f, 50.0f }, 70.0f, 15.0f } }, Part::whole, 1.2f, 1.0f, { 0.0f, 0.0f } },
        { "a round one, wider", { { { 50.0f, 50.0f }, 30.0f, 30.0f } }, Part::whole, 2.0f, 1.0f, { 0.3f, 0.3f } },
        { "two that cross, one stroke", { { { 70.0f, 40.0f }, 50.0f, 14.0f }, { { 70.0f, 48.0f }, 56.0f, 12.0f } }, Part::lowerHalf, 1.1f, 1.25f, { 0.0f, 0.5f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Scales first, then moves: with scale 2 and offset (0.5, 0.25) the centre (80, 40) lands
        // at (160.5, 80.25).
        const auto toImage = juce::AffineTransform::scale (c.scale).translated (c.offset);
        // Rounded up so that a fractional size loses no pixels: at 1.43 the 190 by 110 units need
        // 272 by 158 pixels.
        const juce::Point<int> size { (int) std::ceil (190.0f * c.scale), (int) std::ceil (110.0f * c.scale) };
        const auto juceImage = strokedByJuce (size, toImage, c.ellipses, c.part, c.width, colour);
        const auto direct = strokedDirectly (size, toImage, c.ellipses, c.part, c.width, colour);
        const auto result = compare (juceImage, direct);
        // Total ink within 1.5 percent pins the line's width and opacity over its whole length,
        // which the looser limit for single pixels below cannot do.
        EXPECT_NEAR (result.inkRatio, 1.0, 0.015);
        EXPECT_LE (result.largestDifference, 36); // of 255, on a few edge pixels of a line 60 % opaque
        EXPECT_EQ (result.inkedPixelsOutsideJuces, 0);
    }
}

// A paint owns only some of its image's pixels: the rest keep what earlier paints left.
TEST (EllipseStrokes, DrawOnlyThePixelsThePaintOwns)
{
    const auto colour = juce::Colours::white.withAlpha (0.8f);
    const std::vector<Ellipse> rings { { { 80.0f, 40.0f }, 60.0f, 14.0f }, { { 80.0f, 62.0f }, 52.0f, 12.0f } };
    const juce::Point<int> size { 190, 110 };
    // The reference is the direct stroke itself, not JUCE's, because the test asks for exact
    // equality: a pixel's colour may not depend on which other pixels are owned.
    const auto everywhere = strokedDirectly (size, {}, rings, Part::whole, 1.1f, colour);

    juce::RectangleList<int> owned (juce::Rectangle<int> (0, 0, 190, 110));
    // Takes out columns 30 to 89 and rows 20 to 64. What is left is several rectangles around the
    // hole, so the stroke must stop and resume within one row and still match the uncut drawing at
    // the seams.
    owned.subtract (juce::Rectangle<int> (30, 20, 60, 45)); // a hole across both rings
    const auto inPart = strokedDirectly (size, {}, rings, Part::whole, 1.1f, colour, &owned);

    int inkedInHole = 0; // so that the hole does cross the rings
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
        {
            const bool inside = owned.containsPoint ({ x, y });
            // Inside the owned area the pixel equals the full drawing bit for bit, in the hole it
            // is still bare background. ASSERT ends the test at the first mismatch, which keeps a
            // broken stroke from reporting thousands of pixels.
            ASSERT_EQ (inPart.getPixelAt (x, y).getARGB(), (inside ? everywhere.getPixelAt (x, y) : background).getARGB()) << x << ", " << y;
            inkedInHole += ! inside && inkOf (everywhere.getPixelAt (x, y)) > 0 ? 1 : 0;
        }
    EXPECT_GT (inkedInHole, 40);
}

// The glow's values are listed as centre, radiusX, radiusY, holeRadius and fadeRadius, in units
// before scaling; the offset is in image pixels.
struct GlowCase
{
    const char* name;
    radialfade::Glow glow;
    float scale;
    juce::Point<float> offset;
};

// JUCE's fill: a radial gradient from the colour to its transparent self over the ellipse, less
// the hole.
juce::Image glowByJuce (juce::Point<int> size, const juce::AffineTransform& toImage, const radialfade::Glow& glow, juce::Colour colour)
{
    auto image = blank (size.x, size.y);
    juce::Graphics g (image);
    g.addTransform (toImage);
    juce::Path shape;
    shape.addEllipse (juce::Rectangle<float> (2.0f * glow.radiusX, 2.0f * glow.radiusY).withCentre (glow.centre));
    if (glow.holeRadius > 0.0f)
        shape.addEllipse (juce::Rectangle<float> (2.0f * glow.holeRadius, 2.0f * glow.holeRadius).withCentre (glow.centre));
    // Even-odd filling is what cuts the hole: a point within both ellipses is enclosed twice and
    // stays empty. Under the non-zero rule both ellipses, wound the same way, would fill it.
    shape.setUsingNonZeroWinding (false);
    // The second point only sets the gradient's radius, so the fade is circular even where the
    // shape is flat. With radii 90 and 20 and a fade radius of 90, the upper edge right above the
    // centre still has 1 - 20/90, about 78 percent, of the strength.
    g.setGradientFill (juce::ColourGradient (colour, glow.centre, colour.withAlpha (0.0f), glow.centre.translated (glow.fadeRadius, 0.0f), true));
    g.fillPath (shape);
    return image;
}

TEST (RadialFade, LooksLikeJucesRadialGradientOverTheSameShape)
{
    const auto colour = juce::Colour (0xffe0a040).withAlpha (0.9f); // far stronger than any glow, so that differences show
    // The cases include a hole almost as wide as the ring, no hole at all, a flat ellipse, and a
    // fade that is cut off before it ends: with radiusX 60 and fadeRadius 120 the glow is still at
    // half strength at its right-hand rim.
    const std::vector<GlowCase> cases {
        { "the wheel's halo at 1x", { { 100.0f, 100.0f }, 82.0f, 82.0f, 70.0f, 82.0f }, 1.0f, { 0.0f, 0.0f } },
        { "the halo at 1.43x, off the pixel grid", { { 100.0f, 100.0f }, 82.0f, 82.0f, 70.0f, 82.0f }, 1.43f, { 0.37f, 0.81f } },
        { "a thin ring at 2x", { { 60.0f, 60.0f }, 40.0f, 40.0f, 37.5f, 40.0f }, 2.0f, { 0.5f, 0.25f } },
        { "the glass's floor glow, flat", { { 100.0f, 50.0f }, 90.0f, 20.0f, 0.0f, 90.0f }, 1.0f, { 0.2f, 0.6f } },
        { "a glow reaching past its ellipse", { { 100.0f, 60.0f }, 60.0f, 30.0f, 0.0f, 120.0f }, 1.25f, { 0.0f, 0.5f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto toImage = juce::AffineTransform::scale (c.scale).translated (c.offset);
        const juce::Point<int> size { (int) std::ceil (200.0f * c.scale), (int) std::ceil (200.0f * c.scale) };
        const auto juceImage = glowByJuce (size, toImage, c.glow, colour);
        DirectPixels pixels { blank (size.x, size.y), toImage, {} };
        // The fill may touch the whole image here; the area was left empty on creation because it
        // comes from the image's own bounds.
        pixels.area = juce::RectangleList<int> (pixels.image.getBounds());
        radialfade::fill (pixels, c.glow, colour);
        const auto result = compare (juceImage, pixels.image);

        // Away from the edges a pixel differs by JUCE's gradient table's rounding at most.
        int largestInside = 0;
        // The centre takes the full transform, the radii below only the scale, so that all of them
        // are in image pixels like x and y.
        const auto centre = c.glow.centre.transformedBy (toImage);
        const float a = c.glow.radiusX * c.scale, b = c.glow.radiusY * c.scale, hole = c.glow.holeRadius * c.scale;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                // Measured from the middle of the pixel, hence the added half.
                const float dx = (float) x + 0.5f - centre.x, dy = (float) y + 0.5f - centre.y;
                // The hypot is 1 on the rim, less inside and more outside. Times the smaller
                // radius it gives a distance that never exceeds the true one, so at least two
                // pixels beside the rim are skipped. For radii 90 and 20 it skips about 9 pixels
                // at the flat ends, as 2/20 of 90 is 9.
                const float fromRim = (1.0f - std::hypot (dx / a, dy / b)) * juce::jmin (a, b);
                // Without a hole the distance is set far beyond the limit of 2, so it cannot cause
                // a pixel to be skipped.
                const float fromHole = hole > 0.0f ? std::hypot (dx, dy) - hole : 1.0e6f;
                if (juce::jmin (std::abs (fromRim), std::abs (fromHole)) < 2.0f)
                    continue;
                const auto p = juceImage.getPixelAt (x, y), q = pixels.image.getPixelAt (x, y);
                largestInside = std::max ({ largestInside, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                            std::abs (p.getBlue() - q.getBlue()) });
            }
        // Much tighter than the limit for the whole image further down, which has to allow for
        // antialiased edges: this one checks the fade itself.
        EXPECT_LE (largestInside, 2);
        EXPECT_NEAR (result.inkRatio, 1.0, 0.1); // a faint glow's ink is a few levels: one more or less is 10 %
        EXPECT_LE (result.largestDifference, 40); // of 255, on a few edge pixels of an edge 90 % opaque
        EXPECT_EQ (result.inkedPixelsOutsideJuces, 0);
    }
}

// JUCE's drawing of the same sectors: the path filled, then its stroke's outline filled.
juce::Image sectorsByJuce (juce::Point<int> size, const juce::AffineTransform& toImage, const std::vector<sectorfills::Sector>& sectors,
                           juce::Colour fill, float outlineWidth, juce::Colour outline)
{
    auto image = blank (size.x, size.y);
    juce::Graphics g (image);
    g.addTransform (toImage);
    juce::Path path;
    for (const auto& s : sectors)
    {
        // The outer arc runs clockwise and starts a new sub-path. The inner one runs back
        // anticlockwise and continues it, so straight lines join the two and closeSubPath() adds
        // the last side. As the half angles may differ, these sides need not point at the centre.
        path.addCentredArc (s.centre.x, s.centre.y, s.outerRadius, s.outerRadius, 0.0f, s.angle - s.outerHalfAngle, s.angle + s.outerHalfAngle, true);
        path.addCentredArc (s.centre.x, s.centre.y, s.innerRadius, s.innerRadius, 0.0f, s.angle + s.innerHalfAngle, s.angle - s.innerHalfAngle, false);
        path.closeSubPath();
    }
    juce::Path stroked;
    // The 4 asks for finer flattening of the curves, since the outline is built in unscaled units
    // and enlarged by the transform only when filled.
    juce::PathStrokeType (outlineWidth).createStrokedPath (stroked, path, {}, 4.0f);
    g.setColour (fill);
    // The fill comes first because the outline straddles the edge: its inner half blends over the
    // fill, its outer half over the background. In the other order the fill would hide the inner
    // half.
    g.fillPath (path);
    g.setColour (outline);
    g.fillPath (stroked);
    return image;
}

TEST (SectorFills, LookLikeJucesFillAndOutlineOfTheSamePath)
{
    const auto fill = juce::Colour (0xff05080c), outline = juce::Colours::white.withAlpha (0.6f); // the outline far stronger than the grips'
    // Five equal sectors a fifth of a turn apart (1.2566371 is 2 pi / 5), the first half a step
    // clockwise from the top. Turned by 2.9 the last angle is about 8.55, more than a full turn,
    // and turned by -1.1 the first is about -0.47, so the fill also has to cope with angles
    // outside 0 to 2 pi.
    const auto grips = [] (float turn)
    {
        std::vector<sectorfills::Sector> sectors;
        for (int k = 0; k < 5; ++k)
            sectors.push_back ({ { 100.0f, 100.0f }, 46.0f, 70.0f, (float) k * 1.2566371f + 0.6283185f + turn, 0.3f, 0.36f });
        return sectors;
    };
    const struct
    {
        const char* name;
        std::vector<sectorfills::Sector> sectors;
        float scale;
        juce::Point<float> offset;
    } cases[] = {
        { "the grips at 1x", grips (0.0f), 1.0f, { 0.0f, 0.0f } },
        { "turned, off the pixel grid", grips (0.37f), 1.0f, { 0.37f, 0.81f } },
        { "turned back, at 1.43x", grips (-1.1f), 1.43f, { 0.2f, 0.6f } },
        { "at 2x", grips (2.9f), 2.0f, { 0.5f, 0.25f } },
        { "a wide one across the top", { { { 100.0f, 100.0f }, 20.0f, 80.0f, 0.0f, 1.2f, 0.9f } }, 1.0f, { 0.0f, 0.5f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto toImage = juce::AffineTransform::scale (c.scale).translated (c.offset);
        const juce::Point<int> size { (int) std::ceil (200.0f * c.scale), (int) std::ceil (200.0f * c.scale) };
        const auto juceImage = sectorsByJuce (size, toImage, c.sectors, fill, 1.0f, outline);
        DirectPixels pixels { blank (size.x, size.y), toImage, {} };
        pixels.area = juce::RectangleList<int> (pixels.image.getBounds());
        // The outline width is in units before scaling, as in JUCE's version above; both calls
        // must be given the same 1.0.
        sectorfills::fill (pixels, c.sectors, fill, 1.0f, outline);
        const auto result = compare (juceImage, pixels.image);
        EXPECT_NEAR (result.inkRatio, 1.0, 0.03); // a diagonal edge's line lies a little softer
        EXPECT_LE (result.largestDifference, 60); // of 255, on a few corner pixels
        EXPECT_EQ (result.inkedPixelsOutsideJuces, 0);
    }
}

// Meridian-like curves, x = centre + r (y) sin phi, over the glass's profile (a sharp neck, round
// shoulders), 49 points each.
std::vector<juce::Point<float>> meridians (std::initializer_list<float> angles, float widest, float tilt, bool jagged = false)
{
    // One flat list holds every line, 49 points after another: three angles give 147 points, and
    // the caller passes 49 as pointsPerLine to cut them apart again.
    std::vector<juce::Point<float>> points;
    for (const float phi : angles)
        for (int k = 0; k < 49; ++k)
        {
            // y runs evenly from -1 at k = 0 through 0 at k = 24, the neck, to 1 at k = 48; d is
            // the distance from the neck.
            const float y = -1.0f + (float) k / 24.0f, d = std::abs (y);
            // Rises from 0 at the neck to 1 at d = 0.62, then drops to 0.8 at either end. Both
            // branches give 1 at 0.62, so the curve has no jump there.
            const float shape = d <= 0.62f ? std::pow (std::sin (d / 0.62f * juce::MathConstants<float>::halfPi), 1.25f)
                                           : 1.0f - 0.2f * juce::square ((d - 0.62f) / 0.38f);
            // Every third point is pushed out by 15 percent, which makes a zigzag; points within
            // two of the neck are spared.
            const float bulge = jagged && k % 3 == 0 && std::abs (k - 24) > 2 ? 1.15f : 1.0f; // a loud band among quiet ones
            // Keeps 7.5 percent of the widest radius at the neck, so with 51 the lines still stand
            // up to 3.8 from the axis there and crowd without collapsing into one.
            const float r = widest * (0.925f * shape + 0.075f) * bulge;
            points.push_back ({ 100.0f + r * std::sin (phi), 100.0f + 80.0f * y + r * tilt * std::cos (phi) });
        }
    return points;
}

TEST (PolylineStrokes, LookLikeJucesStrokeOfTheSameLines)
{
    const auto colour = juce::Colours::white.withAlpha (0.6f); // far stronger than the meridians'
    const struct
    {
        const char* name;
        std::vector<juce::Point<float>> points;
        // Cuts the flat list into lines: 49 for the meridians, 2 for the last case, whose four
        // points are two separate segments.
        int pointsPerLine;
        float width, scale;
        juce::Point<float> offset;
    } cases[] = {
        { "front meridians at 1x", meridians ({ 0.1f, 0.5f, -0.4f }, 51.0f, 0.21f), 49, 0.9f, 1.0f, { 0.0f, 0.0f } },
        { "back ones crowding at the neck, off the grid", meridians ({ 2.0f, 2.6f, 3.2f, 3.8f, 4.4f }, 59.0f, 0.24f), 49, 0.8f, 1.0f, { 0.37f, 0.81f } },
        { "side ones at 1.43x", meridians ({ 1.1f, -1.2f }, 44.0f, 0.18f), 49, 0.9f, 1.43f, { 0.2f, 0.6f } },
        { "at 2x", meridians ({ 0.3f, 1.0f }, 51.0f, 0.21f), 49, 0.9f, 2.0f, { 0.5f, 0.25f } },
        { "bulging with a jagged spectrum", meridians ({ 1.4f, -0.9f, 0.2f }, 51.0f, 0.24f, true), 49, 0.9f, 1.0f, { 0.1f, 0.4f } },
        { "steep single segments", { { 20.0f, 30.5f }, { 22.0f, 181.5f }, { 30.0f, 20.0f }, { 100.0f, 170.0f } }, 2, 1.0f, 1.0f, { 0.3f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto toImage = juce::AffineTransform::scale (c.scale).translated (c.offset);
        const juce::Point<int> size { (int) std::ceil (200.0f * c.scale), (int) std::ceil (200.0f * c.scale) };

        auto juceImage = blank (size.x, size.y);
        {
            juce::Graphics g (juceImage);
            g.addTransform (toImage);
            juce::Path lines;
            for (size_t i = 0; i < c.points.size(); ++i)
            {
                // Starts a sub-path at each multiple of pointsPerLine, so the last point of one
                // line is not joined to the first of the next.
                if (i % (size_t) c.pointsPerLine == 0)
                    lines.startNewSubPath (c.points[i]);
                else
                    lines.lineTo (c.points[i]);
            }
            g.setColour (colour);
            g.strokePath (lines, juce::PathStrokeType (c.width));
        }
        DirectPixels pixels { blank (size.x, size.y), toImage, {} };
        pixels.area = juce::RectangleList<int> (pixels.image.getBounds());
        // The stroke can refuse lines by returning false and drawing nothing. ASSERT stops here
        // then, as comparing an empty image would only add misleading failures.
        ASSERT_TRUE (polylinestrokes::stroke (pixels, c.points, c.pointsPerLine, c.width, colour));

        const auto result = compare (juceImage, pixels.image);
        EXPECT_NEAR (result.inkRatio, 1.0, 0.01);
        EXPECT_LE (result.largestDifference, 36); // of 255, on a few pixels where lines cross, of lines 60 % opaque
        EXPECT_EQ (result.inkedPixelsOutsideJuces, 0);
    }

    // A line that turns back up, or runs nearly level, is left to JUCE: nothing is drawn.
    for (const auto& refused : { std::vector<juce::Point<float>> { { 20.0f, 20.0f }, { 30.0f, 60.0f }, { 40.0f, 50.0f } },
                                                           std::vector<juce::Point<float>> { { 20.0f, 20.0f }, { 120.0f, 30.0f } } })
    {
        DirectPixels pixels { blank (200, 200), {}, juce::RectangleList<int> (juce::Rectangle<int> (200, 200)) };
        // The first line goes down to 60 and back up to 50, the second falls only 10 over a width
        // of 100. Passing the full size makes each list a single line.
        EXPECT_FALSE (polylinestrokes::stroke (pixels, refused, (int) refused.size(), 1.0f, colour));
        // Must be exactly 0: a caller that gets false draws the line through JUCE instead, and
        // anything already written would lie beneath it.
        EXPECT_EQ (compare (blank (200, 200), pixels.image).largestDifference, 0);
    }

    // Lines wholly outside the pixels the paint owns touch none of them.
    DirectPixels elsewhere { blank (200, 200), {}, juce::RectangleList<int> (juce::Rectangle<int> (150, 150, 50, 50)) };
    // True although no pixel changes: the result says that the lines could be handled, not that
    // something was drawn. These lines stay left of x = 116, while the owned square starts at 150.
    EXPECT_TRUE (polylinestrokes::stroke (elsewhere, meridians ({ 0.3f }, 51.0f, 0.21f), 49, 0.9f, colour));
    EXPECT_EQ (compare (blank (200, 200), elsewhere.image).largestDifference, 0);
}

// A paint is offered the pixels it lands in: in its PixelAlignedImage only those it paints again
// now; painted straight (into a window or a snapshot), those of its clip.
TEST (DirectPixels, APaintIsOfferedOnlyThePixelsItRepaints)
{
    test::onMessageThread ([]
    {
        // Records what its latest paint was offered. An empty optional means either no offer or no
        // paint, so the test sets the value before each step to tell the two apart.
        struct Probe : juce::Component
        {
            std::optional<juce::RectangleList<int>> offered;
            void paint (juce::Graphics& g) override
            {
                const auto pixels = DirectPixels::of (*this, g);
                offered = pixels ? std::optional (pixels->area) : std::nullopt;
                g.fillAll (juce::Colours::black);
            }
        };
        Probe probe;
        juce::Component parent;
        parent.setSize (100, 60);
        parent.addAndMakeVisible (probe);
        probe.setBounds (10, 10, 50, 30);
        PixelAlignedImage::bufferAll ({ &probe });

        (void) parent.createComponentSnapshot (parent.getLocalBounds());
        ASSERT_TRUE (probe.offered.has_value());
        EXPECT_EQ (probe.offered->getNumRectangles(), 1);
        // In the pixels of the probe's own image, so the position (10, 10) in the parent does not
        // appear.
        EXPECT_EQ (probe.offered->getBounds(), juce::Rectangle<int> (0, 0, 50, 30));

        // Cleared so that the answer of the earlier paint cannot pass for that of the next one.
        probe.offered.reset();
        probe.repaint (5, 6, 10, 8);
        (void) parent.createComponentSnapshot (parent.getLocalBounds());
        ASSERT_TRUE (probe.offered.has_value());
        EXPECT_EQ (probe.offered->getNumRectangles(), 1);
        // The second snapshot reuses the image and paints just the part marked dirty, so the offer
        // is that rectangle and not the full 50 by 30.
        EXPECT_EQ (probe.offered->getBounds(), juce::Rectangle<int> (5, 6, 10, 8));

        // Painted past its buffer, into a snapshot of its own: that snapshot's pixels.
        probe.offered.reset();
        (void) probe.createComponentSnapshot ({ 5, 0, 45, 30 });
        ASSERT_TRUE (probe.offered.has_value());
        // The snapshot begins at the probe's x = 5 but has its own origin, so the offer starts at
        // 0 and is 45 wide.
        EXPECT_EQ (probe.offered->getBounds(), juce::Rectangle<int> (0, 0, 45, 30));

        // Without an image, painted straight into its parent's pixels: where it lands there, less
        // what an opaque sibling covers.
        probe.setCachedComponentImage (nullptr);
        juce::Component cover;
        // JUCE leaves out what a sibling in front covers only if that sibling is opaque; without
        // this the offer would be the full rectangle.
        cover.setOpaque (true);
        parent.addAndMakeVisible (cover);
        cover.setBounds (40, 0, 60, 25);
        probe.offered.reset();
        (void) parent.createComponentSnapshot (parent.getLocalBounds());
        ASSERT_TRUE (probe.offered.has_value());
        juce::RectangleList<int> expected (juce::Rectangle<int> (10, 10, 50, 30));
        expected.subtract (cover.getBounds());
        // The cover takes the upper right corner, columns 40 to 59 and rows 10 to 24, and leaves
        // an L whose bounds are still the full 50 by 30. The two points below are what show the
        // corner is missing: (45, 15) lies under the cover, (45, 30) beneath its lower edge.
        EXPECT_EQ (probe.offered->getBounds(), expected.getBounds());
        EXPECT_FALSE (probe.offered->containsPoint ({ 45, 15 }));
        EXPECT_TRUE (probe.offered->containsPoint ({ 45, 30 }));

        // Turned, its pixels are no longer a scaled copy of its coordinates: nothing is offered.
        probe.setTransform (juce::AffineTransform::rotation (0.3f, 35.0f, 25.0f));
        // Filled with an empty list rather than reset: only a paint that ran and was offered
        // nothing can turn it into an empty optional.
        probe.offered = juce::RectangleList<int>();
        (void) parent.createComponentSnapshot (parent.getLocalBounds());
        EXPECT_FALSE (probe.offered.has_value());
    });
}
} // namespace
