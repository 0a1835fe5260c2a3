/*
 * Draws thin ellipse outlines by working out, for each pixel near a ring, how much of it the
 * stroke covers. The ellipses are first moved into image pixels and clipped to the paint area.
 * Each image row then gathers coverage from all of them in one shared buffer, keeping the larger
 * value where they overlap. The touched columns are blended once and cleared before the next row,
 * so the buffer has to be all zero whenever a row starts.
 */
#include "displays/EllipseStrokes.h"

#include "displays/CoverageBlend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace ellipsestrokes
{
namespace
{
// An ellipse in image pixels: centre, half-axes, and its first and last row, both inclusive and
// already clipped.
struct Placed
{
    float cx, cy, a, b;
    int firstRow, lastRow;
};

// What every pixel of one ellipse's row shares.
struct RowOfEllipse
{
    // With gy = rowY / b², rowTerm is (rowY / b)², the row's share of r², and gy2 is gy² plus a
    // tiny amount. `cut` is the part of the row's height that belongs to the half being drawn.
    float cx, invA2, gy2, absGy, rowTerm, cut, halfWidth;
};

// Coverage of columns x0 … x1 by one ellipse, kept where more than `slots` holds. The distance
// from the ellipse is taken to first order, (r - 1) / |grad r| with r = |(x / a, y / b)|, and the
// pixel's footprint across it from the gradient's direction. Returns the last column written,
// which whole vectors may take past x1.
#if defined(__SSE2__) || defined(_M_X64)
int coverColumns (const RowOfEllipse& e, float* slots, int x0, int x1) noexcept
{
    const auto all = [] (float v) { return _mm_set1_ps (v); };
    const __m128 signBit = all (-0.0f), one = all (1.0f), zero = _mm_setzero_ps(), half = all (0.5f), threeHalves = all (1.5f);
    const __m128 invA2 = all (e.invA2), gy2 = all (e.gy2), absGy = all (e.absGy), rowTerm = all (e.rowTerm);
    const __m128 cut = all (e.cut), halfWidth = all (e.halfWidth), minusHalfWidth = all (-e.halfWidth);
    // _mm_set_ps takes the highest lane first, so lane 0 gets 0.5, the centre of column x.
    const __m128 steps = _mm_set_ps (3.5f, 2.5f, 1.5f, 0.5f);
    int x = x0;
    // Whole vectors run past the end: columns 10 to 14 take two of them and write up to 17, which
    // is returned. The spare slots make room for this.
    for (; x <= x1; x += coverageLanes)
    {
        const __m128 dx = _mm_add_ps (all ((float) x - e.cx), steps);
        const __m128 gx = _mm_mul_ps (dx, invA2);
        const __m128 g2 = _mm_add_ps (_mm_mul_ps (gx, gx), gy2);
        __m128 invG = _mm_rsqrt_ps (g2);
        // One Newton step sharpens the rough estimate of 1 / sqrt (g2).
        invG = _mm_mul_ps (invG, _mm_sub_ps (threeHalves, _mm_mul_ps (_mm_mul_ps (half, g2), _mm_mul_ps (invG, invG))));
        const __m128 r = _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (dx, gx), rowTerm));
        // For a circle this is exact: radius 100 and dx 101 on the centre row give r = 1.01 and 1
        // / g = 99.01, so a distance of 1 pixel.
        const __m128 distance = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (r, one), r), invG);
        const __m128 footprint = _mm_mul_ps (_mm_add_ps (_mm_andnot_ps (signBit, gx), absGy), invG);
        const __m128 halfFootprint = _mm_mul_ps (half, footprint);
        // The overlap of the pixel's extent with the band. With half width 0.5, distance 0.75 and
        // footprint 1 it is 0.5 - 0.25 = 0.25, a quarter covered.
        const __m128 inside = _mm_sub_ps (_mm_min_ps (_mm_add_ps (distance, halfFootprint), halfWidth),
                                          _mm_max_ps (_mm_sub_ps (distance, halfFootprint), minusHalfWidth));
        const __m128 coverage = _mm_mul_ps (cut, _mm_min_ps (one, _mm_max_ps (zero, _mm_div_ps (inside, footprint))));
        _mm_storeu_ps (slots + x, _mm_max_ps (_mm_loadu_ps (slots + x), coverage));
    }
    return x - 1;
}
#else
// The same formulas one pixel at a time, with an exact root. Changes to either version belong in
// both.
int coverColumns (const RowOfEllipse& e, float* slots, int x0, int x1) noexcept
{
    for (int x = x0; x <= x1; ++x)
    {
        const float dx = (float) x + 0.5f - e.cx;
        const float gx = dx * e.invA2;
        const float invG = 1.0f / std::sqrt (gx * gx + e.gy2);
        const float r = std::sqrt (dx * gx + e.rowTerm);
        const float distance = (r - 1.0f) * r * invG;
        const float footprint = (std::abs (gx) + e.absGy) * invG;
        const float halfFootprint = 0.5f * footprint;
        const float inside = std::min (distance + halfFootprint, e.halfWidth) - std::max (distance - halfFootprint, -e.halfWidth);
        slots[x] = std::max (slots[x], e.cut * std::min (1.0f, std::max (0.0f, inside / footprint)));
    }
    return x1;
}
#endif

} // namespace

