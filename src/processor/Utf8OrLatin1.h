#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

/** Turns bytes from outside (a state, a settings file, a server's reply) into characters, whatever the bytes are. Any
    thread.

    Each well-formed UTF-8 sequence is the character that it encodes, and any other byte is the Latin-1 character of its
    value, as a text editor that saved the file in Latin-1 meant it. So every text comes out as well-formed UTF-8,
    which is all that JUCE's strings are safe with, and a text that was UTF-8 comes out as it went in.
*/
struct Utf8OrLatin1
{
    Utf8OrLatin1() = delete;

    /** One character for each sequence or stray byte, a zero byte among them. */
    static std::u32string decode (std::string_view bytes);

    /** The same, up to the first zero byte, which ends a juce::String. */
    static juce::String toString (std::string_view bytes);

    /** The same, in UTF-8. */
    static std::string toUtf8 (std::string_view bytes);

    /** Characters that are no surrogate and not past U+10FFFF, as decode() gives them, up to the first zero. */
    static juce::String toString (std::u32string_view characters);
};
