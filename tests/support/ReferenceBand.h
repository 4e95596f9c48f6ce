#pragma once

#include <algorithm>
#include <array>
#include <cmath>

/** The side-chain band's arithmetic once more, for the references of the tests: each edge's cutoff corrected for the
    stacked slopes and warped, and one state-variable section. It shares no code with the plug-in.
*/
namespace ReferenceBand
{
inline float warpedCutoff (float edge, bool isLower, double rate)
{
    const double f = std::exp (edge * 2.9957318f + 6.9077554f);
    const auto k = isLower ? 0.6 : 1.667;

    const auto p =
        isLower
            ? 7.0504862531e-10 * f * f * f + 6.13333020042794e-06 * f * f + 0.5114601297258901 * f + 176.59932634897996
        : f < 13785.049
            ? -2.88424855213e-09 * f * f * f + 7.3624014435003e-07 * f * f + 1.6239621072857062 * f + 70.00576199404895
            : f + 1255.85706185;

    const auto corrected = (float) (k * f + std::min (44100.0 / rate, 1.0) * (p - k * f));
    const auto hz = std::exp ((std::log (corrected) - 6.9077554f) / 2.9957318f * 2.9957318f + 6.9077554f);
    // Held a little below half the rate, where the sections would stop decaying.
    return std::tan (std::min (hz, 0.499f * (float) rate) * (float) (3.1415927410125732 / rate));
}

inline float section (std::array<float, 2>& s, float x, float g, bool isHighPass)
{
    const auto hp = (x - (1.4142135f + g) * s[0] - s[1]) * (1.0f / (1.0f + g * (g + 1.4142135f)));
    const auto bp = g * hp + s[0];
    const auto lp = g * bp + s[1];
    s = { g * hp + bp, g * bp + lp };
    return isHighPass ? hp : lp;
}
} // namespace ReferenceBand
