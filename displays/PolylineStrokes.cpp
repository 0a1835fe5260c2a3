#include "displays/PolylineStrokes.h"

#include "displays/CoverageBlend.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace polylinestrokes
{
namespace
{
// The least fall a segment may have for its run across, where its level cuts still lie within a
// pixel of JUCE's mitred joins.
constexpr float steepest = 0.125f;

// Coverage slots for the pixels a call may touch, with room at each row's end for whole vectors,
// and each row's first and last column touched.
struct Canvas
{
    int left = 0, top = 0, right = -1, bottom = -1;
    size_t stride = 0;
    std::vector<float> coverage;
    std::vector<int> first, last;

    void reset (int l, int t, int r, int b)
    {
        left = l, top = t, right = r, bottom = b;
        stride = (size_t) (right - left + 1 + coverageLanes);
        const auto rows = (size_t) (bottom - top + 1);
        coverage.assign (rows * stride, 0.0f);
        first.assign (rows, INT_MAX);
        last.assign (rows, INT_MIN);
    }
    float* row (int y) noexcept { return coverage.data() + (size_t) (y - top) * stride - left; }
    void touch (int y, int x0, int x1) noexcept
    {
        auto& f = first[(size_t) (y - top)];
        auto& l = last[(size_t) (y - top)];
        f = std::min (f, x0);
        l = std::max (l, x1);
    }
};

// The share of a box on the near side of a line at `distance` from its centre: across the line the
// box's area spreads as a trapezoid, the sum of its sides `wide` and `narrow` projected onto the
// line's normal, whose integral is a sum of squared ramps. Worked for four columns at once.
struct Box
{
    float wide, narrow, scaleBy; // scaleBy: the box's area over 2 x wide x narrow
};

#if defined(__SSE2__) || defined(_M_X64)
using Lanes = __m128;
inline Lanes lanes (float v) noexcept { return _mm_set1_ps (v); }
inline Lanes rampSquared (Lanes z) noexcept
{
    const Lanes r = _mm_max_ps (z, _mm_setzero_ps());
    return _mm_mul_ps (r, r);
}
inline Lanes shareBelow (Lanes distance, const Box& box) noexcept
{
    const Lanes f = _mm_add_ps (distance, lanes (0.5f * (box.wide + box.narrow)));
    const Lanes sum = _mm_sub_ps (_mm_add_ps (rampSquared (f), rampSquared (_mm_sub_ps (f, lanes (box.wide + box.narrow)))),
                                  _mm_add_ps (rampSquared (_mm_sub_ps (f, lanes (box.narrow))), rampSquared (_mm_sub_ps (f, lanes (box.wide)))));
    return _mm_mul_ps (sum, lanes (box.scaleBy));
}

// Adds the band's coverage to columns x0 … x0 + 3 of `slots`, each `distance` + k x `step` from it.
inline void coverFour (float* slots, float distance, float step, float halfWidth, const Box& box) noexcept
{
    const Lanes d = _mm_add_ps (lanes (distance), _mm_mul_ps (lanes (step), _mm_set_ps (3.0f, 2.0f, 1.0f, 0.0f)));
    const Lanes coverage = _mm_sub_ps (shareBelow (_mm_sub_ps (lanes (halfWidth), d), box),
                                       shareBelow (_mm_sub_ps (lanes (-halfWidth), d), box));
    _mm_storeu_ps (slots, _mm_add_ps (_mm_loadu_ps (slots), coverage));
}
#else
inline float rampSquared (float z) noexcept
{
    const float r = std::max (z, 0.0f);
    return r * r;
}
inline float shareBelow (float distance, const Box& box) noexcept
{
    const float f = distance + 0.5f * (box.wide + box.narrow);
    return (rampSquared (f) - rampSquared (f - box.narrow) - rampSquared (f - box.wide) + rampSquared (f - box.wide - box.narrow))
         * box.scaleBy;
}
inline void coverFour (float* slots, float distance, float step, float halfWidth, const Box& box) noexcept
{
    for (int k = 0; k < 4; ++k, distance += step)
        slots[k] += shareBelow (halfWidth - distance, box) - shareBelow (-halfWidth - distance, box);
}
#endif

// A piece of a row is a box 1 wide and `height` high: across a band whose normal has sizes nx and
// ny it spans nx + ny x height.
Box pieceOfRow (float nx, float ny, float height) noexcept
{
    const float across = ny * height;
    const float wide = std::max (nx, across), narrow = std::max (std::min (nx, across), 1.0e-3f);
    return { wide, narrow, height * 0.5f / (wide * narrow) };
}

// The segment's band `halfWidth` to either side, over the rows it spans, each piece of a row
// between its ends covered by the band exactly: joins and the line's ends are cut level, which
// for lines that run down lies within a fraction of a pixel of JUCE's mitred joins and square ends.
void cover (Canvas& canvas, juce::Point<float> a, juce::Point<float> b, float halfWidth)
{
    const auto d = b - a;
    const float length = d.getDistanceFromOrigin();
    const float nx = std::abs (d.y) / length, ny = std::abs (d.x) / length; // the normal's sizes
    const float slope = d.x / d.y, reach = halfWidth * length / d.y;        // across a row

    const auto wholeRow = pieceOfRow (nx, ny, 1.0f);

    const int y0 = juce::jmax (canvas.top, (int) std::floor (a.y));
    const int y1 = juce::jmin (canvas.bottom, (int) std::ceil (b.y) - 1);
    for (int y = y0; y <= y1; ++y)
    {
        const float from = std::max ((float) y, a.y), to = std::min ((float) y + 1.0f, b.y), height = to - from;
        if (height <= 0.0f)
            continue;

        // The band's centre at the piece's middle, and the columns it reaches.
        const float middle = 0.5f * (from + to), centreX = a.x + slope * (middle - a.y);
        const float spread = 0.5f * height * std::abs (slope) + reach;
        const int x0 = juce::jmax (canvas.left, (int) std::floor (centreX - spread));
        const int x1 = juce::jmin (canvas.right, (int) std::floor (centreX + spread));
        if (x0 > x1)
            continue;

        const auto box = height < 1.0f ? pieceOfRow (nx, ny, height) : wholeRow;
        float* slots = canvas.row (y);
        // Distance from the band's centre line along its normal: the columns' centres' offsets.
        for (int x = x0; x <= x1; x += coverageLanes)
            coverFour (slots + x, ((float) x + 0.5f - centreX) * nx, nx, halfWidth, box);
        canvas.touch (y, x0, x1);
    }
}
} // namespace

bool stroke (const DirectPixels& pixels, juce::Span<const juce::Point<float>> points, int pointsPerLine, float width, juce::Colour colour)
{
    const auto& t = pixels.toImage;
    jassert (juce::exactlyEqual (t.mat01, 0.0f) && juce::exactlyEqual (t.mat10, 0.0f));
    const float scale = t.mat00;
    const float halfWidth = 0.5f * width * scale;

    // The points in the image's pixels; each segment must fall, and the lines' box takes in how
    // far each segment's band reaches across a row.
    std::vector<juce::Point<float>> placed;
    placed.reserve (points.size());
    float minX = 1.0e9f, minY = 1.0e9f, maxX = -1.0e9f, maxY = -1.0e9f, reach = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const juce::Point<float> q (points[i].x * scale + t.mat02, points[i].y * scale + t.mat12);
        if (pointsPerLine < 2)
            return false;
        if (i % (size_t) pointsPerLine != 0)
        {
            const auto d = q - placed.back();
            if (! (d.y > 0.0f && d.y >= steepest * std::abs (d.x)))
                return false;
            reach = std::max (reach, halfWidth * d.getDistanceFromOrigin() / d.y);
        }
        minX = std::min (minX, q.x);
        maxX = std::max (maxX, q.x);
        minY = std::min (minY, q.y);
        maxY = std::max (maxY, q.y);
        placed.push_back (q);
    }

    const auto bounds = pixels.area.getBounds();
    if (bounds.isEmpty() || colour.getAlpha() == 0 || placed.empty())
        return true;

    reach += 1.0f;
    const int left = juce::jmax (bounds.getX(), (int) std::floor (minX - reach)), top = juce::jmax (bounds.getY(), (int) std::floor (minY));
    const int right = juce::jmin (bounds.getRight() - 1, (int) std::floor (maxX + reach));
    const int bottom = juce::jmin (bounds.getBottom() - 1, (int) std::floor (maxY));
    if (left > right || top > bottom)
        return true;
    Canvas canvas;
    canvas.reset (left, top, right, bottom);

    for (size_t start = 0; start + (size_t) pointsPerLine <= placed.size(); start += (size_t) pointsPerLine)
        for (int k = 0; k + 1 < pointsPerLine; ++k)
            cover (canvas, placed[start + (size_t) k], placed[start + (size_t) k + 1], halfWidth);

    const juce::Image::BitmapData data (pixels.image, juce::Image::BitmapData::readWrite);
    const auto source = colour.getPixelARGB();
    for (int y = canvas.top; y <= canvas.bottom; ++y)
    {
        const int first = canvas.first[(size_t) (y - canvas.top)], last = canvas.last[(size_t) (y - canvas.top)];
        if (first > last)
            continue;
        blendCoverageWithin (data, pixels.area, y, { first, last + 1 }, canvas.row (y), source);
    }
    return true;
}
} // namespace polylinestrokes
