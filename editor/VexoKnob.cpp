#include "editor/VexoKnob.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"

namespace
{
constexpr int captionHeight = 14;
constexpr int valueHeight = 16;
} // namespace

VexoKnob::VexoKnob (VexotuneProcessor& processor, const juce::String& parameterID, const juce::String& captionText,
                    const juce::Colour* accent, const juce::String& tooltip, bool bipolar)
    : caption (captionText), accentColour (accent)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0); // the knob paints its own value
    slider.setRotaryParameters (rotaryStart, rotaryEnd, true);
    slider.setMouseDragSensitivity (dragPixelsForFullRange);
    // Plain dragging stays linear; Shift switches to velocity dragging for fine moves.
    slider.setVelocityModeParameters (0.6, 1, 0.05, true, juce::ModifierKeys::shiftModifier);

    setAccent (slider, accentColour);
    slider.getProperties().set ("bipolar", bipolar);
    slider.setTooltip (tooltip);
    slider.setPopupMenuEnabled (false);
    addAndMakeVisible (slider);

    if (auto* parameter = processor.parameters.getParameter (parameterID))
    {
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider,
                                                                        processor.parameters.undoManager);
        const auto& range = parameter->getNormalisableRange();
        const float normalisedDefault = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
        const double defaultValue = range.snapToLegalValue (range.convertFrom0to1 (normalisedDefault));
        slider.setDoubleClickReturnValue (true, defaultValue); // and Alt-click, JUCE's default modifier
    }

    // The slider repaints only its own rectangle of the knob's image; the caption and value
    // around it change with the value and with the pointer, so the whole knob repaints then.
    slider.onValueChange = [this] { repaint(); };
    slider.addMouseListener (this, false);
}

void VexoKnob::resized()
{
    slider.setBounds (0, captionHeight, getWidth(), juce::jmax (0, getHeight() - captionHeight - valueHeight));
}

void VexoKnob::paint (juce::Graphics& g)
{
    const bool active = slider.isMouseOverOrDragging();
    const int width = getWidth(), height = getHeight();

    g.setFont (uiFont (10.5f, juce::Font::bold, 0.22f));
    g.setColour (active ? *accentColour : palette::textDim);
    g.drawText (caption, 0, 0, width, juce::jmin (height, captionHeight), juce::Justification::centred, true);

    const int valueBox = juce::jmin (height, valueHeight);
    g.setFont (uiFont (12.5f, juce::Font::bold, 0.04f));
    g.setColour (active ? palette::text : palette::text.withAlpha ((juce::uint8) 204));
    g.drawText (slider.getTextFromValue (slider.getValue()), 0, height - valueBox, width, valueBox,
                juce::Justification::centred, true);
}
