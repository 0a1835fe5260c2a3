#pragma once

#include "engine/VexotuneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A rotary knob for one parameter: the caption above it, the slider (drawn by the look-and-feel
// in the knob's accent) and the parameter's value text below.
class VexoKnob : public juce::Component
{
public:
    // Without `parameterID` in the processor's tree the knob still shows and moves but drives
    // nothing. A bipolar knob draws its arc from the centre of the range.
    VexoKnob (VexotuneProcessor& processor, const juce::String& parameterID, const juce::String& caption,
              const juce::Colour* accentColour, const juce::String& tooltip, bool bipolar);

    void resized() override;
    void paint (juce::Graphics&) override;
    // The caption and value light up while the pointer is over the knob or drags it.
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent&) override { repaint(); }

    juce::Slider& getSlider() noexcept { return slider; }
    const juce::String& getCaption() const noexcept { return caption; }
    bool isAttached() const noexcept { return attachment != nullptr; }

    static constexpr float rotaryStart = 1.25f * juce::MathConstants<float>::pi;
    static constexpr float rotaryEnd = 2.75f * juce::MathConstants<float>::pi;
    static constexpr int dragPixelsForFullRange = 220;

private:
    juce::Slider slider;
    juce::String caption;
    const juce::Colour* accentColour;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexoKnob)
};
