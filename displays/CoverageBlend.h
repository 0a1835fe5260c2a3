#pragma once

#include <juce_graphics/juce_graphics.h>

// Rows of coverage (0 … 1 a pixel) worked out by our own thin strokes, blended into an image.
// Coverage is worked four pixels at a time; a row's buffer keeps that many spare at its end.
inline constexpr int coverageLanes = 4;

// Blends `source` (premultiplied) into `count` pixels, each at its coverage (more than 1 counts as
// a whole pixel), with the arithmetic JUCE's edge tables blend a solid colour with.
void blendCoverage (juce::PixelARGB* pixels, const float* coverage, int count, juce::PixelARGB source) noexcept;

// The same over the columns `columns` of row `y` of `image`, only where `area` holds them;
// `coverageByColumn[x]` is column x's.
void blendCoverageWithin (const juce::Image::BitmapData& image, const juce::RectangleList<int>& area, int y,
                          juce::Range<int> columns, const float* coverageByColumn, juce::PixelARGB source) noexcept;
