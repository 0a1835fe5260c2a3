/*
 * Draws ring sectors with an outline into an image's pixels from each pixel's signed distances to
 * four edges: two arcs and two straight ends. fill places a sector in image pixels, finds its
 * corners with polar, turns the straight ends into half-planes with endThrough and bounds the
 * result with a clipped box. For each row of that box coverRow writes one buffer of fill coverage
 * and one of outline coverage, and both are then blended, the fill first so that the outline lies
 * over it. Sectors are drawn in the order given, sharing the bitmap and the two row buffers.
 */
#include "displays/SectorFills.h"

#include "displays/CoverageBlend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace sectorfills
{
namespace
{
// A straight end: points p with normal · p > offset lie outside; `across` is a pixel's footprint
// along the normal.
struct End
{
    // The normal has unit length, so normal · p - offset is a distance in pixels. The footprint is
    // kept with its reciprocal because the outline needs the first and the fill the second.
    float nx, ny, offset, invAcross, across;
};

// One sector in the image's pixels, around the image's origin moved to its centre.
struct Placed
{
    // The radii and halfWidth, half the outline's width, are already scaled to pixels.
    float cx, cy, inner, outer, halfWidth;
    End ends[2];
};

// Makes the half-plane bounded by the line through a and b, with its normal pointing away from
// `inside`. For a (0, 0), b (0, 10) and inside (5, 5) the normal starts as (1, 0), is flipped to
// (-1, 0), and points with negative x count as outside.
End endThrough (juce::Point<float> a, juce::Point<float> b, juce::Point<float> inside)
{
    auto n = juce::Point<float> (b.y - a.y, a.x - b.x);
    n /= juce::jmax (1.0e-6f, n.getDistanceFromOrigin());
    if (n.x * (inside.x - a.x) + n.y * (inside.y - a.y) > 0.0f)
        n = -n;
    // The width of a unit square seen along the normal: 1 for an upright or level edge, about 1.41
    // at 45 degrees.
    const float across = std::abs (n.x) + std::abs (n.y);
    return { n.x, n.y, n.x * a.x + n.y * a.y, 1.0f / across, across };
}

// Coverage of columns x0 … x1 of row `dy` (from the centre) by the sector's fill and by its
// outline. Each edge's is the pixel's box footprint across it at the edge's signed distance; the
// fill takes the product of the four, the outline the band around the nearest edge (the largest
// signed distance, which mitres the corners). Whole vectors may run past x1.
#if defined(__SSE2__) || defined(_M_X64)
void coverRow (const Placed& p, float dy, float* fill, float* line, int x0, int x1) noexcept
{
    const auto all = [] (float v) { return _mm_set1_ps (v); };
    // tiny is a floor for the squared distance, so the reciprocal root stays finite at the
    // sector's centre point.
    const __m128 signBit = all (-0.0f), one = all (1.0f), zero = _mm_setzero_ps(), half = all (0.5f), tiny = all (1.0e-12f);
    const __m128 threeHalves = all (1.5f), dy2 = all (dy * dy), absDy = all (std::abs (dy)), vy = all (dy);
    const __m128 inner = all (p.inner), outer = all (p.outer), halfWidth = all (p.halfWidth), minusHalfWidth = all (-p.halfWidth);
    const __m128 steps = _mm_set_ps (3.5f, 2.5f, 1.5f, 0.5f);
    const auto clamp01 = [&] (__m128 v) { return _mm_min_ps (one, _mm_max_ps (zero, v)); };
    // Takes a where the mask's bits are set and b elsewhere; SSE2 has no blend instruction for
    // this.
    const auto pick = [] (__m128 mask, __m128 a, __m128 b) { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); };
    for (int x = x0; x <= x1; x += coverageLanes)
    {
        const __m128 dx = _mm_add_ps (all ((float) x - p.cx), steps);
        const __m128 d2 = _mm_max_ps (_mm_add_ps (_mm_mul_ps (dx, dx), dy2), tiny);
        __m128 invD = _mm_rsqrt_ps (d2);
        // A Newton step sharpens the 12-bit estimate, since d is compared with radii that may be
        // hundreds of pixels and an error there would shift the arcs.
        invD = _mm_mul_ps (invD, _mm_sub_ps (threeHalves, _mm_mul_ps (_mm_mul_ps (half, d2), _mm_mul_ps (invD, invD))));
        const __m128 d = _mm_mul_ps (d2, invD);
        const __m128 acrossCircle = _mm_mul_ps (_mm_add_ps (_mm_andnot_ps (signBit, dx), absDy), invD);

        // Signed distances (outside positive) and their footprints.
        const __m128 beyondOuter = _mm_sub_ps (d, outer), beyondInner = _mm_sub_ps (inner, d);
        __m128 ends[2];
        for (int e = 0; e < 2; ++e)
            ends[e] = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (all (p.ends[e].nx), dx), _mm_mul_ps (all (p.ends[e].ny), vy)), all (p.ends[e].offset));

        const __m128 invCircle = _mm_rcp_ps (acrossCircle);
        // A distance of zero gives a coverage of a half; half a footprint inwards gives 1, half a
        // footprint outwards 0.
        __m128 cover = _mm_mul_ps (clamp01 (_mm_sub_ps (half, _mm_mul_ps (beyondOuter, invCircle))),
                                   clamp01 (_mm_sub_ps (half, _mm_mul_ps (beyondInner, invCircle))));
        for (int e = 0; e < 2; ++e)
            cover = _mm_mul_ps (cover, clamp01 (_mm_sub_ps (half, _mm_mul_ps (ends[e], all (p.ends[e].invAcross)))));
        _mm_storeu_ps (fill + x, cover);

        // The largest of the four distances is the nearest edge's for a pixel inside. Each
        // comparison carries the footprint of the winning edge along, because the band below is
        // measured across that edge.
        __m128 nearest = _mm_max_ps (beyondOuter, beyondInner), across = acrossCircle;
        for (int e = 0; e < 2; ++e)
        {
            const __m128 further = _mm_cmpgt_ps (ends[e], nearest);
            nearest = pick (further, ends[e], nearest);
            across = pick (further, all (p.ends[e].across), across);
        }
        const __m128 halfAcross = _mm_mul_ps (half, across);
        // The overlap of the pixel's interval, nearest ± across / 2, with the band ± halfWidth.
        // With nearest 0.5, across 1 and halfWidth 0.5 the pixel spans 0 to 1 and the band ends at
        // 0.5, so half the pixel is covered. A line thinner than a pixel gets its width's share.
        const __m128 inside = _mm_sub_ps (_mm_min_ps (_mm_add_ps (nearest, halfAcross), halfWidth),
                                          _mm_max_ps (_mm_sub_ps (nearest, halfAcross), minusHalfWidth));
        // The overlap is negative for a pixel clear of the band; the clamp makes that zero.
        _mm_storeu_ps (line + x, clamp01 (_mm_mul_ps (inside, _mm_rcp_ps (across))));
    }
}
#else
void coverRow (const Placed& p, float dy, float* fill, float* line, int x0, int x1) noexcept
{
    const auto clamp01 = [] (float v) { return std::min (1.0f, std::max (0.0f, v)); };
    for (int x = x0; x <= x1; ++x)
    {
        const float dx = (float) x + 0.5f - p.cx;
        const float d = std::max (1.0e-6f, std::sqrt (dx * dx + dy * dy));
        const float acrossCircle = (std::abs (dx) + std::abs (dy)) / d;
        const float beyondOuter = d - p.outer, beyondInner = p.inner - d;
        float cover = clamp01 (0.5f - beyondOuter / acrossCircle) * clamp01 (0.5f - beyondInner / acrossCircle);
        float nearest = std::max (beyondOuter, beyondInner), across = acrossCircle;
        for (const auto& end : p.ends)
        {
            const float beyond = end.nx * dx + end.ny * dy - end.offset;
            cover *= clamp01 (0.5f - beyond * end.invAcross);
            // The strict comparison keeps the earlier edge on a tie, as the vector form's mask
            // does.
            if (beyond > nearest)
            {
                nearest = beyond;
                across = end.across;
            }
        }
        fill[x] = cover;
        const float inside = std::min (nearest + 0.5f * across, p.halfWidth) - std::max (nearest - 0.5f * across, -p.halfWidth);
        line[x] = clamp01 (inside / across);
    }
}
#endif

