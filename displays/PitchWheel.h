#pragma once

#include "displays/AccessibleValue.h"
#include "displays/DisplayHelpers.h"
#include "displays/RotorShapes.h"
#include "displays/UserToggle.h"
#include "editor/DirectPixels.h"
#include "editor/Drawing.h"
#include "engine/VexotuneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The hand-played bend: a knurled rotor that writes `wheel`, two handles on the scale ring for
// `lowLimit` and `highLimit`, and the SPRING and FINE toggles. Around the rotor it shows what the
// processor really does: the applied pitch (needle), where the glide is heading (tick), the limit
// range shrunk by the intensity, and a seven-segment readout.
class PitchWheel : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    enum class WheelPart { None = 0, Rotor, LowHandle, HighHandle };

    explicit PitchWheel (VexotuneProcessor&);
    ~PitchWheel() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // One display frame, `dt` seconds after the previous one. While `idle` the wheel keeps
    // showing the last pitch it read.
    void tick (float dt, bool idle);

    WheelPart hitTestPart (juce::Point<float> position) const;

    // "+12", "-24", "0", "+0.25"; in the fine view cents: "+37¢".
    juce::String formatPitchValue (float semitones) const;

    // The text of a handle's box: "LO" / "HI", swapped while the limits are crossed.
    juce::String handleLabel (WheelPart handle) const;

    float getViewRange() const noexcept { return viewRange; }
    bool isSpringActive() const noexcept { return springActive; }
    juce::Point<float> getCentre() const noexcept { return centre; }
    float getRingRadius() const noexcept { return ringRadius; }
    float getHubRadius() const noexcept { return 0.4f * 0.74f * ringRadius; } // the hub inside the rotor
    float getRotorAngle() const noexcept { return rotorAngle; } // its pointer's: the pitch's
    // The rotor's teeth turn with it; with reduced motion they stand at the hand-played value.
    float getTeethAngle() const;
    float getStepFlash() const noexcept { return stepFlash; }
    WheelPart getHoverPart() const noexcept { return hoverPart; }
    juce::Button& getFineButton() noexcept { return fineButton; }
    int getRepaintRequests() const noexcept { return repaintRequests; }

    // Scale angle of a value: zero straight up, positive clockwise, ±135° at the view's ends.
    float angleOf (float semitones) const noexcept;

    // The point at `radius` from the centre in the direction `angle` (same convention).
    juce::Point<float> pointAt (float radius, float angle) const noexcept;

    // The mouse angle of a point, on the same convention.
    float angleAt (juce::Point<float> position) const noexcept;

    juce::Point<float> handlePosition (float limitValue) const noexcept;

    // The screen-reader stand-ins of the wheel and the two limits, in that order.
    std::array<AccessibleValue*, 3> getAccessibleValues() noexcept { return { &wheelAccess, &lowAccess, &highAccess }; }

private:
    float plainValue (const juce::RangedAudioParameter* parameter) const;
    static void writePlain (juce::RangedAudioParameter* parameter, float value);
    AccessibleValue::Binding accessTo (juce::RangedAudioParameter* parameter);
    void placeAccessibleValues();
    juce::RangedAudioParameter* limitParameter (WheelPart handle) const;
    void switchFineOn();
    void updateSpringBack (float dt);
    juce::uint64 paintKey() const; // all but what moves with the playing
    juce::uint64 liveKey() const;  // what moves with the playing
    juce::Rectangle<int> liveArea() const;
    juce::RectangleList<int> movingArea() const; // with reduced motion: within liveArea

    // Where the marks that move with the playing lie: the target's tick, the rotor's pointer,
    // the needle and the needle's dot on the ring.
    struct LiveMarks
    {
        juce::Line<float> targetTick, pointer, needle;
        juce::Point<float> needleDot;
    };
    LiveMarks liveMarks() const;

    // Painting (PitchWheelPainting.cpp).
    juce::Colour viewColour (float semitones) const;
    juce::uint64 backgroundKey() const;
    void paintBackground (juce::Graphics&);
    // `pixels`: where `g` lands, for what is drawn straight into them (null: all through JUCE).
    void paintUnderPointer (juce::Graphics&, const DirectPixels* pixels, juce::Colour halo, float teethAngle);
    void paintLimitArc (juce::Graphics&, float from, float to, float strength) const;
    void paintHandle (juce::Graphics&, float value, WheelPart part, CachedLayer& labelCache);
    void drawKeptHandle (juce::Graphics&, CachedLayer& layer, float value, WheelPart part, CachedLayer& labelCache);
    juce::Path handleWedge (float value) const;
    juce::Rectangle<float> handleBox (float value) const;
    void paintCentre (juce::Graphics&, const DirectPixels* pixels, juce::Colour pitch, float hub);

    VexotuneProcessor& processor;
    PlainValues rawValue { processor.parameters };
    juce::RangedAudioParameter* wheel = nullptr;
    juce::RangedAudioParameter* lowLimit = nullptr;
    juce::RangedAudioParameter* highLimit = nullptr;
    juce::ToggleButton springButton { "SPRING" };
    juce::AudioProcessorValueTreeState::ButtonAttachment springAttachment;
    UserToggle fineButton { "FINE" };
    juce::AudioProcessorValueTreeState::ButtonAttachment fineAttachment;
    AccessibleValue wheelAccess, lowAccess, highAccess;

    float viewRange = 24.0f;
    juce::uint64 lastPaintKey = 0, lastLiveKey = 0;
    juce::Point<float> centre;
    float ringRadius = 100.0f;
    CachedLayer backgroundLayer; // with the rotor's body inside its rim, which never turns
    CachedLayer stillLayer;      // with reduced motion: all under the pointer, teeth and halo too
    juce::RectangleList<int> lastMovingArea;
    RotorShapes rotorShapes;
    CachedLayer lowLabelText, highLabelText, unitText, readoutText;
    struct FittedFont
    {
        juce::uint64 key = 0;
        float height = 0.0f, kerning = 0.0f;
    };
    FittedFont unitFit; // the hub's unit, fitted to its chord
    CachedLayer hubLayer, hubDigits;             // the hub's face and its number
    CachedLayer lowHandleLayer, highHandleLayer; // each limit's handle, which moves only with its limit
    float rotorAngle = 0.0f, rotorVelocity = 0.0f;
    float shownPitch = 0.0f, shownTarget = 0.0f;
    EditFollower editFollower;
    int lastStep = -1;
    float stepFlash = 0.0f;
    WheelPart hoverPart = WheelPart::None, dragPart = WheelPart::None;
    float lastDragAngle = 0.0f;
    float dragValue = 0.0f;
    bool springActive = false;
    float springVelocity = 0.0f;
    int repaintRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchWheel)
};
