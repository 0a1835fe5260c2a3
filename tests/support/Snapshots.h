#pragma once

#include "editor/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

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
} // namespace test