// Zero points up and angles grow clockwise because y runs downwards: polar (10, pi / 2) is (10,
// 0).
juce::Point<float> polar (float radius, float angle)
{
    return { std::sin (angle) * radius, -std::cos (angle) * radius };
}
} // namespace

void fill (const DirectPixels& pixels, juce::Span<const Sector> sectors, juce::Colour fillColour, float outlineWidth, juce::Colour outlineColour)
{
    const auto& t = pixels.toImage;
    jassert (juce::exactlyEqual (t.mat01, 0.0f) && juce::exactlyEqual (t.mat10, 0.0f));
    const float scale = t.mat00;
    const auto bounds = pixels.area.getBounds();
    if (bounds.isEmpty())
        return;

    const juce::Image::BitmapData data (pixels.image, juce::Image::BitmapData::readWrite);
    const auto fillSource = fillColour.getPixelARGB(), outlineSource = outlineColour.getPixelARGB();
    // Kept outside the loop so that later sectors can reuse the memory.
    std::vector<float> fillRow, lineRow;

    for (const auto& s : sectors)
    {
        Placed p { s.centre.x * scale + t.mat02, s.centre.y * scale + t.mat12, s.innerRadius * scale, s.outerRadius * scale,
                   0.5f * outlineWidth * scale, {} };
        // The corners follow the outline: along the outer arc clockwise, then back along the inner
        // one. So innerFrom has the larger angle and faces outerTo.
        const auto outerFrom = polar (p.outer, s.angle - s.outerHalfAngle), outerTo = polar (p.outer, s.angle + s.outerHalfAngle);
        const auto innerFrom = polar (p.inner, s.angle + s.innerHalfAngle), innerTo = polar (p.inner, s.angle - s.innerHalfAngle);
        // A point between the arcs on the sector's axis tells endThrough which side is inside. The
        // ends need not be radial, as the arcs may have different half angles.
        const auto middle = polar (0.5f * (p.inner + p.outer), s.angle);
        p.ends[0] = endThrough (outerTo, innerFrom, middle);
        p.ends[1] = endThrough (innerTo, outerFrom, middle);

        // The box: the corners and points along the outer arc, with the outline's and a pixel's reach.
        float x0 = std::min (innerFrom.x, innerTo.x), x1 = std::max (innerFrom.x, innerTo.x);
        float y0 = std::min (innerFrom.y, innerTo.y), y1 = std::max (innerFrom.y, innerTo.y);
        // Nine points a quarter of the half angle apart run from one outer corner to the other.
        // With a half angle of 0.36 they are 0.09 apart, and at radius 100 the arc bulges only
        // about 0.1 px beyond them, well within the margin added below.
        for (int k = 0; k <= 8; ++k)
        {
            const auto onArc = polar (p.outer, s.angle - s.outerHalfAngle + (float) k * s.outerHalfAngle / 4.0f);
            x0 = std::min (x0, onArc.x);
            x1 = std::max (x1, onArc.x);
            y0 = std::min (y0, onArc.y);
            y1 = std::max (y1, onArc.y);
        }
        const auto pixelBox = juce::Rectangle<float>::leftTopRightBottom (x0, y0, x1, y1).translated (p.cx, p.cy)
                                  .expanded (p.halfWidth + 2.0f).getSmallestIntegerContainer().getIntersection (bounds);
        if (pixelBox.isEmpty())
            continue;

        const int left = pixelBox.getX(), width = pixelBox.getWidth();
        // Sized for this sector's box plus the columns a last vector may write beyond it.
        fillRow.assign ((size_t) (width + coverageLanes), 0.0f);
        lineRow.assign ((size_t) (width + coverageLanes), 0.0f);
        for (int y = pixelBox.getY(); y < pixelBox.getBottom(); ++y)
        {
            // Rows are measured at pixel centres. The pointers are shifted by left so that
            // coverRow and the blend index them by image column.
            coverRow (p, (float) y + 0.5f - p.cy, fillRow.data() - left, lineRow.data() - left, left, pixelBox.getRight() - 1);
            const juce::Range<int> columns (left, pixelBox.getRight());
            blendCoverageWithin (data, pixels.area, y, columns, fillRow.data() - left, fillSource);
            blendCoverageWithin (data, pixels.area, y, columns, lineRow.data() - left, outlineSource);
        }
    }
}
} // namespace sectorfills
