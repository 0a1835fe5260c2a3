#pragma once

#include "editor/DirectPixels.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// Levels 0 … 1 of the 42 spectrum bands, 40 Hz to 16 kHz.
using BandLevels = std::array<float, 42>;

// A falling sand grain: x in units of the glass's widest radius, y in glass heights (0 at the
// neck, +1 at the bottom rim), speed in glass heights per second.
struct SandGrain
{
    float x = 0.0f, y = 0.0f, velocity = 0.0f;
};

// The time glass itself, as one frame sees it: a pseudo-3D hourglass whose top bulb bulges with
// the input spectrum and whose bottom bulb bulges with the output spectrum, rings and meridians
// turning with the spin, a frame of three posts and two caps, sand that drains over one pattern
// cycle, the falling stream, and the half-turn flip. Glass heights run from -1 (top rim) through
// 0 (neck) to +1 (bottom rim). It keeps no state between frames.
class GlassBody
{
public:
    static constexpr int profilePoints = 49;
    static constexpr int glintCount = 30;

    struct Frame
    {
        juce::Point<float> centre;
        float halfHeight = 100.0f, maxRadius = 60.0f;
        juce::Colour glass;
        float spinAngle = 0.0f, clock = 0.0f, stepFlash = 0.0f, cycleFraction = 0.0f, flipProgress = -1.0f;
        const BandLevels* inputBands = nullptr;
        const BandLevels* outputBands = nullptr;
        const std::vector<SandGrain>* grains = nullptr;
        const DirectPixels* pixels = nullptr; // where the paint lands, for what is drawn straight into it
    };

    explicit GlassBody (const Frame&);

    void draw (juce::Graphics&) const;

    // The same picture in three layers, for a glass that is not flipping: what lies behind the
    // sand, the sand with its stream, and what lies in front of it.
    void drawBehindSand (juce::Graphics&) const;
    void drawSandAndStream (juce::Graphics&) const;
    void drawInFrontOfSand (juce::Graphics&) const;

    // Where the sand, its glints, the stream and the grains lie: all that moves of a glass that
    // stands still.
    juce::Rectangle<float> sandBounds() const;

    // The level of `bands` at distance `d` from the neck: band 41 at the neck, band 0 at the rims.
    static float bandLevel (const BandLevels& bands, float d) noexcept;

    // Eased flip: slow start, fast middle, soft landing; 0 … 1.
    static float flipEasing (float progress) noexcept;

    static float profileHeight (int k) noexcept { return -1.0f + 2.0f * (float) k / (float) (profilePoints - 1); }

    float profileRadius (int k) const noexcept { return radii[(size_t) k]; }
    float radiusAt (float y) const noexcept;

    // Height of each ellipse over its width: the viewing angle, wobbling slowly.
    float tilt() const noexcept { return tiltRatio; }

    // 1 while flipping (all the sand below), else the share of the cycle that has run.
    float sandAmount() const noexcept { return amount; }

    struct SandSpan
    {
        bool shown = false;
        float surface = 0.0f, floor = 0.0f; // glass heights
    };
    SandSpan topSand() const noexcept;
    SandSpan bottomSand() const noexcept;

    // The glints of one sand body that show now, as screen points.
    std::vector<juce::Point<float>> glints (const SandSpan&) const;

private:
    float screenY (float y) const noexcept { return frame.centre.y + y * frame.halfHeight; }
    bool flipping() const noexcept { return frame.flipProgress >= 0.0f; }
    // Where the rings and the floor's glow can be drawn straight into the paint's pixels: not while a
    // flip turns the glass.
    const DirectPixels* directPixels() const noexcept { return flipping() ? nullptr : frame.pixels; }
    juce::Path profileSide (int from, int to, float side, float share) const;

    void drawFloorGlow (juce::Graphics&) const;
    void drawPosts (juce::Graphics&, bool front) const;
    void drawCap (juce::Graphics&, float offset) const;
    void drawBackFill (juce::Graphics&) const;
    void drawRings (juce::Graphics&, bool frontHalves) const;
    void drawMeridians (juce::Graphics&, int kind) const;
    void drawSand (juce::Graphics&, const SandSpan&, bool bottomBulb) const;
    void drawStream (juce::Graphics&) const;
    void drawOutline (juce::Graphics&) const;
    void drawHighlight (juce::Graphics&) const;

    Frame frame;
    float tiltRatio = 0.21f, amount = 0.0f;
    float topAverage = 0.0f, bottomAverage = 0.0f;
    std::array<float, profilePoints> radii {};
};
