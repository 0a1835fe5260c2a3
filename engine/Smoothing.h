#pragma once

#include <cmath>

// Coefficient of a one-pole smoother with time constant `seconds`:
// value += (target - value) * coefficient, once per sample.
inline float onePoleCoefficient (double sampleRate, double seconds)
{
    return (float) (1.0 - std::exp (-1.0 / (sampleRate * seconds)));
}