void stroke (const DirectPixels& pixels, juce::Span<const Ellipse> ellipses, Part part, float width, juce::Colour colour)
{
    const auto& t = pixels.toImage;
    // The rows are solved for level ellipses, so a rotation cannot be drawn here. mat00 serves as
    // the scale of both axes and of the width.
    jassert (juce::exactlyEqual (t.mat01, 0.0f) && juce::exactlyEqual (t.mat10, 0.0f));
    const float scale = t.mat00;
    const float halfWidth = 0.5f * width * scale;
    const float reach = halfWidth + 0.85f; // the band, a pixel's reach across it (0.71 at most) and a margin
    const auto bounds = pixels.area.getBounds();
    if (bounds.isEmpty() || colour.getAlpha() == 0)
        return;

    std::vector<Placed> placed;
    placed.reserve (ellipses.size());
    // The extents start inside out, so the first ellipse that is kept sets them.
    int top = bounds.getBottom(), bottom = bounds.getY() - 1, left = bounds.getRight(), right = bounds.getX() - 1;
    for (const auto& e : ellipses)
    {
        Placed p { e.centre.x * scale + t.mat02, e.centre.y * scale + t.mat12, e.radiusX * scale, e.radiusY * scale, 0, 0 };
        // Tiny radii are dropped, because the rows divide by their squares.
        if (p.a < 0.01f || p.b < 0.01f)
            continue;
        // A half starts or ends on the row that holds the centre; `cut` later shares that row
        // between the halves.
        const float from = part == Part::lowerHalf ? p.cy : p.cy - p.b - reach;
        const float to = part == Part::upperHalf ? p.cy : p.cy + p.b + reach;
        p.firstRow = juce::jmax (bounds.getY(), (int) std::floor (from));
        p.lastRow = juce::jmin (bounds.getBottom() - 1, (int) std::floor (to));
        if (p.firstRow > p.lastRow)
            continue;
        top = juce::jmin (top, p.firstRow);
        bottom = juce::jmax (bottom, p.lastRow);
        left = juce::jmax (bounds.getX(), juce::jmin (left, (int) std::floor (p.cx - p.a - reach)));
        right = juce::jmin (bounds.getRight() - 1, juce::jmax (right, (int) std::floor (p.cx + p.a + reach)));
        placed.push_back (p);
    }
    if (placed.empty() || left > right)
        return;

    // Each pixel's coverage, the most of any ellipse; four columns to spare, for whole vectors.
    std::vector<float> row ((size_t) (right - left + 1 + coverageLanes), 0.0f);
    std::vector<juce::Range<int>> spans;                         // the row's columns that were covered
    spans.reserve (2 * placed.size());
    const juce::Image::BitmapData data (pixels.image, juce::Image::BitmapData::readWrite);
    const auto source = colour.getPixelARGB();

    for (int y = top; y <= bottom; ++y)
    {
        spans.clear();
        for (const auto& p : placed)
        {
            if (y < p.firstRow || y > p.lastRow)
                continue;

            const float rowY = (float) y + 0.5f - p.cy;
            // With cy at 10.3, row 10 gives the lower half 0.7 and the upper half 0.3, so the two
            // halves together make one whole row.
            const float cut = part == Part::lowerHalf ? juce::jlimit (0.0f, 1.0f, (float) y + 1.0f - p.cy)
                            : part == Part::upperHalf ? juce::jlimit (0.0f, 1.0f, p.cy - (float) y)
                                                      : 1.0f;

            // The ellipse's points whose height can reach this row, and from them the columns.
            const float low = part == Part::lowerHalf ? 0.0f : -p.b, high = part == Part::upperHalf ? 0.0f : p.b;
            const float from = juce::jmax (low, rowY - 0.5f - reach), to = juce::jmin (high, rowY + 0.5f + reach);
            if (from > to || cut <= 0.0f)
                continue;
            // The ellipse is widest at the height nearest its centre and narrowest at the
            // farthest, which gives the outer and inner limits of the columns to visit.
            const float nearest = from <= 0.0f && to >= 0.0f ? 0.0f : juce::jmin (std::abs (from), std::abs (to));
            const float farthest = juce::jmax (std::abs (from), std::abs (to));
            const auto across = [&p] (float h) { return p.a * std::sqrt (juce::jmax (0.0f, 1.0f - juce::square (h / p.b))); };
            // With a = 100, b = 20, width 1 and the row through the centre, outer is 101.35 and
            // inner about 98.2: a few columns at each side instead of some 200.
            const float outer = across (nearest) + reach, inner = across (farthest) - reach;

            const float invA2 = 1.0f / (p.a * p.a), gy = rowY / (p.b * p.b);
            // The tiny addend keeps the gradient's length above zero where both of its parts
            // vanish.
            const float gy2 = gy * gy + 1.0e-20f, absGy = std::abs (gy), rowTerm = rowY * gy;
            const auto cover = [&] (int x0, int x1)
            {
                x0 = juce::jmax (x0, left);
                x1 = juce::jmin (x1, right);
                if (x0 > x1)
                    return;
                const RowOfEllipse rowOf { p.cx, invA2, gy2, absGy, rowTerm, cut, halfWidth };
                // Shifting the pointer by `left` lets image columns index the buffer directly.
                x1 = coverColumns (rowOf, row.data() - left, x0, x1);
                // Columns written past x1 join the span so that they are blended and cleared too;
                // those past `right` are left to the clearing at the row's end.
                spans.push_back ({ x0, juce::jmin (x1, right) + 1 });
            };
            // The two sides meet near the top and bottom of the ellipse, so a single run covers
            // both.
            if (inner <= 0.0f)
            {
                cover ((int) std::floor (p.cx - outer), (int) std::floor (p.cx + outer));
            }
            else
            {
                cover ((int) std::floor (p.cx - outer), (int) std::floor (p.cx - inner));
                cover ((int) std::floor (p.cx + inner), (int) std::floor (p.cx + outer));
            }
        }

        // Each column once, even where spans of two ellipses overlap.
        std::sort (spans.begin(), spans.end(), [] (auto a, auto b) { return a.getStart() < b.getStart(); });
        // The first column not blended yet: after 10 to 20, a span of 15 to 30 blends just 20 to
        // 30. Blending twice would darken a translucent stroke.
        int done = left;
        for (const auto span : spans)
        {
            const int from = juce::jmax (span.getStart(), done), to = span.getEnd();
            if (from >= to)
                continue;
            done = to;
            blendCoverageWithin (data, pixels.area, y, { from, to }, row.data() - left, source);
            std::fill (row.begin() + (from - left), row.begin() + (to - left), 0.0f);
        }
        // Vectors may have written here beyond the last column, where no span reaches.
        std::fill (row.end() - coverageLanes, row.end(), 0.0f);
    }
}
} // namespace ellipsestrokes
