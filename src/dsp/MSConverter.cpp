#include "dsp/MSConverter.h"

void MSConverter::encode (juce::AudioBuffer<float>& buffer)
{
    // One float step above the float nearest to 1 / sqrt 2: there and back is a gain of 1.0000001.
    constexpr auto scale = 0.7071068f;

    auto* first = buffer.getWritePointer (0);
    auto* second = buffer.getWritePointer (1);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto sum = first[i] + second[i], difference = first[i] - second[i];
        first[i] = sum * scale;
        second[i] = difference * scale;
    }
}
