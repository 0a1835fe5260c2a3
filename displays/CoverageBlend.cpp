#include "displays/CoverageBlend.h"

namespace
{
// As JUCE's edge tables do it: a whole pixel takes the colour as it is, a part one its share.
void blendOne (juce::PixelARGB& pixel, float coverage, juce::PixelARGB source) noexcept
{
    const auto level = (juce::uint32) (coverage * 255.0f + 0.5f);
    if (level >= 255)
        pixel.blend (source);
    else if (level > 0)
        pixel.blend (source, level);
}
} // namespace

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>

// Four pixels at a time, in 16-bit lanes: level x source >> 8, then what the ink leaves of the
// destination, summed and held at 255, as PixelARGB::blend does it.
void blendCoverage (juce::PixelARGB* pixels, const float* coverage, int count, juce::PixelARGB source) noexcept
{
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16 (0x100), top = _mm_set1_epi16 (0xff);
    const __m128i sourceWords = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) source.getNativeARGB()), zero); // two pixels' worth
    const __m128 levelScale = _mm_set1_ps (255.0f), rounding = _mm_set1_ps (0.5f), one = _mm_set1_ps (1.0f);
    int i = 0;
    for (; i + coverageLanes <= count; i += coverageLanes)
    {
        __m128i levels = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (_mm_min_ps (_mm_loadu_ps (coverage + i), one), levelScale), rounding));
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (levels, _mm_setzero_si128())) == 0xffff)
            continue;
        levels = _mm_sub_epi32 (levels, _mm_cmpeq_epi32 (levels, _mm_set1_epi32 (255))); // a whole pixel takes the whole colour

        // Each level spread over its pixel's four channels, two pixels to a register.
        const __m128i levelWords = _mm_packs_epi32 (levels, levels);                  // l0 l1 l2 l3 (twice)
        const __m128i lowLevels = _mm_unpacklo_epi16 (levelWords, levelWords);        // l0 l0 l1 l1 l2 l2 l3 l3
        const __m128i levels01 = _mm_unpacklo_epi32 (lowLevels, lowLevels);           // l0 x4, l1 x4
        const __m128i levels23 = _mm_unpackhi_epi32 (lowLevels, lowLevels);           // l2 x4, l3 x4

        const __m128i destination = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pixels + i));
        const auto blendTwo = [&] (__m128i dest, __m128i level)
        {
            const __m128i ink = _mm_srli_epi16 (_mm_mullo_epi16 (sourceWords, level), 8);
            const __m128i inkAlpha = _mm_shufflelo_epi16 (_mm_shufflehi_epi16 (ink, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3));
            const __m128i kept = _mm_srli_epi16 (_mm_mullo_epi16 (dest, _mm_sub_epi16 (full, inkAlpha)), 8);
            return _mm_min_epi16 (_mm_add_epi16 (ink, kept), top);
        };
        const __m128i low = blendTwo (_mm_unpacklo_epi8 (destination, zero), levels01);
        const __m128i high = blendTwo (_mm_unpackhi_epi8 (destination, zero), levels23);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (pixels + i), _mm_packus_epi16 (low, high));
    }
    for (; i < count; ++i)
        blendOne (pixels[i], coverage[i], source);
}
#else
void blendCoverage (juce::PixelARGB* pixels, const float* coverage, int count, juce::PixelARGB source) noexcept
{
    for (int i = 0; i < count; ++i)
        blendOne (pixels[i], coverage[i], source);
}
#endif

void blendCoverageWithin (const juce::Image::BitmapData& image, const juce::RectangleList<int>& area, int y,
                          juce::Range<int> columns, const float* coverageByColumn, juce::PixelARGB source) noexcept
{
    auto* line = reinterpret_cast<juce::PixelARGB*> (image.getLinePointer (y));
    for (const auto& clip : area)
    {
        if (y < clip.getY() || y >= clip.getBottom())
            continue;
        const int from = juce::jmax (columns.getStart(), clip.getX()), to = juce::jmin (columns.getEnd(), clip.getRight());
        if (from < to)
            blendCoverage (line + from, coverageByColumn + from, to - from, source);
    }
}
