/*
 * Chooses the editor's typefaces from those installed and shrinks text to fit a width. uiFont and
 * monoFont each search their list once and keep the family found. fitFontToWidth measures through
 * textWidth, which remembers recent results so that repeated paints need not lay out the same text
 * again.
 */
#include "editor/Fonts.h"

#include <array>
#include <optional>

namespace
{
// The order of the list is the order of preference; the fallback is returned without being looked
// up.
juce::String firstInstalled (const juce::StringArray& preferred, const juce::String& fallback)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    for (const auto& family : preferred)
        if (installed.contains (family))
            return family;
    return fallback;
}
} // namespace

juce::Font uiFont (float height, int styleFlags, float extraKerning)
{
    // Static because listing every installed font is slow: a font installed later is not noticed
    // while the program runs.
    static const auto family = firstInstalled ({ "Bahnschrift", "DIN Alternate", "Avenir Next Condensed",
                                                 "Segoe UI", "Helvetica Neue", "DejaVu Sans" },
                                               juce::Font::getDefaultSansSerifFontName());
    juce::Font font (juce::FontOptions (family, height, styleFlags));
    // The factor is a share of the font's height: 0.12 at height 12 adds about 1.4 per character.
    if (! juce::exactlyEqual (extraKerning, 0.0f))
        font.setExtraKerningFactor (extraKerning);
    return font;
}

juce::Font monoFont (float height)
{
    static const auto family = firstInstalled ({ "Cascadia Mono", "Consolas", "Menlo", "SF Mono", "DejaVu Sans Mono" },
                                               juce::Font::getDefaultMonospacedFontName());
    return juce::Font (juce::FontOptions (family, height, juce::Font::plain));
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    struct Measured
    {
        juce::Font font;
        juce::String text;
        float width;
    };
    // A ring of 16: a new measurement replaces the one stored longest ago, however often that was
    // used.
    static std::array<std::optional<Measured>, 16> recent;
    static size_t next = 0;

    // The statics have no lock, so other threads must never reach them.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return juce::GlyphArrangement::getStringWidth (font, text); // the cache is the message thread's

    for (const auto& measured : recent)
        if (measured.has_value() && measured->text == text && measured->font == font)
            return measured->width;

    const float width = juce::GlyphArrangement::getStringWidth (font, text);
    recent[next] = Measured { font, text, width };
    next = (next + 1) % recent.size();
    return width;
}

// Only ever shrinks. A text 120 wide at height 12, given 90, comes out at about 8.98; with no room
// at all the height stops at 0.1.
juce::Font fitFontToWidth (juce::Font font, const juce::String& text, float maxWidth)
{
    const float width = textWidth (font, text);
    // Widths scale with the height only to a rounding error: aim a hair inside, so a fitted
    // text never comes out a thousandth too wide and loses its end to an ellipsis.
    if (maxWidth < width && width > 0.0f)
        font.setHeight (juce::jlimit (0.1f, 10000.0f, font.getHeight() * 0.998f * maxWidth / width));
    return font;
}
