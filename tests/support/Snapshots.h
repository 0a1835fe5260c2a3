#pragma once

#include "editor/Fonts.h"
#include "editor/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <vector>

namespace test
{
// PNG snapshots to be looked at go to build/snapshots/.
inline void writePng (const juce::Image& image, const juce::String& name)
{
    const juce::File folder { VEXOTUNE_SNAPSHOT_DIR };
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

// "Mono Cyan" -> "monocyan", for file names.
inline juce::String themeSlug (int theme)
{
    return juce::String (getThemes()[(size_t) theme].name).removeCharacters (" ").toLowerCase();
}

// Lays `cells` (all of `cellSize`) out in rows of `columns`, each captioned in its bottom-left
// corner, and writes the sheet as "<name>-<current theme>.png".
inline void writeContactSheet (const std::vector<juce::Image>& cells, const juce::StringArray& captions,
                               juce::Rectangle<int> cellSize, int columns, const juce::String& name)
{
    const int rows = ((int) cells.size() + columns - 1) / columns;
    juce::Image sheet (juce::Image::RGB, cellSize.getWidth() * columns, cellSize.getHeight() * rows, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colours::black);
    g.setFont (monoFont (10.0f));
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const int x = (int) i % columns * cellSize.getWidth(), y = (int) i / columns * cellSize.getHeight();
        g.drawImageAt (cells[i], x, y);
        g.setColour (juce::Colours::yellow);
        g.drawText (captions[(int) i], x + 4, y + cellSize.getHeight() - 12, 300, 11, juce::Justification::centredLeft);
    }
    writePng (sheet, name + "-" + themeSlug (currentTheme));
}

// Renders every shot (each with a `caption`) with `render`, writes them as one contact sheet and
// returns them.
template <typename Shot, typename Render>
std::vector<juce::Image> renderContactSheet (const std::vector<Shot>& shots, juce::Rectangle<int> cellSize,
                                             int columns, const juce::String& name, Render&& render)
{
    std::vector<juce::Image> cells;
    juce::StringArray captions;
    for (const auto& shot : shots)
    {
        cells.push_back (render (shot));
        captions.add (shot.caption);
    }
    writeContactSheet (cells, captions, cellSize, columns, name);
    return cells;
}
} // namespace test
