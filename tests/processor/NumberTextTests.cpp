/*
 * Feeds short texts to NumberText::read and compares each result exactly with the double expected,
 * the exponent being the part that varies most.
 */
#include "processor/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

TEST (NumberText, ReadsAsJuceDoesWhateverTheExponentsLength)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    const struct
    {
        // 4294967297 is 2^32 + 1, so an exponent wrapped to 32 bits would give 10, not infinity.
        const char* text;
        double number;
    } texts[] { { "0.5", 0.5 },
                { " 1e2x", 100.0 },
                { "half", 0.0 },
                { "5e-0000000000000000000001", 0.5 },
                { "25E+0001", 250.0 },
                { "1e99999999999", infinity },
                { "1e4294967297", infinity },
                { "-1E+0099999999999", -infinity },
                { "1e-99999999999", 0.0 },
                { "e99999999999", 0.0 },
                { "0.5e", 0.5 } };

    for (const auto& [text, number] : texts)
        EXPECT_EQ (NumberText::read (text), number) << text;
}
