#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// A NaN or an infinity reaching a host's mix bus can silence the whole mix, so non-finite input
// samples are treated as silence on the way in.

// True when any sample is NaN or infinite (all exponent bits set). Branch-free, so it vectorises:
// adding one to the exponent of such a sample carries into the sign bit.
inline bool hasNonFinite (const float* samples, int numSamples) noexcept
{
    uint32_t carries = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof bits);
        carries |= (bits & 0x7fffffffu) + 0x00800000u;
    }
    return (carries & 0x80000000u) != 0;
}

inline void replaceNonFiniteWithSilence (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
}
