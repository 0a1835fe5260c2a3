/*
 * Rolls a die on a button when it is clicked and paints it beside the label. A click sets
 * rollProgress to 0, tick carries it to 1 while drawing random faces, and paintButton turns the
 * progress and the face into the picture. A negative rollProgress means the die is at rest and
 * tick returns at once, so a roll moves and ends only while something keeps calling tick.
 */
#include "editor/DiceButton.h"

#include "editor/Drawing.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"

// The pointer is kept and read at every paint, so it must not be null and its colour must outlive
// the button. A colour changed in place shows at the next repaint.
DiceButton::DiceButton (const juce::String& label, const juce::Colour* accent)
    : juce::Button (label), accentColour (accent)
{
    setAccent (*this, accent); // where the rest of the editor looks for a control's accent
    face = random.nextInt (6) + 1;
}

void DiceButton::clicked()
{
    // Runs before onClick: the roll starts together with the randomiser.
    rollProgress = 0.0f;
    // With no time left on the timer, the first tick of a roll picks a face at once.
    faceTimer = 0.0f;
}

void DiceButton::tick (float dt)
{
    if (rollProgress < 0.0f)
        return;

    rollProgress += dt / rollSeconds;
    faceTimer -= dt;
    if (faceTimer <= 0.0f)
    {
        // Set afresh, not added to, so a long frame gives one new face instead of several.
        faceTimer = faceInterval;
        face = random.nextInt (6) + 1;
    }
    if (rollProgress >= 1.0f)
        rollProgress = -1.0f; // the last face drawn stays

    // The tick that ends the roll gets here too, which paints the die upright one last time.
    repaint();
}

juce::Array<juce::Point<float>> DiceButton::pipPositions (int pips)
{
    constexpr float low = 0.27f, mid = 0.5f, high = 0.73f;
    juce::Array<juce::Point<float>> positions;
    // Counts build on each other: 3 is the centre and one diagonal, 5 adds the other diagonal, and
    // 6 drops the centre for a middle row.
    if (pips % 2 == 1)
        positions.add ({ mid, mid });
    if (pips >= 2)
        positions.addArray ({ juce::Point<float> { low, low }, juce::Point<float> { high, high } });
    if (pips >= 4)
        positions.addArray ({ juce::Point<float> { high, low }, juce::Point<float> { low, high } });
    if (pips == 6)
        positions.addArray ({ juce::Point<float> { low, mid }, juce::Point<float> { high, mid } });
    return positions;
}

void DiceButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float h = juce::jmax (0.0f, (float) getHeight() - 2.0f);
    const float w = juce::jmax (0.0f, (float) getWidth() - 2.0f);
    const auto accent = *accentColour;

    g.setGradientFill (juce::ColourGradient::vertical (palette::panelTop.brighter (highlighted ? 0.15f : 0.0f), 1.0f,
                                                       palette::panel, h + 1.0f));
    g.fillRoundedRectangle (1.0f, 1.0f, w, h, 8.0f);
    g.setColour (accent.withAlpha ((juce::uint8) (down ? 255 : (highlighted ? 217 : 89))));
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 8.0f, 1.2f);

    // At height 32, h is 30: the die's centre is (18, 16), its side 16.8, and the label starts at
    // 31.5.
    const float cy = h * 0.5f + 1.0f, cx = cy + 2.0f;
    const float side = h * 0.56f;
    const bool rolling = isRolling();
    {
        // Restored at the end of the block, so the label does not turn with the die.
        const juce::Graphics::ScopedSaveState saved (g);
        if (rolling)
        {
            // Swings out and back to upright while hopping up at mid-roll.
            const float swing = std::sin (rollProgress * juce::MathConstants<float>::pi);
            // Zero at both ends of the roll; at half way it is half a turn and 3 units up. The hop
            // follows the rotation, so it goes straight up whatever the angle.
            g.addTransform (juce::AffineTransform::rotation (swing * juce::MathConstants<float>::twoPi * (1.0f - rollProgress), cx, cy)
                                .translated (0.0f, -swing * 3.0f));
        }
        if (highlighted || rolling)
            drawGlowDot (g, { cx, cy }, side * 0.3f, accent, 0.35f);

        const juce::Rectangle<float> die (cx - side / 2.0f, cy - side / 2.0f, side, side);
        g.setColour (palette::panel);
        g.fillRoundedRectangle (die, side * 0.22f);
        g.setColour (accent);
        g.drawRoundedRectangle (die, side * 0.22f, 1.4f);

        g.setColour (accent.brighter (0.3f));
        const float pip = side * 0.17f;
        for (const auto& at : pipPositions (face))
            g.fillEllipse (juce::Rectangle<float> (pip, pip).withCentre ({ die.getX() + at.x * side, die.getY() + at.y * side }));
    }

    const float x = h * 0.95f + 3.0f;
    // Room up to 4 units before the right edge, or 0 on a very narrow button.
    const float width = juce::jmax (0.0f, juce::jmax (0.0f, w + 1.0f - x) - 4.0f);
    g.setFont (fitFontToWidth (uiFont (12.0f, juce::Font::bold, 0.12f), getButtonText(), width));
    g.setColour (highlighted ? palette::text : palette::text.withAlpha ((juce::uint8) 191));
    g.drawText (getButtonText(), juce::Rectangle<float> (x, 1.0f, width, h), juce::Justification::centredLeft, true);
}
