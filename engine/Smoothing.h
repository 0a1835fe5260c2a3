#pragma once

#include <cmath>

// Coefficient of a one-pole smoother with time constant `seconds`:
// value += (target - value) * coefficient, once per sample.
inline float onePoleCoefficient (double sampleRate, double seconds)
{
    return (float) (1.0 - std::exp (-1.0 / (sampleRate * seconds)));
}

// True when a one-pole smoother at `current` would not move on its next step toward `target`:
// it stays where it is, so a block can use it as a constant.
inline bool hasSettled (float current, float target, float coefficient)
{
    const float next = current + (target - current) * coefficient;
    return ! (next < current) && ! (next > current);
}
