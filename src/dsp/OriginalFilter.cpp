/*
 * Runs each sample through a high-pass and then a low-pass, with a separate pair of filters for
 * each channel.
 */
#include "dsp/OriginalFilter.h"

namespace SCFilter
{
void OriginalFilter::prepare()
{
    rebuild (highPassFilters, FilterType::highPass);
    rebuild (lowPassFilters, FilterType::lowPass);
}

void OriginalFilter::rebuild (std::vector<AudioFilter>& filters, FilterType type) const
{
    // Read before assign() below replaces the old filters; while there are none, a default design
    // stands in.
    const auto design = filters.empty() ? FilterDesign {} : filters.front().getDesign();

    AudioFilter fresh;
    fresh.reset (sampleRate);
    fresh.setDesign (type, design.cutoffHz, design.q, design.gainDb);
    filters.assign ((std::size_t) numChannels, fresh);
}

void OriginalFilter::setHz (bool highPass, float hz, int channel)
{
    // The index is not checked, so prepare() must already have made a filter for this channel.
    auto& filter = (highPass ? highPassFilters : lowPassFilters)[(std::size_t) channel];
    const auto design = filter.getDesign();
    filter.setDesign (design.filterType, hz, design.q, design.gainDb);
}

float OriginalFilter::process (float sample, int channel)
{
    // Held as a double from one filter to the next and narrowed to float only on return.
    double value = sample;

    if (! bypassHighPass)
        value = highPassFilters[(std::size_t) channel].processAudioSample (value);

    if (! bypassLowPass)
        value = lowPassFilters[(std::size_t) channel].processAudioSample (value);

    return (float) value;
}
} // namespace SCFilter
