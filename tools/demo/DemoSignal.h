#pragma once

#include <vector>

// A deterministic test phrase: a sung-like sawtooth melody (vibrato, soft attack and release)
// with a short noise burst on every beat, so both pitch and transients can be heard.
// Returns `seconds` of mono audio at `sampleRate`, peaking near -6 dBFS.
std::vector<float> makeDemoPhrase (double sampleRate, double seconds);
