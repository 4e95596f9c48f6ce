/*
 * Copies the text with overlong exponents shortened, then leaves the parsing to JUCE.
 */
#include "processor/NumberText.h"

#include <string>

double NumberText::read (const juce::String& text)
{
    constexpr std::size_t mostExponentDigits = 4;
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };

    const auto number = text.toStdString();
    std::string readable;
    readable.reserve (number.size());

    for (std::size_t at = 0; at < number.size();)
    {
        const auto isExponent = number[at] == 'e' || number[at] == 'E';
        readable += number[at++];

        if (! isExponent)
            continue;

        // After a final "e", this reads the string's terminating null, which matches no test here.
        if (number[at] == '+' || number[at] == '-')
            readable += number[at++];

        // Leading zeros are not counted as digits, so "1e00012" stays 1e12.
        while (number[at] == '0')
            readable += number[at++];

        const auto digits = at;

        while (isDigit (number[at]))
            ++at;

        // "1e-12345" becomes "1e-9999", which still reads as 0.
        readable += at - digits > mostExponentDigits ? std::string (mostExponentDigits, '9')
                                                     : number.substr (digits, at - digits);
    }

    return juce::String (readable).getDoubleValue();
}
