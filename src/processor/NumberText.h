#pragma once

#include <juce_core/juce_core.h>

/** Reads a number from a text that anybody may have written (a state, the settings file, what a user types), as
    juce::String::getDoubleValue() reads it: a text that does not begin with a number reads as 0. Any thread.

    JUCE gathers an exponent's digits in an int, which overflows past nine of them; here an exponent of more than
    four digits, all of which lie far out of a double's range, reads as one of four nines, and so as the same infinity
    or zero.
*/
struct NumberText
{
    NumberText() = delete;

    static double read (const juce::String& text);
};
