#pragma once

#include <juce_graphics/juce_graphics.h>

// The interface font: the first installed of a few condensed sans families, else JUCE's default
// sans-serif (chosen once per process).
juce::Font uiFont (float height, int styleFlags = juce::Font::plain, float extraKerning = 0.0f);

// The readout font: the first installed of a few monospaced families, else JUCE's default.
juce::Font monoFont (float height);

// The width of `text` set in `font`, remembered for the last few texts: paints measure the same
// labels frame after frame, and shaping them again costs more than looking them up (on the
// message thread; elsewhere it measures every time).
float textWidth (const juce::Font& font, const juce::String& text);

// `font`, made smaller if needed so that `text` fits `maxWidth`.
juce::Font fitFontToWidth (juce::Font font, const juce::String& text, float maxWidth);
