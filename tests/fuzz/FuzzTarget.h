#pragma once

#include <cstddef>
#include <cstdint>

/** What libFuzzer calls with each input. Returns 0; an input that shows a fault stops the process. */
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

/** What libFuzzer calls once, before the first input, where a target defines it. Returns 0. */
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
