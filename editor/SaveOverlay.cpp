#include "editor/SaveOverlay.h"

#include "editor/Drawing.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "presets/UserPresets.h"

SaveOverlay::SaveOverlay (VexotuneProcessor& p)
    : processor (p)
{
    setAccent (saveButton, &palette::accent3);
    setAccent (cancelButton, &palette::accent5);
    saveButton.onClick = [this] { save(); };
    cancelButton.onClick = [this] { cancel(); };

    for (auto* child : std::initializer_list<juce::Component*> { &saveButton, &cancelButton })
        addAndMakeVisible (child);
}

juce::TextEditor& SaveOverlay::getNameField()
{
    if (nameField == nullptr)
    {
        nameField = std::make_unique<juce::TextEditor>();
        nameField->setMultiLine (false);
        nameField->applyFontToAllText (uiFont (18.0f, juce::Font::bold, 0.0f));
        nameField->setJustification (juce::Justification::centredLeft);
        nameField->setIndents (10, 6);
        nameField->onReturnKey = [this] { save(); };
        nameField->onEscapeKey = [this] { cancel(); };
        addAndMakeVisible (*nameField);
        resized();
    }
    return *nameField;
}

void SaveOverlay::visibilityChanged()
{
    if (isVisible() || nameField == nullptr)
        return;

    // Closed from inside the field's own key handler (Return, Escape): it goes once that returns.
    removeChildComponent (nameField.get());
    juce::MessageManager::callAsync ([closed = std::shared_ptr<juce::TextEditor> (std::move (nameField))] {});
}

void SaveOverlay::open()
{
    const auto name = processor.getPresetName() + (processor.isUserPreset() ? "" : " (mine)");
    auto& field = getNameField();
    field.setText (name, false);
    field.selectAll();
    setVisible (true);
    toFront (false);
    field.grabKeyboardFocus();
}

void SaveOverlay::save()
{
    const auto name = legalPresetFileName (getNameField().getText());
    if (name.isEmpty())
        return; // nothing legal typed: stay open

    const auto file = getUserPresetFolder().getChildFile (name + userPresetExtension);
    if (processor.saveUserPreset (file))
    {
        statusMessage.clear();
        setVisible (false);
        return;
    }

    statusMessage = "Could not write " + file.getFullPathName();
    repaint();
}

void SaveOverlay::cancel()
{
    setVisible (false); // the message stays until the next save attempt
}

juce::Rectangle<int> SaveOverlay::getBox() const
{
    return { juce::roundToInt ((getWidth() - boxWidth) / 2.0), juce::roundToInt ((getHeight() - boxHeight) / 2.0),
             boxWidth, boxHeight };
}

void SaveOverlay::resized()
{
    const auto box = getBox();
    if (nameField != nullptr)
        nameField->setBounds (box.getX() + margin, box.getY() + 64, innerWidth, 38);
    saveButton.setBounds (box.getX() + 206, box.getY() + 138, 100, 32);
    cancelButton.setBounds (box.getX() + 316, box.getY() + 138, 100, 32);
}

void SaveOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (! getBox().contains (e.getPosition()))
        cancel();
}

void SaveOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x9E));

    const float bx = ((float) getWidth() - (float) boxWidth) / 2.0f, by = ((float) getHeight() - (float) boxHeight) / 2.0f;
    drawPanel (g, { bx, by, (float) boxWidth, (float) boxHeight }, 14.0f, palette::accent3);

    g.setFont (uiFont (15.0f, juce::Font::bold, 0.25f));
    g.setColour (palette::text);
    const float left = bx + (float) margin, width = (float) innerWidth;
    g.drawText ("SAVE PRESET", juce::Rectangle<float> (left, by + 18.0f, width, 20.0f), juce::Justification::centredLeft, true);

    g.setFont (uiFont (11.0f, juce::Font::plain, 0.0f));
    g.setColour (palette::textDim);
    const auto message = statusMessage.isNotEmpty() ? statusMessage
                                                    : juce::String ("Saved to Documents / Vexotune / Presets (same name overwrites)");
    const auto [line, font] = fitMessageLine (message, g.getCurrentFont(), width);
    g.setFont (font);
    g.drawText (line, juce::Rectangle<float> (left, by + 40.0f, width, 16.0f), juce::Justification::centredLeft, false);
}

std::pair<juce::String, juce::Font> SaveOverlay::fitMessageLine (const juce::String& message, juce::Font font, float width)
{
    constexpr float smallest = 8.0f;
    auto fitted = fitFontToWidth (font, message, width);
    if (fitted.getHeight() >= smallest)
        return { message, fitted };

    font.setHeight (smallest);
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    auto line = message;
    while (line.length() > 1 && juce::GlyphArrangement::getStringWidth (font, ellipsis + line) > width)
        line = line.substring (1);
    return { ellipsis + line, font };
}
