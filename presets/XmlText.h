#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

// JUCE's XML parser trusts text to be UTF-8: a lead byte announcing more bytes than are left makes
// it read past the end, and one followed by bytes that do not continue it can make it loop for
// ever. Text from outside (state chunks, preset files) is checked strictly first.

// True when every lead byte is followed by as many continuation bytes (10xxxxxx) as it announces.
inline bool isStrictUtf8 (const char* text, size_t numBytes)
{
    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = (uint8_t) text[i++];
        const int extra = lead < 0x80 ? 0
                        : lead >= 0xc2 && lead < 0xe0 ? 1
                        : lead >= 0xe0 && lead < 0xf0 ? 2
                        : lead >= 0xf0 && lead < 0xf5 ? 3
                        : -1;
        if (extra < 0 || numBytes - i < (size_t) extra)
            return false;
        for (int k = 0; k < extra; ++k)
            if (((uint8_t) text[i++] & 0xc0) != 0x80)
                return false;
    }
    return true;
}

// An element naming an attribute twice is not well-formed XML. JUCE keeps both: the plug-in would
// load the first value and save the last.
inline bool hasRepeatedAttribute (const juce::XmlElement& element)
{
    std::set<juce::String> names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (! names.insert (element.getAttributeName (i)).second)
            return true;
    for (const auto* child : element.getChildIterator())
        if (hasRepeatedAttribute (*child))
            return true;
    return false;
}

// A processing instruction followed by text inside an element makes JUCE's parser loop for ever
// (it skips the instruction, finds text, rolls back to before the instruction and starts again).
// The plug-in writes none but the XML declaration at the start.
inline bool hasProcessingInstructionAfterDeclaration (const juce::String& text)
{
    auto rest = text.trimStart();
    if (rest.startsWith ("<?xml"))
        rest = rest.fromFirstOccurrenceOf ("?>", false, false);
    return rest.contains ("<?");
}

// JUCE expands the entities a document type declaration defines, and an entity built from others
// can make it loop until memory runs out (a 1 KB preset file did). The plug-in writes none.
inline bool hasDocumentTypeDeclaration (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
}

// The parsed XML, or nullptr for text that is not well-formed XML or not strict UTF-8, or that
// holds a processing instruction after the declaration or a document type declaration.
inline std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    if (! isStrictUtf8 (bytes, std::strlen (bytes)) || hasProcessingInstructionAfterDeclaration (text)
        || hasDocumentTypeDeclaration (text))
        return nullptr;
    auto xml = juce::parseXML (text);
    if (xml != nullptr && hasRepeatedAttribute (*xml))
        return nullptr;
    return xml;
}
