#pragma once

#include <cstddef>
#include <optional>

/** The end that the VST3 build appends to the plug-in's own state: eight zero bytes, the host's bypass (one of two
    fixed texts, or nothing), that text's size in 64 bits and "JUCEPrivateData". Reads where the plug-in's own part
    ends and what the bypass was, from a host's bytes, whatever they hold. Pure arithmetic on the bytes: any thread.
*/
struct StateTrailer
{
    /** The bytes at the start that the processor reads. Its reader takes its length from its own header, so when the
        trailer cannot be believed, this is everything in front of the trailer's size.
    */
    std::size_t pluginStateSize = 0;

    /** The host's bypass, when the trailer holds one of the two texts that are ever written. */
    std::optional<bool> bypass;

    static StateTrailer read (const void* data, std::size_t size);
};
