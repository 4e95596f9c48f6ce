/*
 * Checks each filter design by its magnitude at a few frequencies, and the biquad underneath by
 * its exact output. The magnitudes are measured, not read from coefficients: a filter is fed one
 * impulse, and its response is summed against a rotating phasor at the frequency in question.
 */
#include "dsp/AudioFilter.h"

#include <gtest/gtest.h>

#include <complex>
#include <numbers>

namespace
{
// Half the rate is 24 times the cutoff. The table of designs has that ratio written into its
// values at Nyquist, so these two constants cannot change without it.
constexpr auto rate = 48000.0;
constexpr auto cutoffHz = 1000.0;

std::vector<double> impulseResponse (IAudioSignalProcessor& filter)
{
    std::vector<double> response;

    for (int i = 0; i < 4096; ++i)
        response.push_back (filter.processAudioSample (i == 0 ? 1.0 : 0.0));

    return response;
}

AudioFilter makeFilter (FilterType type, double q, double gainDb)
{
    AudioFilter filter;
    filter.reset (rate);
    filter.setDesign (type, cutoffHz, q, gainDb);
    return filter;
}

// Takes a copy, so the caller's filter keeps its cleared state and can be measured again at
// another frequency.
double magnitudeAt (double hz, AudioFilter filter)
{
    std::complex<double> sum;
    auto phase = 0.0;

    // The exchange yields the phase before the step, so sample 0 gets phase 0. At 1000 Hz a turn
    // takes 48 samples; at Nyquist the signs simply alternate.
    for (const auto sample : impulseResponse (filter))
        sum += sample * std::polar (1.0, std::exchange (phase, phase - 2.0 * std::numbers::pi * hz / rate));

    return std::abs (sum);
}
} // namespace

TEST (AudioFilter, EachDesignHasItsPrototypesMagnitudes)
{
    using enum FilterType;

    constexpr auto q = 2.0, gain = 4.0, halfPower = std::numbers::sqrt2 / 2.0;
    // The top of a second-order low-pass's resonance, slightly below the cutoff: about 2.066 for a
    // Q of 2. Real only for a Q above 0.5.
    const auto peak = q * q / std::sqrt (q * q - 0.25);

    const struct
    {
        FilterType type;
        // Linear magnitudes. A 0 at Nyquist is a zero of the digital filter; the matched designs
        // instead keep the analogue slope, 1/576 for a second-order low-pass and 1/48 for a
        // band-pass with a Q of 2. Both shelves come to about 2.618 at the cutoff.
        double atDc, atCutoff, atNyquist;
        double tolerance = 1e-6; // Wider for the designs that only approximate their prototype.
    } designs[] { { onePoleLowPass, 1, halfPower, 0.065, 1e-3 },
                  { firstOrderLowPass, 1, halfPower, 0 },
                  { firstOrderHighPass, 0, halfPower, 1 },
                  { lowPass, 1, q, 0 },
                  { highPass, 0, q, 1 },
                  { bandPass, 0, 1, 0 },
                  { bandStop, 1, 0, 1 },
                  { butterworthLowPass, 1, halfPower, 0 },
                  { butterworthHighPass, 0, halfPower, 1 },
                  { butterworthBandPass, 0, 1, 0 },
                  { butterworthBandStop, 1, 0, 1 },
                  { resonantLowPassScaled, 1 / std::sqrt (peak), std::sqrt (peak), 0, 0.07 },
                  { resonantLowPass, 1, peak, 0, 0.07 },
                  { lowShelf, gain, std::hypot (gain * 0.8, 1.0) / std::hypot (0.8, 1.0), 1 },
                  { highShelf, 1, std::hypot (1.25, gain) / std::hypot (1.25, 1.0), gain },
                  { peaking, 1, gain, 1 },
                  { constantWidthPeaking, 1, gain, 1 },
                  { linkwitzRileyLowPass, 1, 0.5, 0 },
                  { linkwitzRileyHighPass, 0, 0.5, 1 },
                  { firstOrderAllPass, 1, 1, 1 },
                  { allPass, 1, 1, 1 },
                  { resonator, 0.46, 1, 0, 0.01 },
                  { resonatorWithZeros, 0, 1, 0, 0.02 },
                  { matchedLowPassA, 1, q, 0, 3e-3 },
                  { matchedLowPassB, 1, q, 1.0 / (24 * 24), 3e-3 },
                  { matchedBandPassA, 0, 1, 1 / (24 * q), 7e-3 },
                  { matchedBandPassB, 0, 1, 1 / (24 * q), 1e-3 },
                  { impulseInvariantOnePoleLowPass, 1, halfPower, 0.065, 1e-3 },
                  { impulseInvariantLowPass, 1, q, 0, 5e-3 } };

    for (const auto& design : designs)
    {
        const auto filter = makeFilter (design.type, q, 20.0 * std::log10 (gain));
        SCOPED_TRACE ((int) design.type);

        EXPECT_NEAR (magnitudeAt (0.0, filter), design.atDc, design.tolerance);
        EXPECT_NEAR (magnitudeAt (cutoffHz, filter), design.atCutoff, design.tolerance);
        EXPECT_NEAR (magnitudeAt (rate / 2.0, filter), design.atNyquist, design.tolerance);
    }
}

