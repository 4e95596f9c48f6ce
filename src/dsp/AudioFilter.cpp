/*
 * Turns a filter type, a cutoff, a Q and a gain into biquad coefficients and runs samples through
 * them. A new design or sample rate builds a short-lived Designer, which computes the quantities
 * that the formulas share and picks one formula by type. The result goes to the biquad, which uses
 * the a and b terms, and to the filter's own copy, whose c0 and d0 mix the filtered signal with
 * the dry one. Recomputing leaves the biquad's state alone, so a running signal carries on through
 * the change.
 */
#include "dsp/AudioFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace
{
using std::numbers::pi;
using std::numbers::sqrt2;

/** Which side of the cutoff a design passes: the sign of the z^-1 terms of its numerator. */
constexpr auto low = 1.0;
constexpr auto high = -1.0;

/** The design formulas, over the quantities that they share. */
struct Designer
{
    Designer (const FilterDesign& design, double sampleRate)
        : theta (2.0 * pi * design.cutoffHz / sampleRate), q (design.q), gain (std::pow (10.0, design.gainDb / 20.0))
    {}

    // Members are initialised in the order of their declaration, and the later ones are computed
    // from theta and q, so these two have to stay ahead of them. The divisions by q need it to be
    // other than 0, which setDesign() sees to.
    const double theta; ///< The cutoff in radians per sample.
    const double q;
    // As a linear factor: 20 dB is 10 and -20 dB is 0.1.
    const double gain;
    const double zeta = 1.0 / (2.0 * q);
    // The prewarped cutoff of the bilinear transform. It is 1 at a quarter of the sample rate and
    // grows without bound towards half of it.
    const double k = std::tan (theta / 2.0);
    const double cosTheta = std::cos (theta);
    const double sinTheta = std::sin (theta);

    /** The prewarped bandwidth, kept clear of the tangent's pole. */
    double bandwidth() const { return std::tan (std::min (theta * zeta, 0.95 * pi / 2.0)); }

    //== First order ===================================================================================================

    static BiquadCoefficients onePole (double pole) { return { .a0 = 1.0 - pole, .b1 = -pole }; }

    BiquadCoefficients onePoleLowPass() const
    {
        // Solving for half power at the cutoff gives p^2 - 2gp + 1 = 0. The two roots multiply to
        // 1, so the smaller one, taken here, is the stable pole. At a quarter of the sample rate g
        // is 2 and the pole about 0.268.
        const auto g = 2.0 - cosTheta;
        return onePole (g - std::sqrt (g * g - 1.0));
    }

    // With side at 1 the zero lies at half the sample rate and the gain at 0 Hz is 1. With side at
    // -1 it is the other way round. A warped cutoff of 1 gives a pole of 0 and an a0 of 0.5 on
    // either side.
    static BiquadCoefficients firstOrder (double side, double warpedCutoff)
    {
        const auto pole = (1.0 - warpedCutoff) / (1.0 + warpedCutoff);
        const auto a0 = (1.0 - side * pole) / 2.0;
        return { .a0 = a0, .a1 = side * a0, .b1 = -pole };
    }

    BiquadCoefficients firstOrderAllPass() const
    {
        // The numerator is the denominator with its terms reversed, so the magnitude is 1 at every
        // frequency and only the phase changes. When k is 1, alpha is 0 and the filter is a delay
        // of one sample.
        const auto alpha = (k - 1.0) / (k + 1.0);
        return { .a0 = alpha, .a1 = 1.0, .b1 = alpha };
    }

    /** Adds enough of the filtered signal to the dry one to give the filter's pass band the design's gain. */
    BiquadCoefficients boosting (BiquadCoefficients c) const
    {
        // The output is x + (gain - 1) * filtered. Where the filter passes everything that amounts
        // to gain, and where it passes nothing the signal stays as it was. At 0 dB, c0 is 0 and
        // only the dry signal is left.
        c.c0 = gain - 1.0;
        c.d0 = 1.0;
        return c;
    }

    //== Second order, by the bilinear transform =======================================================================

    /** (n2 s^2 + n1 s + n0) / (s^2 + damping s + 1), with s = j at the cutoff. */
    BiquadCoefficients bilinear (double n2, double n1, double n0, double damping) const
    {
        // Puts (1 - z^-1) / (k (1 + z^-1)) in place of s. Dividing by d makes the leading term of
        // the denominator 1, as the biquad assumes. With k = 1, n0 = 1, n1 = n2 = 0 and a damping
        // of sqrt2, d is 3.414, a0 is 0.293, b1 is 0 and b2 is 0.172.
        const auto kk = k * k;
        const auto d = 1.0 + damping * k + kk;

        return { .a0 = (n2 + n1 * k + n0 * kk) / d,
                 .a1 = 2.0 * (n0 * kk - n2) / d,
                 .a2 = (n2 - n1 * k + n0 * kk) / d,
                 .b1 = 2.0 * (kk - 1.0) / d,
                 .b2 = (1.0 - damping * k + kk) / d };
    }

    // At the cutoff the gain of both is 1 / damping. So a damping of 1 / q gives q, sqrt2 gives -3
    // dB, and 2 gives -6 dB.
    BiquadCoefficients lowPass (double damping) const { return bilinear (0.0, 0.0, 1.0, damping); }
    BiquadCoefficients highPass (double damping) const { return bilinear (1.0, 0.0, 0.0, damping); }

    BiquadCoefficients constantWidthPeaking() const
    {
        // At the cutoff the s^2 and constant terms cancel, so the gain there is n1 / damping,
        // which is gain in both branches. A cut widens the denominator where a boost widens the
        // numerator, so a cut by some factor exactly undoes a boost by it.
        return gain >= 1.0 ? bilinear (1.0, gain / q, 1.0, 1.0 / q) : bilinear (1.0, 1.0 / q, 1.0, 1.0 / (gain * q));
    }

    //== Second order, from a centre and a prewarped width =============================================================

    BiquadCoefficients allPass (double width) const
    {
        // A width of 1 gives a b2 of 0, and narrower widths bring b2 and the poles closer to 1.
        // The reversed terms in the numerator keep the magnitude at 1. At the centre the output is
        // the input inverted, which the band-pass and band-stop below rely on.
        const auto b1 = -2.0 * cosTheta / (1.0 + width);
        const auto b2 = (1.0 - width) / (1.0 + width);
        return { b2, b1, 1.0, b1, b2 };
    }

    /** Half of what the all-pass takes away from the signal. */
    BiquadCoefficients bandPass (double width) const
    {
        // At the centre, subtracting the inverted signal and halving gives a gain of 1. At 0 Hz
        // the all-pass leaves the signal alone, so the difference is 0.
        const auto c = allPass (width);
        return { (1.0 - c.b2) / 2.0, 0.0, -(1.0 - c.b2) / 2.0, c.b1, c.b2 };
    }

    /** The mean of the signal and the all-pass. */
    BiquadCoefficients bandStop (double width) const
    {
        const auto c = allPass (width);
        return { (1.0 + c.b2) / 2.0, c.b1, (1.0 + c.b2) / 2.0, c.b1, c.b2 };
    }

    //== Resonators ====================================================================================================

    BiquadCoefficients resonantLowPass (bool scaledByResonance) const
    {
        const auto peak = q > FilterDesign::defaultQ ? q * q / std::sqrt (q * q - 0.25) : 1.0;
        const auto radius = (std::sqrt (peak * peak - 1.0) * sinTheta + cosTheta) / (peak * sinTheta + 1.0);
        const auto b1 = -2.0 * radius * cosTheta;
        const auto b2 = radius * radius;
        // The numerator makes the gain at 0 Hz 1. Scaling divides it by the root of the peak,
        // which lowers the whole response as the resonance grows.
        return { .a0 = (1.0 + b1 + b2) / (scaledByResonance ? std::sqrt (peak) : 1.0), .b1 = b1, .b2 = b2 };
    }

    BiquadCoefficients resonator (bool withZeros) const
    {
        const auto b2 = std::exp (-theta / q);
        // The peak of a pole pair does not lie exactly at the poles' angle. This b1 moves the
        // poles so that the magnitude without zeros peaks at the cutoff.
        const auto b1 = (-4.0 * b2 / (1.0 + b2)) * cosTheta;

        if (withZeros)
            return { 1.0 - std::sqrt (b2), 0.0, std::sqrt (b2) - 1.0, b1, b2 };

        // This a0 is the inverse of the height of that peak, so the gain at the cutoff is 1.
        return { .a0 = (1.0 - b2) * std::sqrt (1.0 - b1 * b1 / (4.0 * b2)), .b1 = b1, .b2 = b2 };
    }

    //== The analogue prototype's own poles, with zeros that match its magnitude =======================================

    struct MatchedPoles
    {
        double b1, b2;
        double atDc, atNyquist; ///< The denominator's magnitudes there.
        double squaredAtCutoff; ///< Its squared magnitude there...
        double slopeAtCutoff;   ///< ...and the derivative of that by p.
        double p;               ///< sin^2 (theta / 2).
    };

    MatchedPoles matchedPoles() const
    {
        // The poles are a complex pair when zeta is below 1 and two real ones above it, that is,
        // at a Q below 0.5. The absolute value lets one root serve both cases, with the cosine for
        // the first and the hyperbolic cosine for the second.
        const auto spread = theta * std::sqrt (std::abs (1.0 - zeta * zeta));
        const auto b1 = -2.0 * std::exp (-zeta * theta) * (zeta <= 1.0 ? std::cos (spread) : std::cosh (spread));
        const auto b2 = std::exp (-2.0 * zeta * theta);

        const auto atDc = 1.0 + b1 + b2;
        const auto atNyquist = 1.0 - b1 + b2;
        const auto p = std::pow (std::sin (theta / 2.0), 2.0);
        // The denominator's squared magnitude, written as a polynomial in p. As p is 0 at 0 Hz and
        // 1 at half the sample rate, it gives the squares of atDc and atNyquist at the two ends.
        const auto squared = atDc * atDc * (1.0 - p) + atNyquist * atNyquist * p - 16.0 * b2 * (1.0 - p) * p;
        const auto slope = atNyquist * atNyquist - atDc * atDc - 16.0 * b2 * (1.0 - 2.0 * p);
        return { b1, b2, atDc, atNyquist, squared, slope, p };
    }

    /** The analogue low-pass's magnitude at half the sample rate. */
    double prototypeAtNyquist() const
    {
        // The cutoff as a fraction of half the sample rate. At 1 the result is q, the prototype's
        // gain at its own cutoff.
        const auto f0 = theta / pi;
        return f0 * f0 / std::hypot (1.0 - f0 * f0, f0 / q);
    }

    /** Unity at 0 Hz, and the given numerator magnitude at half the sample rate. */
    static BiquadCoefficients matchedLowPass (const MatchedPoles& poles, double atNyquist)
    {
        // a0 + a1 has to equal the denominator at 0 Hz, and a0 - a1 has to equal atNyquist. Half
        // the sum of the two is a0.
        const auto a0 = (poles.atDc + atNyquist) / 2.0;
        return { a0, poles.atDc - a0, 0.0, poles.b1, poles.b2 };
    }

    BiquadCoefficients matchedLowPassA() const
    {
        const auto poles = matchedPoles();
        // Solves for the numerator at half the sample rate that gives the filter a gain of q at
        // the cutoff, as the prototype has. The solution can come out negative, and is then taken
        // as 0 before the root.
        const auto squared = (q * q * poles.squaredAtCutoff - poles.atDc * poles.atDc * (1.0 - poles.p)) / poles.p;
        return matchedLowPass (poles, std::sqrt (std::max (0.0, squared)));
    }

    BiquadCoefficients matchedLowPassB() const
    {
        const auto poles = matchedPoles();
        return matchedLowPass (poles, poles.atNyquist * prototypeAtNyquist());
    }

    /** A zero at 0 Hz, and the given numerator slope there and magnitude at half the sample rate. */
    static BiquadCoefficients matchedBandPass (const MatchedPoles& poles, double slopeAtDc, double atNyquist)
    {
        // The three terms add up to 0, which makes the zero at 0 Hz, and their alternating sum is
        // -2 * a1, which has to equal atNyquist.
        const auto a1 = -atNyquist / 2.0;
        const auto a0 = (slopeAtDc - a1) / 2.0;
        return { a0, a1, -a0 - a1, poles.b1, poles.b2 };
    }

    BiquadCoefficients matchedBandPassA() const
    {
        const auto poles = matchedPoles();
        // At the cutoff the numerator's squared magnitude and its derivative by p are made equal
        // to the denominator's. So the gain there is 1 and its slope 0, which puts the peak at the
        // cutoff.
        const auto curvature = (poles.squaredAtCutoff - poles.slopeAtCutoff * poles.p) / (4.0 * poles.p * poles.p);
        const auto squared = poles.slopeAtCutoff + 4.0 * (2.0 * poles.p - 1.0) * curvature;
        return matchedBandPass (poles, std::sqrt (curvature + squared / 4.0), std::sqrt (squared));
    }

    BiquadCoefficients matchedBandPassB() const
    {
        const auto poles = matchedPoles();
        // The analogue band-pass rises from 0 Hz with a slope of 1 / (theta * q), and exceeds the
        // low-pass at half the sample rate by pi / (theta * q). Both are multiplied by the
        // denominator's magnitude at that end.
        return matchedBandPass (poles, poles.atDc / (theta * q),
                                poles.atNyquist * prototypeAtNyquist() * pi / (theta * q));
    }

    BiquadCoefficients impulseInvariantLowPass() const
    {
        const auto poles = matchedPoles();

        // At a Q of 0.5 and below the poles are real, and the ringing's sine becomes a line or a hyperbolic sine.
        const auto r = std::sqrt (std::abs (1.0 - zeta * zeta));
        // As r approaches 0 both quotients approach theta, so that branch supplies the limit
        // without dividing by 0.
        const auto ringing = r == 0.0 ? theta : (zeta < 1.0 ? std::sin (r * theta) : std::sinh (r * theta)) / r;
        return { 0.0, -std::exp (-zeta * theta) * theta * ringing, 0.0, poles.b1, poles.b2 };
    }

    //==================================================================================================================

    std::optional<BiquadCoefficients> coefficientsFor (FilterType type) const
    {
        switch (type)
        {
            case FilterType::onePoleLowPass: return onePoleLowPass();
            case FilterType::firstOrderLowPass: return firstOrder (low, k);
            case FilterType::firstOrderHighPass: return firstOrder (high, k);
            case FilterType::lowPass: return lowPass (1.0 / q);
            case FilterType::highPass: return highPass (1.0 / q);
            case FilterType::bandPass: return bilinear (0.0, 1.0 / q, 0.0, 1.0 / q);
            case FilterType::bandStop: return bilinear (1.0, 0.0, 1.0, 1.0 / q);
            case FilterType::butterworthLowPass: return lowPass (sqrt2);
            case FilterType::butterworthHighPass: return highPass (sqrt2);
            case FilterType::butterworthBandPass: return bandPass (bandwidth());
            case FilterType::butterworthBandStop: return bandStop (bandwidth());
            case FilterType::resonantLowPassScaled: return resonantLowPass (true);
            case FilterType::resonantLowPass: return resonantLowPass (false);
            // The corner moves with the gain. At a gain of 3 the factor is 1 for both shelves, and
            // a higher gain lowers the low shelf's corner and raises the high shelf's.
            case FilterType::lowShelf: return boosting (firstOrder (low, k * 4.0 / (1.0 + gain)));
            case FilterType::highShelf: return boosting (firstOrder (high, k * (1.0 + gain) / 4.0));
            case FilterType::peaking: return boosting (bandPass (bandwidth() * 4.0 / (1.0 + gain)));
            case FilterType::constantWidthPeaking: return constantWidthPeaking();
            case FilterType::linkwitzRileyLowPass: return lowPass (2.0);
            case FilterType::linkwitzRileyHighPass: return highPass (2.0);
            case FilterType::firstOrderAllPass: return firstOrderAllPass();
            case FilterType::allPass: return allPass (bandwidth());
            case FilterType::resonator: return resonator (false);
            case FilterType::resonatorWithZeros: return resonator (true);
            case FilterType::matchedLowPassA: return matchedLowPassA();
            case FilterType::matchedLowPassB: return matchedLowPassB();
            case FilterType::matchedBandPassA: return matchedBandPassA();
            case FilterType::matchedBandPassB: return matchedBandPassB();
            case FilterType::impulseInvariantOnePoleLowPass: return onePole (std::exp (-theta));
            case FilterType::impulseInvariantLowPass: return impulseInvariantLowPass();
        }

        return std::nullopt;
    }
};
} // namespace

