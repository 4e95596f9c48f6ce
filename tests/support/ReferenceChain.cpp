/*
 * Works the whole chain out sample by sample. process() raises the block to the oversampled rate,
 * ramps the settings from the last block's values to the new ones, hands each frame to
 * processFrame(), and applies the output gain back at the host rate. Within a frame, the band's
 * level sets a gain, which look-ahead may delay and smooth, and which is applied after saturation
 * and high-cut. Each Channel carries its state from sample to sample, so blocks must arrive in
 * order.
 */
#include "support/ReferenceChain.h"

#include "support/ReferenceBand.h"

namespace
{
enum : std::size_t
{
    thresh,
    knee,
    ratio,
    bypass,
    freqLo,
    freqHi,
    output,
    stereolink,
    msencode,
    oversample,
    audition,
    hicut,
    saturation,
    mix,
    atk,
    rel,
    lookahead,
    meter,
    filterSat
};

constexpr auto difference = 0.5f, bandOnly = 1.0f;

// Its own inverse but for rounding: 1 and 0 become 0.707 and 0.707, then 1 and 0 again.
void swapMidSide (juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto a = buffer.getSample (0, i), b = buffer.getSample (1, i);
        buffer.setSample (0, i, (a + b) * 0.7071068f);
        buffer.setSample (1, i, (a - b) * 0.7071068f);
    }
}

} // namespace

ReferenceChain::ReferenceChain (double hostRateToUse, int numChannels, int blockSizeToUse, const Values& values)
    : hostRate (hostRateToUse),
      blockSize (blockSizeToUse),
      channels ((std::size_t) numChannels),
      previous (values),
      current (values)
{
    prepare (values);
}

// Starts afresh at a new rate: an oversample of 0.5 gives order 2, which turns 48 kHz into 192
// kHz. All channel state is lost, and the bypass fade starts at its target.
void ReferenceChain::prepare (const Values& values)
{
    using Oversampler = juce::dsp::Oversampling<float>;

    order = juce::roundToInt (values[oversample] * 4.0f);
    rate = hostRate * (1 << order);
    oversampler = std::make_unique<Oversampler> (channels.size(), (std::size_t) order,
                                                 Oversampler::filterHalfBandFIREquiripple, true, true);
    oversampler->initProcessing ((std::size_t) blockSize);

    channels.assign (channels.size(), {});
    fade = values[bypass] >= 0.5f ? 1.0f : 0.0f;
    lowPassOut = values[freqHi] >= 1.0f;
}

float ReferenceChain::ramp (std::size_t slot, int step, int numSteps) const
{
    return ((float) step * (current[slot] - previous[slot])) * (1.0f / (float) numSteps) + previous[slot];
}

void ReferenceChain::process (juce::AudioBuffer<float>& buffer, const Values& values)
{
    // Leaves previous and current as they are, so the next block with samples still ramps from the
    // last values used.
    if (buffer.getNumSamples() == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    if (juce::roundToInt (values[oversample] * 4.0f) != order)
        prepare (values);

    previous = std::exchange (current, values);
    const auto midSide = channels.size() == 2 && values[msencode] >= 0.5f;

    if (midSide)
        swapMidSide (buffer);

    juce::dsp::AudioBlock<float> hostBlock (buffer);
    auto block = oversampler->processSamplesUp (hostBlock);
    const auto length = (int) block.getNumSamples();

    // Judged at the first step of the ramp, so a switch takes hold one block late: from 0 to 1
    // over 512 samples that step is 1/512, still under 0.5.
    const auto fadeTarget = ramp (bypass, 1, length) >= 0.5f ? 1.0f : 0.0f;
    const auto lowPassWasOut = std::exchange (lowPassOut, values[freqHi] >= 1.0f);
    std::vector<float> fades, frame (channels.size());

    for (int i = 0; i < length; ++i)
    {
        // Settings that are not ramped below take their new value from the first sample of the
        // block.
        auto now = values;

        for (const auto slot : { thresh, knee, ratio, freqLo, freqHi, stereolink, hicut, saturation, mix, atk, rel })
            now[slot] = ramp (slot, i + 1, length);

        // Unheard and otherwise at rest, the high-cut takes only the first step of its ramp.
        if (values[audition] == difference && previous[mix] == values[mix]
            && (fades.empty() ? fade : fades[0]) == fadeTarget)
            now[hicut] = ramp (hicut, 1, length);

        fades.push_back (fade);
        // The distance to the target halves every 1/60 s, which is 800 samples at 48 kHz. A fade
        // under 0.001 snaps to the target, and so does the first step up from 0 at that rate,
        // about 0.00087.
        fade += (fadeTarget - fade) * (1.0f - std::pow (2.0f, -60.0f / (float) rate));
        fade = fade < 0.001f ? fadeTarget : fade;

        for (std::size_t c = 0; c < frame.size(); ++c)
            frame[c] = block.getSample ((int) c, i);

        processFrame (frame, now, lowPassWasOut);

        for (std::size_t c = 0; c < frame.size(); ++c)
            block.setSample ((int) c, i, frame[c]);
    }

    // Makes one more entry than there are samples, since the output gain below reads the fade
    // after each host sample, up to index length.
    fades.push_back (fade);
    oversampler->processSamplesDown (hostBlock);

    if (midSide && values[audition] == 0.0f)
        swapMidSide (buffer);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto outputDb = -10.0f + 30.0f * ramp (output, i + 1, buffer.getNumSamples());
        buffer.applyGain (i, 1, std::pow (10.0f, (1.0f - fades[(std::size_t) (i + 1) << order]) * outputDb * 0.05f));
    }
}

