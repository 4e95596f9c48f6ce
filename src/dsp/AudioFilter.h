#pragma once

#include "dsp/Biquad.h"

enum class FilterType
{
    onePoleLowPass,
    firstOrderLowPass,
    firstOrderHighPass,
    lowPass,
    highPass,
    bandPass,
    bandStop,
    butterworthLowPass,
    butterworthHighPass,
    butterworthBandPass,
    butterworthBandStop,
    resonantLowPassScaled,
    resonantLowPass,
    lowShelf,
    highShelf,
    peaking,
    constantWidthPeaking,
    linkwitzRileyLowPass,
    linkwitzRileyHighPass,
    firstOrderAllPass,
    allPass,
    resonator,
    resonatorWithZeros,
    matchedLowPassA,
    matchedLowPassB,
    matchedBandPassA,
    matchedBandPassB,
    impulseInvariantOnePoleLowPass,
    impulseInvariantLowPass
};

struct FilterDesign
{
    static constexpr double defaultQ = 0.707;

    FilterType filterType = FilterType::firstOrderLowPass;
    double cutoffHz = 100.0;
    double q = defaultQ;
    double gainDb = 0.0;

    bool operator== (const FilterDesign&) const = default;
};

/** A filter of up to second order, in any of the designs of FilterType. For one thread at a time. */
class AudioFilter : public IAudioSignalProcessor
{
public:
    /** Clears the state and takes the rate, but leaves the coefficients as they are. */
    bool reset (double newSampleRate) override;

    double processAudioSample (double x) override;
    bool canProcessAudioFrame() override { return false; }
    void setSampleRate (double newSampleRate) override;

    /** Recomputes the coefficients if anything changed. A Q of 0 or less counts as the default. */
    void setDesign (FilterType filterType, double cutoffHz, double q, double gainDb);
    const FilterDesign& getDesign() const { return design; }

private:
    void calculateFilterCoeffs();

    Biquad biquad;
    BiquadCoefficients coefficients;
    FilterDesign design;
    double sampleRate = 44100.0;
};
