#include "editor/AboutOverlay.h"

#include "editor/Drawing.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"

const juce::StringArray& AboutOverlay::helpLines()
{
    static const juce::StringArray lines {
        "VARIABLE WHEEL   twist the rotor to bend. Drag LO / HI on the ring to set the limits.",
        "                 Nothing (wheel or steps) ever goes past the limits. SPRING = snaps home.",
        "STEPS            draw pitches; right-click zeroes a step; SHIFT draws without snapping.",
        "PATTERN          SEQ = your drawing, UP / DOWN / PING ramp between the limits, RAND rolls.",
        "TIMING           TEMPO SYNC locks steps to the host grid; turn it off for milliseconds.",
        "GLIDE / CURVE    glide as a % of the step (or ms). CURVE: SNAP (creep, land late) ..",
        "                 NATURAL (S-curve) .. SOFT (leave fast, land gently).",
        "FINE / INTENSITY FINE zooms the wheel to +/-100 cents (limits in 1-cent steps).",
        "                 INTENSITY scales every shift and both limits.  GRAIN = shifter window.",
        "SNAP             quantise to semitones, a scale, fifths or octaves.",
        "DICE             STEPS / TIME / RANGE / ALL randomise that part. Mix and output stay put.",
        "TIME GLASS       top bulb = input spectrum, bottom = output. Sand = one pattern cycle.",
        "                 Drag it to spin, double-click to flip.  LIVE WAVE: click freezes, scroll zooms.",
    };
    return lines;
}

juce::String AboutOverlay::creditLine()
{
   #if JucePlugin_Build_LV2
    const char* formats = "VST3 / LV2 / Standalone";
   #else
    const char* formats = "VST3 / Standalone";
   #endif
    return juce::String ("v") + JucePlugin_VersionString + "   " + formats + "   Created by @Kestrowe";
}

juce::Font AboutOverlay::helpFont()
{
    // One font for every line, so the label column stays aligned; smaller only where the
    // installed monospaced face is too wide for the longest line.
    auto font = monoFont (11.0f);
    for (const auto& line : helpLines())
        font = fitFontToWidth (font, line, (float) textWidth);
    return font;
}

void AboutOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 168));

    const float x0 = ((float) getWidth() - (float) panelWidth) / 2.0f;
    const float y0 = ((float) getHeight() - (float) panelHeight) / 2.0f;
    drawPanel (g, { x0, y0, (float) panelWidth, (float) panelHeight }, 16.0f, palette::accent2);

    const float left = x0 + (float) textLeft, width = (float) textWidth;
    g.setFont (uiFont (28.0f, juce::Font::bold, 0.1f));
    g.setGradientFill (juce::ColourGradient::horizontal (palette::accent, left, palette::accent2, x0 + 250.0f));
    g.drawText ("VEXO TUNE", juce::Rectangle<float> (left, y0 + 24.0f, width, 34.0f), juce::Justification::centredLeft, true);

    g.setFont (monoFont (12.0f));
    g.setColour (palette::textDim);
    g.drawText (creditLine(), juce::Rectangle<float> (left, y0 + 58.0f, width, 18.0f),
                juce::Justification::centredLeft, true);

    // Rows, gap, notice and hint share a budget of 356 units below the credit line.
    float top = y0 + (float) firstRowTop, left356 = 356.0f;
    const auto take = [&left356] (float wanted)
    {
        const float taken = juce::jmin (wanted, left356);
        left356 -= taken;
        return taken;
    };

    g.setFont (helpFont());
    g.setColour (palette::text.withAlpha ((juce::uint8) 209));
    for (const auto& line : helpLines())
    {
        const float height = take ((float) rowHeight);
        g.drawText (line, juce::Rectangle<float> (left, top, width, height), juce::Justification::centredLeft, true);
        top += height;
    }
    top += take (10.0f);

    const juce::String notice; // the small print under the help; there is none at present
    const float noticeHeight = take (34.0f);
    g.setFont (uiFont (10.5f, juce::Font::plain, 0.0f));
    g.setColour (palette::textDim);
    g.drawFittedText (notice, juce::roundToInt (left), juce::roundToInt (top), textWidth, juce::roundToInt (noticeHeight),
                      juce::Justification::topLeft, 3);
    top += noticeHeight;

    g.setColour (palette::accent.withAlpha ((juce::uint8) 178));
    g.drawText ("click anywhere to close", juce::Rectangle<float> (left, top, width, left356), juce::Justification::bottomRight, true);
}
