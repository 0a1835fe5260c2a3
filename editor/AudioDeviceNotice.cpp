#include "editor/AudioDeviceNotice.h"

#include "editor/Drawing.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"

AudioDeviceNotice::AudioDeviceNotice()
{
    setInterceptsMouseClicks (false, false); // information only: the wheel below stays playable
    setTitle (juce::String (headline) + ". " + hint);
}

void AudioDeviceNotice::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    drawPanel (g, area, 10.0f, palette::accent2);
    g.setColour (palette::background.withAlpha ((juce::uint8) 200));
    g.fillRoundedRectangle (area.reduced (2.0f), 9.0f);

    auto text = area.reduced (12.0f, 14.0f);
    g.setColour (palette::text);
    g.setFont (uiFont (15.0f, juce::Font::bold, 0.04f));
    g.drawText (headline, text.removeFromTop (text.getHeight() * 0.5f), juce::Justification::centred, true);
    g.setColour (palette::textDim);
    g.setFont (uiFont (12.5f, juce::Font::plain, 0.02f));
    g.drawText (hint, text, juce::Justification::centred, true);
}
