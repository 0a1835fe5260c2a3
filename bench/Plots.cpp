/*
 * Draws the quality charts into in-memory RGB images and saves them as PNG files. Both plot
 * functions work alike: fill the background, draw the title, map values to pixels through small
 * lambdas, then draw the grid before the data so that the curves and bars lie on top. They hold no
 * state between calls, and share the colours and the font helper. A series or panel takes its
 * colour from its index, so an engine keeps its colour across plots when the caller passes the
 * engines in the same order.
 */
#include "bench/Plots.h"

#include <cmath>

namespace
{
const juce::Colour background { 0xff101418 }, grid { 0xff2a3038 }, text { 0xffd8dee6 };
// Both plots index this array with `% 5`, so its length and that number must change together.
const juce::Colour seriesColours[] = { juce::Colour (0xff35e0c8), juce::Colour (0xffffb347),
                                       juce::Colour (0xffff6b8a), juce::Colour (0xff8fa8ff),
                                       juce::Colour (0xffb8e986) };

juce::Font labelFont (float height)
{
    return juce::Font (juce::FontOptions (height));
}
} // namespace

juce::Image plotSpectra (const std::vector<SpectrumPlot>& spectra, double sampleRate, double targetHz,
                         const juce::String& title)
{
    const int width = 1000, panelHeight = 170, top = 40;
    // 40 pixels for the title, 170 per panel and 30 for the frequency labels: three spectra give a
    // height of 580.
    juce::Image image (juce::Image::RGB, width, top + panelHeight * (int) spectra.size() + 30, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.setColour (text);
    g.setFont (labelFont (18.0f));
    g.drawText (title, 20, 8, width - 40, 24, juce::Justification::centredLeft);

    const double lowHz = 20.0, highHz = 20000.0;
    const float left = 60.0f, right = (float) width - 20.0f;
    // Logarithmic axis with equal width per decade: 20 Hz maps to x = 60, 20 kHz to 980, and 200
    // Hz, one decade of three, to about 367.
    const auto xOf = [&] (double hz) { return left + (right - left) * (float) (std::log (hz / lowHz) / std::log (highHz / lowHz)); };

    for (size_t p = 0; p < spectra.size(); ++p)
    {
        const float y0 = (float) top + (float) p * (float) panelHeight + 4.0f;
        const float y1 = y0 + (float) panelHeight - 24.0f;
        // 0 dB is the panel's top and -120 dB its bottom, so -40 dB lies a third of the way down.
        // Levels outside that range are clamped to the edge and can't run into the next panel.
        const auto yOf = [&] (float db) { return y0 + (y1 - y0) * juce::jlimit (0.0f, 1.0f, -db / 120.0f); };

        g.setColour (grid);
        for (const double hz : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 })
            g.drawVerticalLine ((int) xOf (hz), y0, y1);
        for (const float db : { 0.0f, -40.0f, -80.0f, -120.0f })
        {
            g.drawHorizontalLine ((int) yOf (db), left, right);
            g.setColour (text.withAlpha (0.6f));
            g.setFont (labelFont (11.0f));
            g.drawText (juce::String ((int) db), 10, (int) yOf (db) - 7, 44, 14, juce::Justification::centredRight);
            // The label changed the colour, so the grid colour is put back for the next line.
            g.setColour (grid);
        }

        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawVerticalLine ((int) xOf (targetHz), y0, y1);

        const auto& db = spectra[p].db;
        // The bins include both 0 Hz and half the sample rate, so there is one interval fewer than
        // bins: 32769 bins at 48 kHz are 48000 / 65536, about 0.73 Hz apart.
        const double binHz = sampleRate / (2.0 * (double) (db.size() - 1));
        juce::Path path;
        bool started = false;
        // Bin 0 is 0 Hz, which has no place on a logarithmic axis.
        for (size_t i = 1; i < db.size(); ++i)
        {
            const double hz = (double) i * binHz;
            if (hz < lowHz || hz > highHz)
                continue;
            const juce::Point<float> point { xOf (hz), yOf (db[i]) };
            if (! started)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
            // The path starts at the first bin inside the axis, not at bin 1, since the bins below
            // 20 Hz are skipped.
            started = true;
        }
        g.setColour (seriesColours[p % 5]);
        g.strokePath (path, juce::PathStrokeType (1.2f));
        g.setFont (labelFont (14.0f));
        g.drawText (spectra[p].engine, (int) left + 8, (int) y0 + 4, 400, 18, juce::Justification::centredLeft);
    }

    g.setColour (text.withAlpha (0.7f));
    g.setFont (labelFont (12.0f));
    for (const double hz : { 100.0, 1000.0, 10000.0 })
        g.drawText (hz >= 1000.0 ? juce::String ((int) (hz / 1000.0)) + " kHz" : juce::String ((int) hz) + " Hz",
                    (int) xOf (hz) - 30, image.getHeight() - 24, 60, 16, juce::Justification::centred);
    return image;
}