bool AudioFilter::reset (double newSampleRate)
{
    sampleRate = newSampleRate;
    // The forms use the state differently, so the form is set just before the state is cleared.
    // Until the first reset() the biquad runs in its default form.
    biquad.form = Biquad::Form::transposedDirectII;
    return biquad.reset (newSampleRate);
}

double AudioFilter::processAudioSample (double x)
{
    return coefficients.d0 * x + coefficients.c0 * biquad.processAudioSample (x);
}

void AudioFilter::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    calculateFilterCoeffs();
}

void AudioFilter::setDesign (FilterType filterType, double cutoffHz, double q, double gainDb)
{
    if (design == FilterDesign { filterType, cutoffHz, q, gainDb })
        return;

    // The design formulas divide by q. The test is written so that a q that is not a number gets
    // the default too.
    design = { filterType, cutoffHz, q > 0.0 ? q : FilterDesign::defaultQ, gainDb };
    calculateFilterCoeffs();
}

void AudioFilter::calculateFilterCoeffs()
{
    const auto designed = Designer (design, sampleRate).coefficientsFor (design.filterType);
    coefficients = designed.value_or (BiquadCoefficients {});

    // For a type outside the enumeration the biquad keeps its previous coefficients, while the
    // blend above falls back to the filtered signal alone.
    if (designed)
        biquad.coefficients = *designed;
}
