/*
 * Draws a fading ellipse, optionally with a round hole, straight into an image's pixels. fill
 * converts the glow to image pixels, clips its rows and columns to the paint's area, and gives
 * every row a Row of shared terms and one or two column spans. For each non-empty span
 * levelColumns writes fade times edge coverage into a float buffer, which blendCoverageWithin then
 * applies to the bitmap with the colour. The buffer is addressed by image column through a shifted
 * pointer, and levelColumns has a four-lane and a scalar form chosen at compile time.
 */
#include "displays/RadialFade.h"

#include "displays/CoverageBlend.h"

#include <cmath>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace radialfade
{
namespace
{
// What every pixel of one row shares, in the image's pixels.
struct Row
{
    // With a and b the ellipse's radii: invA2 is 1 / a², gy is dy / b² and rowTerm is dy² / b², so
    // a pixel only has to add its own dx terms. invFade is the reciprocal of the fade radius.
    float cx, dy, invA2, gy, rowTerm, hole, invFade;
    float radius; // of a circle, whose edge is as far from a pixel as its centre less the radius; else 0
};

// The level of columns x0 … x1 (the colour's share there): the fade at the pixel's centre times
// its coverage by the ellipse and by what the hole leaves. Each edge's coverage is the pixel's
// box footprint across it at the edge's first-order distance. Whole vectors may run past x1.
#if defined(__SSE2__) || defined(_M_X64)
// Square roots and quotients from the processor's estimates (12 bits, one Newton step for the
// distances): a glow's level needs no more.
void levelColumns (const Row& row, float* levels, int x0, int x1) noexcept
{
    const auto all = [] (float v) { return _mm_set1_ps (v); };
    // -0.0f has only its sign bit set, so an andnot with signBit gives an absolute value.
    const __m128 signBit = all (-0.0f), one = all (1.0f), zero = _mm_setzero_ps(), half = all (0.5f), tiny = all (1.0e-20f);
    const __m128 threeHalves = all (1.5f);
    const __m128 dy2 = all (row.dy * row.dy), absDy = all (std::abs (row.dy)), invA2 = all (row.invA2);
    const __m128 absGy = all (std::abs (row.gy)), rowTerm = all (row.rowTerm), hole = all (row.hole), invFade = all (row.invFade);
    // _mm_set_ps takes the highest lane first, so lane 0 holds 0.5, the centre of column x.
    const __m128 steps = _mm_set_ps (3.5f, 2.5f, 1.5f, 0.5f);
    const auto squareRoot = [&] (__m128 v)
    {
        // At zero the estimate would be infinite and the product with v not a number, hence the
        // floor.
        v = _mm_max_ps (v, tiny);
        __m128 inverse = _mm_rsqrt_ps (v);
        // One Newton step for 1 / sqrt (v): y becomes y (1.5 - 0.5 v y²). Multiplying by v
        // afterwards turns it into sqrt (v).
        inverse = _mm_mul_ps (inverse, _mm_sub_ps (threeHalves, _mm_mul_ps (_mm_mul_ps (half, v), _mm_mul_ps (inverse, inverse))));
        return _mm_mul_ps (v, inverse);
    };
    const bool holed = row.hole > 0.0f, circle = row.radius > 0.0f;
    const __m128 radius = all (row.radius);
    for (int x = x0; x <= x1; x += coverageLanes)
    {
        const __m128 dx = _mm_add_ps (all ((float) x - row.cx), steps);
        const __m128 d = squareRoot (_mm_add_ps (_mm_mul_ps (dx, dx), dy2));
        const __m128 fade = _mm_max_ps (zero, _mm_sub_ps (one, _mm_mul_ps (d, invFade)));

        // A pixel's footprint across a circle is (|dx| + |dy|) / d. Only the reciprocal of the sum
        // is kept here; the factor d is applied where the outer circle and the hole use it.
        const __m128 invAcrossCircle = _mm_rcp_ps (_mm_add_ps (_mm_add_ps (_mm_andnot_ps (signBit, dx), absDy), tiny));
        __m128 outside;
        if (circle)
        {
            // Distance over footprint. With dx 3, dy 4 and radius 4.5, d is 5 and this is 0.5 * 5
            // / 7 = 0.36, which leaves a coverage of 0.14.
            outside = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (d, radius), d), invAcrossCircle);
        }
        else
        {
            const __m128 gx = _mm_mul_ps (dx, invA2);
            // rho is 1 on the ellipse and its gradient is (gx, gy) / rho, so (rho - 1) rho / (|gx|
            // + |gy|) is the first-order distance in footprints.
            const __m128 rho = squareRoot (_mm_add_ps (_mm_mul_ps (dx, gx), rowTerm));
            const __m128 acrossEllipse = _mm_add_ps (_mm_add_ps (_mm_andnot_ps (signBit, gx), absGy), tiny);
            outside = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (rho, one), rho), _mm_rcp_ps (acrossEllipse));
        }
        __m128 level = _mm_mul_ps (fade, _mm_min_ps (one, _mm_max_ps (zero, _mm_sub_ps (half, outside))));

        if (holed)
        {
            // Positive outside the hole, so it is added to a half where the outer edge's distance
            // is subtracted.
            const __m128 beyond = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (d, hole), d), invAcrossCircle);
            level = _mm_mul_ps (level, _mm_min_ps (one, _mm_max_ps (zero, _mm_add_ps (half, beyond))));
        }
        _mm_storeu_ps (levels + x, level);
    }
}
#else
// Computes the same quantities with std::sqrt and true divisions, one column at a time, and writes
// nothing past x1.
void levelColumns (const Row& row, float* levels, int x0, int x1) noexcept
{
    for (int x = x0; x <= x1; ++x)
    {
        const float dx = (float) x + 0.5f - row.cx;
        const float d = std::sqrt (dx * dx + row.dy * row.dy);
        const float fade = std::max (0.0f, 1.0f - d * row.invFade);
        float outside = 0.0f;
        if (row.radius > 0.0f)
        {
            outside = (d - row.radius) * d / (std::abs (dx) + std::abs (row.dy) + 1.0e-20f);
        }
        else
        {
            const float gx = dx * row.invA2;
            const float rho = std::sqrt (dx * gx + row.rowTerm);
            outside = (rho - 1.0f) * rho / (std::abs (gx) + std::abs (row.gy) + 1.0e-20f);
        }
        float level = fade * std::min (1.0f, std::max (0.0f, 0.5f - outside));
        if (row.hole > 0.0f)
        {
            const float beyond = (d - row.hole) * d / (std::abs (dx) + std::abs (row.dy) + 1.0e-20f);
            level *= std::min (1.0f, std::max (0.0f, 0.5f + beyond));
        }
        levels[x] = level;
    }
}
#endif
} // namespace