TEST (AudioFilter, CutsAndTakesLowQs)
{
    EXPECT_NEAR (magnitudeAt (cutoffHz, makeFilter (FilterType::constantWidthPeaking, 2.0, -20.0)), 0.1, 1e-6);
    EXPECT_NEAR (magnitudeAt (cutoffHz, makeFilter (FilterType::lowPass, 0.0, 0.0)), 0.707, 1e-6);

    // At a Q of 0.5 the two poles meet, and below it they are real and apart, unlike the complex
    // pair that the table's Q of 2 gives.
    for (const auto type : { FilterType::matchedLowPassA, FilterType::impulseInvariantLowPass })
        for (const auto q : { 0.3, 0.5 })
            EXPECT_NEAR (magnitudeAt (cutoffHz, makeFilter (type, q, 0.0)), q, 5e-3);
}

TEST (AudioFilter, KeepsItsSectionForAnUnknownTypeAndRedesignsForANewRate)
{
    auto filter = makeFilter (FilterType::butterworthLowPass, 1.0, 0.0);
    filter.setSampleRate (2.0 * rate);
    filter.setDesign ((FilterType) 29, 5000.0, 1.0, 0.0);

    // The measurement still counts in 48 kHz, so 1000 Hz at the doubled rate shows up at 500 Hz.
    // Half power there proves that the new rate was taken and the 5000 Hz was not.
    EXPECT_NEAR (magnitudeAt (cutoffHz / 2.0, filter), std::sqrt (0.5), 1e-6);
}

TEST (Biquad, AllFourFormsSolveTheSameDifferenceEquation)
{
    // y[n] = x[n] + 2 x[n-1] + 3 x[n-2] + 0.5 y[n-1] - 0.25 y[n-2]
    const double expected[] { 1.0, 2.5, 4.0, 1.375, -0.3125, -0.5 };

    for (const auto form : { 0, 1, 2, 3 })
    {
        Biquad biquad;
        // The feedback terms are subtracted, hence the signs opposite to the equation's. Its third
        // output is 3 + 0.5 * 2.5 - 0.25 * 1 = 4.
        biquad.coefficients = { 1.0, 2.0, 3.0, -0.5, 0.25 };
        biquad.form = (Biquad::Form) form;
        const auto response = impulseResponse (biquad);

        // Exact equality holds because every value here is a short binary fraction.
        EXPECT_TRUE (std::equal (std::begin (expected), std::end (expected), response.begin())) << form;

        biquad.reset (rate);
        // With a0 at 1 this would come out as 1e-40, which a double can hold, so the 0 shows that
        // tiny values are flushed.
        EXPECT_EQ (biquad.processAudioSample (1e-40), 0.0) << form;
    }

    Biquad unknown;
    unknown.coefficients.a0 = 2.0;
    unknown.form = (Biquad::Form) 4;
    // An unknown form hands the input through: a0 would have made it 1.0.
    EXPECT_EQ (unknown.processAudioSample (0.5), 0.5);
}