void ReferenceChain::processFrame (std::vector<float>& frame, const Values& now, bool lowPassWasOut)
{
    std::array<float, 2> bands {}, gains { 1.0f, 1.0f };

    for (std::size_t c = 0; c < frame.size(); ++c)
    {
        // Channel 0 learns only at the end of a block that the upper edge has reached the top, or left it.
        bands[c] = band (channels[c], frame[c], now, c == 0 ? lowPassWasOut : lowPassOut);
        gains[c] = gain (channels[c], bands[c], now);

        // Without look-ahead the gain line is emptied, which makes lookAhead() start over with
        // fresh lines when it is next on.
        if (now[lookahead] >= 0.5f)
            lookAhead (channels[c], frame[c], gains[c]);
        else
            channels[c].gains.clear();
    }

    // Linking needs the gains of both channels, hence a second loop. With one channel, gains[1]
    // stays 1 and changes nothing.
    const auto smallestGain = std::min ({ gains[0], gains[1], 1.0f });
    const auto wet = now[audition] == difference ? 0.0f : now[mix] * (1.0f - fade);
    const auto hicutHz = std::min (std::exp (now[hicut] * 1.8971195f + 8.0063677f), 0.4999f * (float) rate);
    const auto hicutG = (float) std::tan (juce::MathConstants<double>::pi * hicutHz / rate);

    for (std::size_t c = 0; c < frame.size(); ++c)
    {
        auto x = frame[c];
        const auto saturationMix = now[saturation] > 0.0f ? wet : 0.0f;

        if (now[filterSat] >= 0.5f)
        {
            // Only the band is saturated, then put back with the rest. bands[c] keeps the
            // saturated version, which the band-only audition plays.
            x -= bands[c];
            x += bands[c] = saturate (channels[c], bands[c], now[saturation], saturationMix);
        }
        else
        {
            x = saturate (channels[c], x, now[saturation], saturationMix);
        }

        const auto v = hicutG / (1.0f + hicutG) * (x - channels[c].hicut);
        const auto lowPassed = v + channels[c].hicut;
        channels[c].hicut = lowPassed + v;
        x += now[hicut] < 1.0f ? (lowPassed - x) * wet : 0.0f;

        // Moves the gain towards the smallest one as linked, then towards 1 as mix falls or bypass
        // fades in. An unlinked 0.25 at a mix of 0.5 becomes 0.625.
        auto g = gains[c] + (smallestGain - gains[c]) * now[stereolink];
        g += (1.0f - g) * (1.0f - now[mix]);
        g += (1.0f - g) * fade;

        frame[c] = now[audition] == bandOnly ? bands[c] : x * (now[audition] == difference ? 1.0f - g : g);
    }
}

float ReferenceChain::band (Channel& channel, float x, const Values& now, bool lowPassIsOut) const
{
    using ReferenceBand::section, ReferenceBand::warpedCutoff;

    const auto lower = warpedCutoff (now[freqLo], true, rate), upper = warpedCutoff (now[freqHi], false, rate);

    for (auto& state : channel.highPass)
        x = section (state, x, lower, true);

    // The sections run even while left out, so their state keeps up with the signal for when the
    // filter returns.
    for (std::size_t i = 0; i < channel.lowPass.size(); i += 2)
    {
        const auto y = section (channel.lowPass[i + 1], section (channel.lowPass[i], x, upper, false), upper, false);
        x = lowPassIsOut ? x : y;
    }

    return x;
}