void fill (const DirectPixels& pixels, const Glow& glow, juce::Colour colour)
{
    const auto& t = pixels.toImage;
    // Only a scale and an offset are handled, and mat00 serves as the scale of both axes.
    jassert (juce::exactlyEqual (t.mat01, 0.0f) && juce::exactlyEqual (t.mat10, 0.0f));
    const float scale = t.mat00;
    const float cx = glow.centre.x * scale + t.mat02, cy = glow.centre.y * scale + t.mat12;
    const float a = glow.radiusX * scale, b = glow.radiusY * scale, hole = juce::jmax (0.0f, glow.holeRadius * scale);
    const float fade = glow.fadeRadius * scale;
    const auto bounds = pixels.area.getBounds();
    // Besides skipping invisible glows, this keeps the divisions by a², b² and the fade radius
    // below away from zero.
    if (bounds.isEmpty() || colour.getAlpha() == 0 || a < 0.01f || b < 0.01f || fade < 0.01f)
        return;

    const int top = juce::jmax (bounds.getY(), (int) std::floor (cy - b - 1.0f));
    const int bottom = juce::jmin (bounds.getBottom() - 1, (int) std::floor (cy + b + 1.0f));
    const int left = juce::jmax (bounds.getX(), (int) std::floor (cx - a - 1.0f));
    const int right = juce::jmin (bounds.getRight() - 1, (int) std::floor (cx + a + 1.0f));
    if (top > bottom || left > right)
        return;

    // The extra lanes take what the last vector writes beyond the right column.
    std::vector<float> levels ((size_t) (right - left + 1 + coverageLanes), 0.0f);
    const juce::Image::BitmapData data (pixels.image, juce::Image::BitmapData::readWrite);
    const auto source = colour.getPixelARGB();
    const float invA2 = 1.0f / (a * a);

    for (int y = top; y <= bottom; ++y)
    {
        const float dy = (float) y + 0.5f - cy, gy = dy / (b * b);
        // Exactly equal radii select the circle's formula, which saves the second square root per
        // pixel; a radius of 0 selects the ellipse's.
        const Row row { cx, dy, invA2, gy, dy * gy, hole, 1.0f / fade, juce::exactlyEqual (a, b) ? a : 0.0f };

        // The ellipse's columns on this row, a pixel to spare, less those deep inside the hole.
        const float nearest = juce::jmax (0.0f, std::abs (dy) - 1.0f);
        // Past this test nearest / b is below 1, so the square root for across has a positive
        // argument.
        if (nearest >= b)
            continue;
        // The half width is taken one pixel nearer the centre, where the ellipse is wider: with a
        // = b = 10 and dy 7, nearest is 6 and across is 8 + 1 = 9.
        const float across = a * std::sqrt (1.0f - juce::square (nearest / b)) + 1.0f;
        // Half the width of the columns to leave out, drawn in from the hole's edge so its soft
        // rim is still computed. A hole of 11.5 at dy 6 gives sqrt (100 - 36) - 1.5 = 6.5; a row
        // beyond the hole gives -1.5 and fails the test below.
        const float holeAcross = std::sqrt (juce::jmax (0.0f, juce::square (hole - 1.5f) - dy * dy)) - 1.5f;
        const int x0 = juce::jmax (left, (int) std::floor (cx - across)), x1 = juce::jmin (right, (int) std::floor (cx + across));
        juce::Range<int> spans[2] = { { x0, x1 + 1 }, {} };
        if (hole > 1.5f && holeAcross > 0.0f)
        {
            spans[0] = { x0, juce::jmax (x0, (int) std::ceil (cx - holeAcross)) };
            spans[1] = { juce::jmin (x1 + 1, (int) std::floor (cx + holeAcross)), x1 + 1 };
        }

        for (const auto span : spans)
        {
            if (span.isEmpty())
                continue;
            // levelColumns takes its last column inclusively, while a Range ends one past it. Each
            // span is blended before the next is computed, because both share the buffer.
            levelColumns (row, levels.data() - left, span.getStart(), span.getEnd() - 1);
            blendCoverageWithin (data, pixels.area, y, span, levels.data() - left, source);
        }
    }
}
} // namespace radialfade
