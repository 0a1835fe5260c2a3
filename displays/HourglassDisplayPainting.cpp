// The time glass's picture: the cached panel, the glass body (GlassBody.cpp) and the readouts
// around it.

#include "displays/HourglassDisplay.h"

#include "displays/DisplayHash.h"
#include "displays/DisplayHelpers.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"

#include <cmath>

// Draws in layers: a kept background, then the glass body, its two labels, the digit and text
// readouts, and a level meter at each side. The background and the readouts are laid out
// separately from the same fixed offsets, so a caption and the value under it must be moved
// together. Both meters get their size and colour from one conversion of the linear level, which
// also yields the number that tells whether a meter has visibly changed.
void HourglassDisplay::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto centre = glassCentre();
    const auto glass = glassColour();

    // The key holds what paintBackground depends on: the size places everything and fineView()
    // picks the CENTS or ST caption. Whatever else that painting comes to read must join the key,
    // or the kept picture goes stale.
    backgroundLayer.refresh (*this, getLocalBounds(), DisplayHash().add (w).add (h).add (fineView() ? 1.0 : 0.0).get(),
                             [this] (juce::Graphics& layer) { paintBackground (layer); });
    backgroundLayer.draw (g);

    // A repaint that touches just a meter or a readout skips the body; a running flip draws it
    // whatever the clip.
    if (g.clipRegionIntersects (bodyArea()) || flipProgress >= 0.0f)
        drawGlassBody (g);

    if (flipProgress < 0.0f)
    {
        const auto labelFont = uiFont (10.0f, juce::Font::bold, 0.2f);
        // The labels stand to the right of the glass. Each box is 14 high, so taking off 7 centres
        // it on its line.
        const float x = centre.x + 1.42f * maxRadius;
        drawCachedText (inText, g, *this, "IN", { x, centre.y - 0.62f * halfHeight - 7.0f, 30.0f, 14.0f }, labelFont,
                        palette::accent.withAlpha ((juce::uint8) 204), juce::Justification::centredLeft);
        drawCachedText (outText, g, *this, "OUT", { x, centre.y + 0.55f * halfHeight - 7.0f, 30.0f, 14.0f }, labelFont,
                        bodyColour().withAlpha ((juce::uint8) 230), juce::Justification::centredLeft);
    }

    paintReadouts (g);
    paintMeter (g, 7.0f, inputLevel, palette::accent);
    paintMeter (g, w - 11.0f, outputLevel, glass);
}

void HourglassDisplay::paintReadouts (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto glass = glassColour();

    // The captions above end at y = 34 + 12 = 46, which leaves 3 px before these digits; at the
    // bottom, STEP ends at h - 40 and its digits start at h - 37.
    drawCachedSevenSegment (pitchDigits, g, *this, pitchText(), { 16.0f, 49.0f, 90.0f, 22.0f }, glass,
                            juce::Justification::centredLeft, 1.0f);
    drawCachedSevenSegment (ratioDigits, g, *this, ratioText(), { w - 112.0f, 49.0f, 96.0f, 22.0f },
                            palette::text.withAlpha ((juce::uint8) 217), juce::Justification::centredRight, 0.6f);
    drawCachedSevenSegment (stepDigits, g, *this, stepText(), { 16.0f, h - 37.0f, 40.0f, 22.0f }, palette::accent2,
                            juce::Justification::centredLeft, 1.0f);

    // Starts at x = 56, where the step digits' box ends (16 + 40), so the two read as one
    // fraction.
    drawCachedText (countText, g, *this, "/" + juce::String (shownStepCount),
                    { 56.0f, h - 30.0f, 40.0f, 16.0f }, monoFont (13.0f), palette::textDim, juce::Justification::centredLeft);
    drawCachedText (rateTextCache, g, *this, rateText(), { w - 126.0f, h - 39.0f, 110.0f, 20.0f },
                    uiFont (17.0f, juce::Font::bold, 0.05f), palette::text, juce::Justification::centredRight);
    drawCachedText (tempoText, g, *this, juce::String (processor.hostBpm.load(), 1) + " BPM",
                    { w - 126.0f, h - 19.0f, 110.0f, 14.0f }, monoFont (10.5f), palette::textDim,
                    juce::Justification::centredRight);

    drawCachedText (peakTextCache, g, *this, analyser.peakText(), { glassCentre().x - 60.0f, h - 22.0f, 120.0f, 14.0f },
                    monoFont (10.5f), palette::textDim, juce::Justification::centred);
}

