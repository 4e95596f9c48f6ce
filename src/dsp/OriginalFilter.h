#pragma once

#include "dsp/AudioFilter.h"
#include "dsp/Filt.h"

#include <vector>

namespace SCFilter
{
/** A band filter with one second-order slope at each edge. A new preparation gives every channel the edges that
    channel 0 had. For one thread at a time.
*/
class OriginalFilter final : public Filt
{
public:
    using Filt::process;

    void setHz (bool highPass, float hz, int channel) override;
    float process (float sample, int channel) override;

private:
    void prepare() override;
    void rebuild (std::vector<AudioFilter>& filters, FilterType) const;

    std::vector<AudioFilter> highPassFilters;
    std::vector<AudioFilter> lowPassFilters;
};
} // namespace SCFilter
