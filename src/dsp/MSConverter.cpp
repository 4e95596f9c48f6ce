#include "dsp/MSConverter.h"

void MSConverter::prepare (int maxSamples)
{
    sumBuffer.resize ((size_t) maxSamples);
    differenceBuffer.resize ((size_t) maxSamples);
}

void MSConverter::encode (juce::AudioBuffer<float>& buffer)
{
    using Vector = juce::FloatVectorOperations;

    // One float step above the float nearest to 1 / sqrt 2: there and back is a gain of 1.0000001.
    constexpr auto scale = 0.7071068f;

    const auto numSamples = buffer.getNumSamples();
    auto* first = buffer.getWritePointer (0);
    auto* second = buffer.getWritePointer (1);

    Vector::add (sumBuffer.data(), first, second, numSamples);
    Vector::subtract (differenceBuffer.data(), first, second, numSamples);
    Vector::multiply (first, sumBuffer.data(), scale, numSamples);
    Vector::multiply (second, differenceBuffer.data(), scale, numSamples);
}
