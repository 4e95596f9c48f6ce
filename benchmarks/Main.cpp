// Times processBlock on recorded speech. Machines differ, so each time is also given in yardsticks: the time that six
// of JUCE's Linkwitz-Riley filters take for the same stereo blocks in the same run.

#include "dsp/Laws.h"
#include "support/Processing.h"
#include "support/ScratchHome.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <set>

namespace
{
constexpr auto sampleRate = 48000.0;
constexpr auto usualBlockSize = 512;
// These 65536 frames last about 1.37 s. The count has to be a multiple of each block size in use,
// here 512 and 32, because timeBlocks() copies whole blocks and would otherwise read past the end
// of the input.
constexpr auto numFrames = 128 * usualBlockSize;

constexpr auto yardstickName = "yardstick";
constexpr auto bandFilterName = "band filter alone, defaults";
constexpr auto editorName = "opening the editor";

// The name is also the key under which the reporter collects a case's times, so two cases of the
// same name would be merged into one.
struct Case
{
    const char* name;
    Settings settings {};
    int numChannels = 2;
    int blockSize = usualBlockSize;
    bool isAutomated = false;
    bool isSilent = false;
};

const Settings allOnAt16x = allOn + Settings { { Slot::oversample, "16x" } };

// The table copies allOnAt16x, and the objects of one source file are initialised from top to
// bottom, so that constant has to stay above it.
const Case cases[] { { .name = "defaults" },
                     { .name = "all on", .settings = allOn },
                     { .name = "all on, 16x", .settings = allOnAt16x },
                     { .name = "defaults, mono", .numChannels = 1 },
                     { .name = "defaults, blocks of 32", .blockSize = 32 },
                     { .name = "all on, all automated", .settings = allOn, .isAutomated = true },
                     { .name = "defaults, silence after speech", .isSilent = true },
                     { .name = "all on, silence after speech", .settings = allOn, .isSilent = true } };

/** One iteration is one pass over the input, so that every case meets the same sibilants and the same pauses. */
void timeBlocks (benchmark::State& state, const Audio& input, int blockSize, auto processOneBlock)
{
    // Allocated once, outside the timed loop. The processing works in place on this copy, which
    // leaves the input unchanged for the next iteration.
    Audio block (input.getNumChannels(), blockSize);

    for ([[maybe_unused]] auto iteration : state)
    {
        for (int start = 0; start < numFrames; start += blockSize)
        {
            // The copying is timed along with the processing, in the yardstick as well as in the
            // cases.
            for (int channel = 0; channel < input.getNumChannels(); ++channel)
                block.copyFrom (channel, 0, input, channel, start, blockSize);

            processOneBlock (block);
            // Without this the compiler could drop work whose result nobody reads.
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
    }
}

void timeYardstick (benchmark::State& state)
{
    // Keeps the decaying filter states from slowing the yardstick down with denormal numbers
    // during the pauses in the speech.
    const juce::ScopedNoDenormals noDenormals;
    std::array<juce::dsp::LinkwitzRileyFilter<float>, 6> filters;

    for (std::size_t i = 0; i < filters.size(); ++i)
    {
        // Filters 0 to 2 are high-passes at 5 kHz and filters 3 to 5 are low-passes at 10 kHz.
        const auto isHighPass = i < filters.size() / 2;
        filters[i].setType (isHighPass ? juce::dsp::LinkwitzRileyFilterType::highpass
                                       : juce::dsp::LinkwitzRileyFilterType::lowpass);
        filters[i].setCutoffFrequency (isHighPass ? 5000.0f : 10000.0f);
        filters[i].prepare ({ sampleRate, usualBlockSize, 2 });
    }

    timeBlocks (state, speech (2, numFrames), usualBlockSize,
                [&] (Audio& audio)
                {
                    // The block refers to the buffer's own samples, so the six filters run in
                    // series, each on the output of the one before.
                    juce::dsp::AudioBlock<float> block (audio);

                    for (auto& filter : filters)
                        filter.process (juce::dsp::ProcessContextReplacing (block));
                });
}

/** The side-chain band filter by itself, at the default edges, as the chain drives it. */
void timeBandFilter (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto filter = SCFilter::createFilter (3);
    filter->prepareToPlay (sampleRate, 2, usualBlockSize);

    ParamSmooth lowEdge, highEdge;
    // This processor is built only to look up the default values of the two edges and never
    // handles audio.
    const ZibiloAudioProcessor defaults;
    const auto lowValue = defaults.parameter (Slot::freqLo).getDefaultValue();
    const auto highValue = defaults.parameter (Slot::freqHi).getDefaultValue();

    for (const auto channel : { 0, 1 })
    {
        filter->setHz (true, bandEdgeLaw.toHz (lowValue), channel);
        filter->setHz (false, bandEdgeLaw.toHz (highValue), channel);
    }

    timeBlocks (state, speech (2, numFrames), usualBlockSize,
                [&] (Audio& audio)
                {
                    // Both edges get the same targets before each block, so this is the cost
                    // without automation.
                    lowEdge.setTarget (lowValue, usualBlockSize);
                    highEdge.setTarget (highValue, usualBlockSize);
                    lowEdge.rewind();
                    highEdge.rewind();
                    filter->processBlock (audio.getArrayOfWritePointers(), usualBlockSize, lowEdge, highEdge);
                });
}

void timeChain (benchmark::State& state, const Case& timed)
{
    ZibiloAudioProcessor processor;
    configure (processor, timed.settings);
    prepare (processor, sampleRate, timed.numChannels, timed.blockSize);

    const auto voice = speech (timed.numChannels, numFrames);
    // This pass is not timed. It provides the speech that the silent cases follow. Only their
    // first timed pass comes straight after it, and later passes follow silence.
    process (processor, voice, timed.blockSize);

    juce::MidiBuffer noMidi;
    auto phase = 0.0f;

    timeBlocks (state, timed.isSilent ? silence (timed.numChannels, numFrames) : voice, timed.blockSize,
                [&] (Audio& block)
                {
                    // The values stay between 0.1 and 0.9. Adding the slot's number to the phase
                    // keeps the parameters from moving in step, and at 0.05 per block a full swing
                    // takes about 126 blocks, nearly one pass of 128. Setting the parameters is
                    // part of the time.
                    if (timed.isAutomated)
                        for (const auto slot : continuousSlots)
                            processor.parameter (slot).setValue (0.5f + 0.4f * std::sin (phase + (float) slot));

                    phase += 0.05f;
                    processor.processBlock (block, noMidi);
                });
}

/** From asking for the editor to the end of its first paint. */
void timeOpeningTheEditor (benchmark::State& state)
{
    ZibiloAudioProcessor processor;

    for ([[maybe_unused]] auto iteration : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        // The snapshot paints the editor into an image, so no window has to be on screen.
        benchmark::DoNotOptimize (editor->createComponentSnapshot (editor->getLocalBounds()));

        state.PauseTiming();
        // The processor has to forget the editor before it is destroyed. Otherwise the next
        // createEditorIfNeeded() would hand back the old pointer instead of building a new editor.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        state.ResumeTiming();
    }
}

double heapOfOneInstanceAt16xInMB()
{
    // The allocator counts large blocks that it maps separately in hblkhd and not in uordblks, so
    // both are needed to see big buffers.
    const auto bytesInUse = [] { return (double) (mallinfo2().uordblks + mallinfo2().hblkhd); };
    const auto before = bytesInUse();

    const auto processor = std::make_unique<ZibiloAudioProcessor>();
    configure (*processor, allOnAt16x);
    prepare (*processor, sampleRate, 2, usualBlockSize);
    // The processor is still alive when the second reading is taken, since locals are destroyed
    // only after the result has been computed.
    return (bytesInUse() - before) / 1.0e6;
}

/** Whatever else a machine does can only add time, so of each case's runs the fastest is reported. */
class FastestRunReporter final : public benchmark::BenchmarkReporter
{
public:
    // Returning false would keep the benchmarks from running.
    bool ReportContext (const Context&) override { return true; }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        // The library also passes in aggregates such as the mean of the repetitions, which are
        // skipped here. The function name carries no repetition suffix, so all repetitions of a
        // case end up under one key.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                timesNs[run.run_name.function_name].insert (run.GetAdjustedCPUTime());
    }

    // Runs once all benchmarks are done, so the rows follow the order of the table and not the
    // shuffled order of the runs. The editor gets a line of its own because its time has nothing
    // to do with frames.
    void Finalize() override
    {
        std::printf ("%-32s %9s %11s\n", "case", "ns/frame", "yardsticks");
        printRow (yardstickName);

        for (const auto& timed : cases)
            printRow (timed.name);

        printRow (bandFilterName);

        std::printf ("\n%-32s %9.1f ms\n", editorName, fastestNs (editorName) / 1.0e6);
    }

private:
    /** Not a number for a case that was filtered out. */
    double fastestNs (const char* name) const { return timesNs.contains (name) ? *timesNs.at (name).begin() : NAN; }

    // An iteration covers numFrames frames, so 655360 ns come out as 10.0 ns per frame, and as
    // 2.00 yardsticks if the yardstick took 327680 ns. If the yardstick was filtered out, only the
    // last column is not a number.
    void printRow (const char* name) const
    {
        std::printf ("%-32s %9.1f %11.2f\n", name, fastestNs (name) / numFrames,
                     fastestNs (name) / fastestNs (yardstickName));
    }

    // CPU times per iteration in nanoseconds. A set is sorted, so its first element is the fastest
    // run, and merging equal times does not change that.
    std::map<std::string, std::set<double>> timesNs;
};
} // namespace

