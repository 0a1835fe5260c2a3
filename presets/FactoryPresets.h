#pragma once

#include <vector>

// One factory preset: a value for every parameter. Step values are in semitones and are
// turned into positions between the limits when the preset is applied.
struct FactoryPreset
{
    const char* name;
    const char* description;
    float wheel, lowLimit, highLimit;
    bool autoOn;
    int mode, steps;
    bool sync;
    int division;
    float rateMs, glide;
    int snap;
    float grain, mix, output;
    bool spring;
    std::vector<float> stepValues;
    bool glideSync;
    float glidePct, glideCurve;
    bool fine;
    float intensity;
};

// The 26 factory presets in program order (built once, on first use).
const std::vector<FactoryPreset>& getFactoryPresets();

// The position (0 = low limit, 1 = high limit) of a step's pitch between a preset's limits.
float stepPosition (float semitones, float lowLimit, float highLimit);
