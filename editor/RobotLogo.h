#pragma once

#include "editor/Drawing.h"
#include "engine/VexotuneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// The animated robot head and the product title in the editor's top-left corner. Its eyes glow
// in the colour of the pitch and tilt with it, the antenna and mouth react to each new step,
// the eyes sway while audio runs and it blinks now and then. A click opens the about sheet.
class RobotLogo : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    explicit RobotLogo (VexotuneProcessor&);

    // Drawn behind the head, so the opaque logo looks transparent over the editor background.
    const juce::Image* backgroundImage = nullptr;
    std::function<void()> onClick;

    void tick (float dt, bool idle);
    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Vertical centre of the eyes: up to 1.8 units higher for +24 semitones, lower for -24.
    static float eyeCentreY (float shownPitch);

    // Blink intervals from a seeded generator instead of the system's, for repeatable tests.
    void setBlinkSeed (juce::int64 seed) { seededRandom.emplace (seed); }

    float getShownPitch() const noexcept { return shownPitch; }
    float getEyeOpen() const noexcept { return eyeOpen; }
    float getBlinkTimer() const noexcept { return blinkTimer; }
    float getAwake() const noexcept { return awake; }
    float getStepPulse() const noexcept { return stepPulse; }
    int getRepaintCount() const noexcept { return repaints; }

private:
    // The head in three layers: the antenna's glowing tip, the head with its visor, the face.
    void drawAntennaTip (juce::Graphics&) const;
    void drawHeadShell (juce::Graphics&) const;
    void drawFace (juce::Graphics&) const;
    void drawTitle (juce::Graphics&) const;

    VexotuneProcessor& processor;
    float elapsed = 0.0f;
    float eyeOpen = 1.0f;
    float blinkTimer = 2.5f;
    float shownPitch = 0.0f;
    float stepPulse = 0.0f;
    float awake = 1.0f;
    juce::uint64 lastRepaintHash = 0;
    int lastStep = -1;
    int repaints = 0;
    CachedLayer titleCache;
    CachedLayer backdrop; // the canvas behind the logo with the antenna, at the window's resolution
    CachedLayer headLayer;
    std::optional<juce::Random> seededRandom;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RobotLogo)
};