int main (int argc, char* argv[])
{
    const ScratchHome home;
    ScratchHome::writeUpdateCache();
    const juce::ScopedJuceInitialiser_GUI juce;

    // Many short runs, shuffled, so that every case gets its share of the machine's quiet moments. Later options win.
    std::vector<const char*> options { argv[0], "--benchmark_min_time=0.01", "--benchmark_repetitions=60",
                                       "--benchmark_enable_random_interleaving=true" };
    options.insert (options.end(), argv + 1, argv + argc);

    auto numOptions = (int) options.size();
    // Removes the options that it recognises and lowers numOptions to match, so whatever remains
    // after the program's name is an unknown option and ends the program with 2.
    benchmark::Initialize (&numOptions, const_cast<char**> (options.data()));

    if (benchmark::ReportUnrecognizedArguments (numOptions, const_cast<char**> (options.data())))
        return 2;

    benchmark::RegisterBenchmark (yardstickName, timeYardstick);
    benchmark::RegisterBenchmark (editorName, timeOpeningTheEditor);

    for (const auto& timed : cases)
        benchmark::RegisterBenchmark (timed.name, timeChain, timed);

    benchmark::RegisterBenchmark (bandFilterName, timeBandFilter);

    FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    // Measured after the timed runs, and printed whichever cases were filtered out.
    std::printf ("%-32s %9.2f MB\n", "heap of one instance at 16x", heapOfOneInstanceAt16xInMB());
}
