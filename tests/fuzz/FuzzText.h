#pragma once

#include "presets/XmlText.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// Fuzzed bytes as text: strict UTF-8 as it is (JUCE's own check lets broken sequences through),
// other bytes as Latin-1 characters, so every input means something.
inline juce::String fuzzText (const uint8_t* data, size_t size)
{
    const auto* chars = reinterpret_cast<const char*> (data);
    if (isStrictUtf8 (chars, size))
        return juce::String::fromUTF8 (chars, (int) size);

    juce::String text;
    for (size_t i = 0; i < size; ++i)
        text += juce::String::charToString ((juce::juce_wchar) data[i]);
    return text;
}
