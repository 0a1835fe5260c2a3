#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>

// JUCE's readers of numbers in text overflow on text from outside, which is undefined behaviour:
// getDoubleValue adds up an exponent's digits in an int (1e4294967297 reads as 10, not inf), and
// getIntValue negates -2147483648 as an int. Numbers in state chunks, preset files and command
// lines are read here instead, by JUCE's rules otherwise.

// As String::getDoubleValue. An exponent of more than nine digits is out of a double's range
// whatever it says, so it is cut to nine nines first: the same inf or 0, without the overflow.
inline double readNumberText (const juce::String& text)
{
    constexpr int longestExponent = 9;
    juce::String readable;
    auto rest = text.getCharPointer();

    while (! rest.isEmpty())
    {
        const auto c = rest.getAndAdvance();
        readable += c;
        if (c != 'e' && c != 'E')
            continue;

        if (*rest == '-' || *rest == '+')
            readable += rest.getAndAdvance();

        int digits = 0; // after the leading zeros, which JUCE skips too
        while (rest.isDigit())
        {
            const auto digit = rest.getAndAdvance();
            if ((digits == 0 && digit == '0') || ++digits <= longestExponent)
                readable += digit;
        }
        if (digits > longestExponent)
            readable = readable.dropLastCharacters (longestExponent) + juce::String::repeatedString ("9", longestExponent);
    }
    return readable.getDoubleValue();
}

// As String::getIntValue (leading spaces, an optional '-', the digits that follow), but a number
// past int's range gives the nearest int.
inline int readWholeNumberText (const juce::String& text)
{
    auto rest = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *rest == '-';
    if (negative)
        ++rest;

    constexpr auto limit = (int64_t) std::numeric_limits<int>::max() + 1;
    int64_t magnitude = 0;
    while (rest.isDigit())
        magnitude = juce::jmin (limit, magnitude * 10 + (rest.getAndAdvance() - '0'));

    return (int) juce::jlimit ((int64_t) std::numeric_limits<int>::min(), (int64_t) std::numeric_limits<int>::max(),
                               negative ? -magnitude : magnitude);
}

// A stored property as a number or a whole number; values that are not text are JUCE's to convert.
inline double readStoredNumber (const juce::var& value)
{
    return value.isString() ? readNumberText (value.toString()) : (double) value;
}

inline int readStoredWholeNumber (const juce::var& value)
{
    return value.isString() ? readWholeNumberText (value.toString()) : (int) value;
}

// As var's bool: a whole number that is not 0, or "true".
inline bool readStoredSwitch (const juce::var& value)
{
    if (! value.isString())
        return (bool) value;
    const auto text = value.toString();
    return readWholeNumberText (text) != 0 || text.trim().equalsIgnoreCase ("true");
}
