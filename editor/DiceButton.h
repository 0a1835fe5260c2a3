#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A randomise button with an animated die: a click rolls it for half a second (a new random
// face every 0.055 s, swinging and hopping) before the face comes to rest.
class DiceButton : public juce::Button
{
public:
    DiceButton (const juce::String& label, const juce::Colour* accentColour);

    // One animation frame; nothing happens while the die is at rest.
    void tick (float dt);

    int getFace() const noexcept { return face; }
    bool isRolling() const noexcept { return rollProgress >= 0.0f; }
    void setDiceSeed (juce::int64 seed) { random.setSeed (seed); }

    // Where the pips of `face` (1 … 6) sit, as fractions of the die's side from its top-left.
    static juce::Array<juce::Point<float>> pipPositions (int face);

    static constexpr float faceInterval = 0.055f;
    static constexpr float rollSeconds = 0.5f;

protected:
    using juce::Button::clicked;
    void clicked() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    const juce::Colour* accentColour;
    juce::Random random;
    int face = 1;
    float rollProgress = -1.0f;
    float faceTimer = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiceButton)
};
