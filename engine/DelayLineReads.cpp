#include "engine/DelayLineReads.h"

#include "engine/Sse2.h"

namespace delayreads
{
namespace
{
#if ! VEXOTUNE_SSE2
int floorToInt (double x) noexcept
{
    const auto truncated = (int) x;
    return truncated - (int) ((double) truncated > x);
}
#endif

float readScalar (const float* x, const float* w) noexcept
{
    return (x[0] * w[0] + x[2] * w[2]) + (x[1] * w[1] + x[3] * w[3]);
}

float readTwoScalar (const float* a, const float* wa, const float* b, const float* wb) noexcept
{
    float lanes[4];
    for (int j = 0; j < 4; ++j)
        lanes[j] = a[j] * wa[j] + b[j] * wb[j];
    return (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
}

#if VEXOTUNE_SSE2
// Four reads' lane products in, their four sums out, in the shared order.
__m128 sumLanes (__m128 s0, __m128 s1, __m128 s2, __m128 s3) noexcept
{
    const __m128 t0 = _mm_add_ps (_mm_unpacklo_ps (s0, s1), _mm_unpackhi_ps (s0, s1));
    const __m128 t1 = _mm_add_ps (_mm_unpacklo_ps (s2, s3), _mm_unpackhi_ps (s2, s3));
    return _mm_add_ps (_mm_movelh_ps (t0, t1), _mm_movehl_ps (t1, t0));
}
#endif
} // namespace

void planReads (const double* delays, const float* gains, int firstWrite, int mask, int n,
                int* index, float* weights) noexcept
{
#if VEXOTUNE_SSE2
    const __m128d one = _mm_set1_pd (1.0);
    const __m128i indexMask = _mm_set1_epi32 (mask);
    const __m128i previous = _mm_set1_epi32 (1);

    // Two positions: the index before floor (position) and the fraction (in the low two lanes).
    const auto positions = [&] (int i, __m128i& k, __m128& t)
    {
        const __m128i writes = _mm_and_si128 (_mm_add_epi32 (_mm_set1_epi32 (firstWrite + i), _mm_set_epi32 (0, 0, 1, 0)), indexMask);
        const __m128d position = _mm_sub_pd (_mm_cvtepi32_pd (writes), _mm_loadu_pd (delays + i));
        k = _mm_cvttpd_epi32 (position);
        __m128d whole = _mm_cvtepi32_pd (k);
        const __m128d roundedUp = _mm_cmpgt_pd (whole, position); // truncation of a negative fraction
        whole = _mm_sub_pd (whole, _mm_and_pd (roundedUp, one));
        k = _mm_add_epi32 (k, _mm_shuffle_epi32 (_mm_castpd_si128 (roundedUp), _MM_SHUFFLE (3, 3, 2, 0)));
        k = _mm_and_si128 (_mm_sub_epi32 (k, previous), indexMask);
        t = _mm_cvtpd_ps (_mm_sub_pd (position, whole));
    };

    for (int i = 0; i < n; i += 4)
    {
        __m128i k0, k1;
        __m128 t0, t1;
        positions (i, k0, t0);
        positions (i + 2, k1, t1);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (index + i), _mm_unpacklo_epi64 (k0, k1));

        const __m128 t = _mm_movelh_ps (t0, t1);
        const __m128 gain = gains != nullptr ? _mm_loadu_ps (gains + i) : _mm_set1_ps (1.0f);
        const __m128 t2 = _mm_mul_ps (t, t), t3 = _mm_mul_ps (t2, t);
        const auto times = [] (float c, __m128 v) { return _mm_mul_ps (_mm_set1_ps (c), v); };

        // The same expressions as catmullRomWeights, four samples at once.
        __m128 w0 = _mm_mul_ps (gain, _mm_sub_ps (_mm_add_ps (times (-0.5f, t3), t2), times (0.5f, t)));
        __m128 w1 = _mm_mul_ps (gain, _mm_add_ps (_mm_sub_ps (times (1.5f, t3), times (2.5f, t2)), _mm_set1_ps (1.0f)));
        __m128 w2 = _mm_mul_ps (gain, _mm_add_ps (_mm_add_ps (times (-1.5f, t3), times (2.0f, t2)), times (0.5f, t)));
        __m128 w3 = _mm_mul_ps (gain, _mm_sub_ps (times (0.5f, t3), times (0.5f, t2)));
        _MM_TRANSPOSE4_PS (w0, w1, w2, w3);
        _mm_storeu_ps (weights + 4 * i, w0);
        _mm_storeu_ps (weights + 4 * i + 4, w1);
        _mm_storeu_ps (weights + 4 * i + 8, w2);
        _mm_storeu_ps (weights + 4 * i + 12, w3);
    }
#else
    for (int i = 0; i < n; ++i)
    {
        const double position = (double) ((firstWrite + i) & mask) - delays[i];
        const int k = floorToInt (position);
        index[i] = (k - 1) & mask;
        catmullRomWeights ((float) (position - (double) k), gains != nullptr ? gains[i] : 1.0f, weights + 4 * i);
    }
#endif
}

void readOne (const float* line, const int* index, const float* weights, float* out, int n) noexcept
{
    int i = 0;
#if VEXOTUNE_SSE2
    for (; i + 4 <= n; i += 4)
    {
        __m128 s[4];
        for (int j = 0; j < 4; ++j)
            s[j] = _mm_mul_ps (_mm_loadu_ps (line + index[i + j]), _mm_loadu_ps (weights + 4 * (i + j)));
        _mm_storeu_ps (out + i, sumLanes (s[0], s[1], s[2], s[3]));
    }
#endif
    for (; i < n; ++i)
        out[i] = readScalar (line + index[i], weights + 4 * i);
}

void readTwo (const float* line, const int* indexA, const float* weightsA,
              const int* indexB, const float* weightsB, float* out, int n) noexcept
{
    int i = 0;
#if VEXOTUNE_SSE2
    for (; i + 4 <= n; i += 4)
    {
        __m128 s[4];
        for (int j = 0; j < 4; ++j)
            s[j] = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (line + indexA[i + j]), _mm_loadu_ps (weightsA + 4 * (i + j))),
                               _mm_mul_ps (_mm_loadu_ps (line + indexB[i + j]), _mm_loadu_ps (weightsB + 4 * (i + j))));
        _mm_storeu_ps (out + i, sumLanes (s[0], s[1], s[2], s[3]));
    }
#endif
    for (; i < n; ++i)
        out[i] = readTwoScalar (line + indexA[i], weightsA + 4 * i, line + indexB[i], weightsB + 4 * i);
}

void readSliding (const float* line, int firstIndex, const float* weights, float* out, int n) noexcept
{
    // A 4-tap filter; the compiler vectorises it across samples.
    const float* x = line + firstIndex;
    const float w0 = weights[0], w1 = weights[1], w2 = weights[2], w3 = weights[3];
    for (int i = 0; i < n; ++i)
        out[i] = (x[i] * w0 + x[i + 2] * w2) + (x[i + 1] * w1 + x[i + 3] * w3);
}
} // namespace delayreads