// `values` is indexed by series first, then by group, and needs an entry for each pair. Bars show
// magnitudes, so a negative value rises from the baseline like a positive one.
juce::Image plotBars (const juce::StringArray& groups, const std::vector<std::string>& series,
                      const std::vector<std::vector<double>>& values, const juce::String& title,
                      const juce::String& unit)
{
    const int width = 1000, height = 460;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.setColour (text);
    g.setFont (labelFont (18.0f));
    g.drawText (title, 20, 8, width - 40, 24, juce::Justification::centredLeft);

    // Starts just above zero so that yOf doesn't divide by zero when all values are 0.
    double maximum = 1e-9;
    for (const auto& row : values)
        for (const double v : row)
            maximum = std::max (maximum, std::abs (v));

    const float left = 70.0f, right = (float) width - 20.0f, top = 70.0f, bottom = (float) height - 50.0f;
    // The largest magnitude reaches the top: with a maximum of 20, a value of 5 stands 85 of the
    // 340 pixels high, at y = 325.
    const auto yOf = [&] (double v) { return bottom - (bottom - top) * (float) (std::abs (v) / maximum); };

    g.setFont (labelFont (11.0f));
    for (int tick = 0; tick <= 4; ++tick)
    {
        const double v = maximum * tick / 4.0;
        g.setColour (grid);
        g.drawHorizontalLine ((int) yOf (v), left, right);
        g.setColour (text.withAlpha (0.6f));
        g.drawText (juce::String (v, 2) + " " + unit, 0, (int) yOf (v) - 7, (int) left - 6, 14, juce::Justification::centredRight);
    }

    // The bars share 80 % of a group's width, with a 10 % margin on each side. Four groups are
    // 227.5 pixels wide each, so two series get 91 pixels per bar, less the 3 pixel gap.
    const float groupWidth = (right - left) / (float) groups.size();
    const float barWidth = groupWidth * 0.8f / (float) series.size();
    for (int group = 0; group < groups.size(); ++group)
    {
        const float x0 = left + (float) group * groupWidth + groupWidth * 0.1f;
        for (size_t s = 0; s < series.size(); ++s)
        {
            const double v = values[s][(size_t) group];
            g.setColour (seriesColours[s % 5]);
            g.fillRect (juce::Rectangle<float> (x0 + (float) s * barWidth, yOf (v), barWidth - 3.0f, bottom - yOf (v)));
        }
        g.setColour (text);
        g.setFont (labelFont (13.0f));
        g.drawText (groups[group], (int) x0, (int) bottom + 6, (int) (groupWidth * 0.8f), 18, juce::Justification::centred);
    }

    for (size_t s = 0; s < series.size(); ++s)
    {
        g.setColour (seriesColours[s % 5]);
        g.fillRect (20 + (int) s * 240, 40, 12, 12);
        g.setColour (text);
        g.setFont (labelFont (13.0f));
        g.drawText (series[s], 38 + (int) s * 240, 37, 200, 18, juce::Justification::centredLeft);
    }
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // A FileOutputStream appends to an existing file, so an older image must go first or its bytes
    // would stay in front of the new ones.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
