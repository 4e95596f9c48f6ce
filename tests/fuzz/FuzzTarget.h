#pragma once

#include <cstddef>
#include <cstdint>

/** What libFuzzer calls with each input. Returns 0; an input that shows a fault stops the process. */
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