float ReferenceChain::gain (Channel& channel, float bandSample, const Values& now) const
{
    const double input = std::abs (bandSample);
    // An attack of 0 gives 0 ms: the exponent below becomes minus infinity, the factor 0, and the
    // envelope takes the input at once. max() keeps a ramp that rounds below 0 from turning pow()
    // into NaN.
    const auto ms = input > channel.envelope ? 30.0 * std::pow (std::max (now[atk], 0.0f), 1.4142135)
                                             : 1.0 + 119.0 * std::pow (std::max (now[rel], 0.0f), 1.795);

    channel.envelope = std::exp (std::log (0.368) / (rate * ms * 0.001)) * (channel.envelope - input) + input;

    const auto level = channel.envelope > 1.175494351e-38 ? 20.0 * std::log10 (channel.envelope) : -96.0;
    const auto over = level - (-60.0 + 60.0 * now[thresh]);
    const auto width = std::abs (-20.0 + 20.0 * now[knee]);
    const auto slope = 1.0 / (1.0 + 9.0 * now[ratio]) - 1.0;

    // With a width of 10 dB and a slope of -0.9, a level 5 dB over gives -0.9 * 100 / 20 = -4.5
    // dB, the same as the straight line, so the curve has no jump there. A width of 0 never
    // reaches the division, as the other two cases cover every level.
    const auto db = 2.0 * over <= -width  ? 0.0
                    : 2.0 * over <= width ? slope * std::pow (over + width / 2.0, 2.0) / (2.0 * width)
                                          : slope * over;
    return (float) std::pow (10.0, db / 20.0);
}

void ReferenceChain::lookAhead (Channel& channel, float& x, float& g) const
{
    const auto perMs = (float) (rate / 1000.0);
    const auto attack = 1.0f - std::pow (0.316f, 1.0f / (0.4f * perMs));
    const auto release = 1.0f - std::pow (0.316f, 1.0f / (0.26666668f * perMs));

    // Starts with 2 ms of silence at full gain, 96 samples at 48 kHz. The audio comes out that
    // much later.
    if (channel.gains.empty())
    {
        channel.gains.assign ((std::size_t) std::ceil (perMs + perMs), 1.0f);
        channel.audio.assign (channel.gains.size(), 0.0f);
        channel.stage1 = channel.stage2 = 1.0f;
    }

    const auto delay = [] (std::deque<float>& line, float input)
    {
        line.push_back (input);
        const auto oldest = line.front();
        line.pop_front();
        return oldest;
    };

    x = delay (channel.audio, x);
    const auto delayedGain = delay (channel.gains, g);
    const auto minimum = *std::min_element (channel.gains.begin(), channel.gains.end());

    // The first stage follows a rising minimum at once and a falling one with two attack steps;
    // the second smooths both. The delayed gain has just left the window, so the final min() is
    // what keeps the result from exceeding it.
    auto &s1 = channel.stage1, &s2 = channel.stage2;
    s1 = s1 > minimum ? s1 + (minimum - s1) * attack : minimum;
    s1 += (minimum - s1) * (s1 > minimum ? attack : release);
    s2 += (s1 - s2) * (s2 > s1 ? attack : release);
    g = std::min (s2, delayedGain);
}

float ReferenceChain::saturate (Channel& channel, float x, float amount, float blend) const
{
    const auto c = (float) (1.0 - std::pow (2.0, -1.0 / (rate * 0.001 * 0.085 / 3.0)));
    const auto drive = std::pow (10.0f, (1.0f - amount) * -42.0f * 0.05f);
    auto& s = channel.saturator;

    // Four smoothing stages in a row for each polarity: s[0] to s[3] follow the positive half,
    // s[4] to s[7] the negative.
    for (std::size_t i = 0; i < 4; ++i)
    {
        s[i] += c * ((i == 0 ? std::max (x, 0.0f) : s[i - 1]) - s[i]);
        s[i + 4] += c * ((i == 0 ? std::max (-x, 0.0f) : s[i + 3]) - s[i + 4]);
    }

    const auto envelope = x > 0.0f ? s[3] : s[7];
    auto target = std::abs ((envelope / drive) * std::atan (drive * x / envelope) / std::max (std::abs (x), 1.0e-16f));
    // A zero sample on a zero envelope gives 0 / 0, and a NaN stored in s[8] to s[11] would never
    // leave them.
    target = std::isnan (target) ? 1.0f : target;

    s[8] += c * ((x > 0.0f ? target : 1.0f) - s[8]);
    s[10] += c * ((x > 0.0f ? 1.0f : target) - s[10]);
    s[9] += c * (s[8] - s[9]);
    s[11] += c * (s[10] - s[11]);

    const auto g = x > 0.0f ? s[9] : s[11];
    return x * ((1.0f - blend) * (1.0f - g) + g);
}