HourglassDisplay::MeterBar HourglassDisplay::meterBar (float level) const
{
    // 60 dB over the meter's height.
    const float db = level > 0.0f ? juce::jmax (20.0f * std::log10 (level), -60.0f) : -60.0f;
    // A level of 0.5 is about -6 dB, so e = 54 / 60 = 0.9 of the height. Levels above 1 stop at
    // full height; zero and negative ones never reach the logarithm and give 0.
    const float e = juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
    // Red starts above -3 dB, a level of about 0.71. The inner jmax keeps the height from going
    // negative in a very short component.
    return { e * juce::jmax (0.0f, (float) getHeight() - meterFloorGap - meterTop), db > -3.0f };
}

// The meter's height in hundredths of a pixel and its colour: what a repaint must follow.
int HourglassDisplay::meterPixels (float level) const
{
    const auto bar = meterBar (level);
    // Doubling frees the lowest bit for the colour: 41.24 px gives 8248, or 8249 when red, so a
    // change of colour alone still changes the number.
    return 2 * juce::roundToInt (bar.height * 100.0f) + (bar.red ? 1 : 0);
}

void HourglassDisplay::paintMeter (juce::Graphics& g, float x, float level, juce::Colour colour) const
{
    const auto bar = meterBar (level);
    // With no height the empty track from paintBackground stays visible.
    if (bar.height <= 0.0f)
        return;

    const float floor = (float) getHeight() - meterFloorGap;
    g.setColour (bar.red ? palette::accent5 : colour);
    g.fillRoundedRectangle (x, floor - bar.height, 4.0f, bar.height, 2.0f);
}

void HourglassDisplay::paintBackground (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    const float w = bounds.getWidth(), h = bounds.getHeight();

    g.fillAll (palette::background);
    drawPanel (g, bounds.reduced (1.0f), 14.0f, palette::accent2);
    drawPanelTitle (g, bounds, "TIME GLASS", palette::accent2);

    g.setColour (palette::textDim);
    g.setFont (uiFont (10.0f, juce::Font::plain, 0.2f));
    g.drawText ("SPECTRUM  IN / OUT", juce::Rectangle<float> (0.0f, 9.0f, juce::jmax (w - 16.0f, 0.0f), 18.0f),
                juce::Justification::centredRight, true);

    // Wide fallback fonts shrink to fit rather than lose letters.
    const auto caption = [&g] (const juce::String& text, float x, float y, juce::Justification justification)
    {
        g.setFont (fitFontToWidth (uiFont (9.5f, juce::Font::bold, 0.3f), text, 96.0f));
        g.drawText (text, juce::Rectangle<float> (x, y, 96.0f, 12.0f), justification, true);
    };
    caption (fineView() ? "PITCH  CENTS" : "PITCH  ST", 16.0f, 34.0f, juce::Justification::centredLeft);
    caption ("RATIO", w - 112.0f, 34.0f, juce::Justification::centredRight);
    caption ("STEP", 16.0f, h - 52.0f, juce::Justification::centredLeft);
    caption ("RATE", w - 112.0f, h - 52.0f, juce::Justification::centredRight);

    // The same x positions as the paintMeter calls in paint(). Each track is 6 wide from x - 1, a
    // 1 px border round the 4 px bar.
    for (const float x : { 7.0f, w - 11.0f })
    {
        g.setColour (palette::background);
        g.fillRoundedRectangle (x - 1.0f, meterTop - 1.0f, 6.0f, juce::jmax (h - meterFloorGap - meterTop + 2.0f, 0.0f), 2.5f);
    }
    g.setColour (palette::textDim);
    g.setFont (uiFont (8.5f, juce::Font::bold, 0.2f));
    // Under their meters, held 4 px inside the panel's rim.
    g.drawText ("IN", juce::Rectangle<float> (5.0f, h - 59.0f, 28.0f, 10.0f), juce::Justification::centredLeft, false);
    g.drawText ("OUT", juce::Rectangle<float> (w - 33.0f, h - 59.0f, 28.0f, 10.0f), juce::Justification::centredRight, false);
}
