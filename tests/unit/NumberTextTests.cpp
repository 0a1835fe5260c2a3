#include "presets/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Numbers from outside read as JUCE reads them, except where JUCE's own reader overflows.
TEST (NumberTextTest, ReadsAsJuceDoesWithoutOverflowing)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    struct Case { const char* text; double expected; };
    const Case cases[] = {
        { "0.5", 0.5 }, { " +2.5e3x", 2500.0 }, { "-12", -12.0 }, { "1e0", 1.0 }, { "1e-05", 1.0e-5 },
        { "abc", 0.0 }, { "", 0.0 }, { "inf", inf }, { "1e4294967297", inf }, { "-1e4294967297", -inf },
        { "1e-4294967297", 0.0 }, { "1e0000000000000002", 100.0 }, { "3e999999999", inf }, { "2e5 and e99999999999", 2.0e5 },
        { "1e000-99999999999", 1.0 }, // the number ends before the '-'
    };
    for (const auto& c : cases)
        EXPECT_EQ (readNumberText (c.text), c.expected) << c.text;
    EXPECT_TRUE (std::isnan (readNumberText ("nan")));

    struct WholeCase { const char* text; int expected; };
    const WholeCase wholeCases[] = {
        { "7", 7 }, { "  -3", -3 }, { "12.7", 12 }, { "x", 0 }, { "-2147483648", std::numeric_limits<int>::min() },
        { "2147483648", std::numeric_limits<int>::max() }, { "-99999999999999999999999", std::numeric_limits<int>::min() },
    };
    for (const auto& c : wholeCases)
        EXPECT_EQ (readWholeNumberText (c.text), c.expected) << c.text;
}
