#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>

namespace test
{
// A TrueType font with every glyph's outline emptied: the same character map and advances, so
// text lays out exactly as before but leaves no pixel. Null when the file is not a TrueType font.
inline juce::Typeface::Ptr blankTypeface (const juce::File& ttf)
{
    juce::MemoryBlock data;
    if (! ttf.loadFileAsData (data) || data.getSize() < 12)
        return nullptr;

    auto* bytes = static_cast<juce::uint8*> (data.getData());
    const auto size = data.getSize();
    const auto read16 = [&] (size_t at) { return at + 2 <= size ? (int) juce::ByteOrder::bigEndianShort (bytes + at) : 0; };
    const auto read32 = [&] (size_t at) { return at + 4 <= size ? juce::ByteOrder::bigEndianInt (bytes + at) : 0u; };

    size_t loca = 0, locaLength = 0;
    const int numTables = read16 (4);
    for (int i = 0; i < numTables; ++i)
    {
        const size_t record = 12 + 16 * (size_t) i;
        const auto tag = juce::String::fromUTF8 ((const char*) bytes + record, 4);
        if (tag == "loca")
        {
            loca = read32 (record + 8);
            locaLength = read32 (record + 12);
        }
    }
    if (loca == 0 || loca + locaLength > size)
        return nullptr;

    // Every glyph starts where the first does and has no length, in either offset format: no
    // outline anywhere.
    std::fill (bytes + loca, bytes + loca + locaLength, (juce::uint8) 0);
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Pushes every text layout JUCE's Graphics keeps (the last 128 of each of its text calls, with
// the typefaces they were laid out in) out of its caches.
inline void flushGraphicsTextCaches()
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    g.setFont (juce::Font (juce::FontOptions (12.0f)));
    for (int i = 0; i < 512; ++i)
    {
        const auto text = "flush " + juce::String (i);
        g.drawSingleLineText (text, 0, 2);
        g.drawMultiLineText (text, 0, 2, 100);
        g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, 4.0f, 4.0f), juce::Justification::left, false);
        g.drawFittedText (text, juce::Rectangle<int> (0, 0, 4, 4), juce::Justification::left, 1);
    }
}

// While it exists, every font the process sets draws nothing: the DejaVu families (the ones the
// editor uses on Debian) with their outlines emptied. Components that cache text in images must
// draw those again (a theme change does) for their text to go too. Message thread.
class ScopedHiddenText
{
public:
    ScopedHiddenText()
    {
        const juce::File folder ("/usr/share/fonts/truetype/dejavu");
        const char* files[] = { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf" };
        for (size_t i = 0; i < faces.size(); ++i)
            faces[i] = blankTypeface (folder.getChildFile (files[i]));
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        juce::Typeface::clearTypefaceCache();
        flushGraphicsTextCaches();
    }

    // Nothing laid out in the empty fonts stays behind for later drawing.
    ~ScopedHiddenText()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
        flushGraphicsTextCaches();
    }

    // False when a font file was missing or unreadable: nothing would be hidden.
    bool isReady() const
    {
        return std::all_of (faces.begin(), faces.end(), [] (const auto& face) { return face != nullptr; });
    }

private:
    struct BlankLookAndFeel : juce::LookAndFeel_V4
    {
        explicit BlankLookAndFeel (ScopedHiddenText& o) : owner (o) {}

        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
        {
            const bool mono = font.getTypefaceName().containsIgnoreCase ("mono");
            return owner.faces[(mono ? 2u : 0u) + (font.isBold() ? 1u : 0u)];
        }

        ScopedHiddenText& owner;
    };

    std::array<juce::Typeface::Ptr, 4> faces;
    BlankLookAndFeel lookAndFeel { *this };
};
} // namespace test
