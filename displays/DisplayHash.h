#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

// An order-dependent 64-bit hash of a few numbers: the repaint and cache keys of the displays.
// Each value is folded in by its bit pattern and mixed (splitmix64's finaliser).
class DisplayHash
{
public:
    DisplayHash& add (double value) noexcept
    {
        // -0.0 and +0.0 look the same on screen (a rounded -0.0001 gives -0.0): one pattern.
        if (juce::exactlyEqual (value, 0.0))
            value = 0.0;

        juce::uint64 bits;
        std::memcpy (&bits, &value, sizeof (bits));
        state = mix (state ^ bits);
        return *this;
    }

    // Folds in another key whole.
    DisplayHash& addKey (juce::uint64 key) noexcept
    {
        state = mix (state ^ key);
        return *this;
    }

    juce::uint64 get() const noexcept { return state; }

private:
    static juce::uint64 mix (juce::uint64 z) noexcept
    {
        z += 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    juce::uint64 state = 0x6a09e667f3bcc909ULL;
};
