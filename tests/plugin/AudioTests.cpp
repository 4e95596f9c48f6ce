#include "host/HostedPlugin.h"
#include "support/Signals.h"
#include "support/StateBytes.h"
#include "support/WithDisplay.h"

namespace
{
struct BuiltPlugin : WithDisplay
{
    HostedPlugin plugin { juce::File (ZIBILO_VST3_BUNDLE) };
    juce::AudioPluginInstance& instance = plugin.getInstance();
};

constexpr auto numParameters = 19;

/** JUCE's hosting code keeps the plug-in's own bytes, in Base64, inside a state of its own. */
std::unique_ptr<juce::XmlElement> hostStateOf (juce::AudioProcessor& processor)
{
    const auto bytes = stateOf (processor);
    return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
}

/** Hands the plug-in these state bytes as a host restores a project. */
void restorePluginState (juce::AudioProcessor& processor, const juce::MemoryBlock& pluginState)
{
    auto hostState = hostStateOf (processor);
    auto* component = hostState->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (pluginState.toBase64Encoding());

    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (*hostState, bytes);
    restore (processor, bytes);
}
} // namespace

TEST_F (BuiltPlugin, IntroducesItself)
{
    const auto description = instance.getPluginDescription();

    EXPECT_EQ (description.name + " " + description.version + " by " + description.manufacturerName,
               "Zibilo 1.1.6 by Veltrano");
    EXPECT_FALSE (instance.acceptsMidi() || instance.producesMidi() || description.isInstrument);
    EXPECT_EQ (instance.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (instance.getParameters().size(), numParameters + 1) << "ours and the host's bypass";
}

TEST_F (BuiltPlugin, ReducesASibilantByWhatTheCurvePredictsAndLeavesALowToneAlone)
{
    // With these times the detector reads a tone's peak, and with this band the tone reaches it whole.
    for (const auto& [name, text] : { std::pair ("atk", "0"),
                                      { "rel", "120" },
                                      { "freqLo", "2" },
                                      { "freqHi", "20" },
                                      { "ratio", "4" },
                                      { "thresh", "-30" } })
        plugin.set (name, text);

    for (const auto numChannels : { 1, 2 })
    {
        for (const auto& [levelInDb, changeDb] :
             { std::pair (-40.0, 0.0), { -30.0, -0.9375 }, { -20.0, -7.5 }, { -6.0, -18.0 } })
        {
            const auto hiss = sine (numChannels, 24000, 7001.0 / 48000.0, levelInDb);
            EXPECT_NEAR (levelDb (plugin.render (hiss, 48000.0), 12000) - levelDb (hiss, 12000), changeDb, 0.05)
                << levelInDb << " dB";
        }

        const auto vowel = sine (numChannels, 24000, 200.0 / 48000.0, -6.0);
        EXPECT_EQ (differenceDb (plugin.render (vowel, 48000.0), vowel), identicalDb);
    }
}

TEST_F (BuiltPlugin, ReportsTheDelayThatItHas)
{
    // Without a window, JUCE on Linux tells the host of a new latency from a thread of its own.
    const EditorWindow window (instance);

    for (const auto rate : { 44100.0, 48000.0 })
    {
        plugin.prepare (rate, 1);

        for (const auto* quality : { "1X", "2X", "4x", "8x", "16x" })
        {
            for (const auto* lookahead : { "Off", "On" })
            {
                // Changed while running, as by a user.
                plugin.set ("Quality", quality);
                plugin.set ("Lookahead", lookahead);

                auto audio = silence (1, 1024);
                plugin.process (audio);

                audio = generate (1, 1024, [] (int, int i) { return i == 0 ? 0.001 : 0.0; });
                plugin.process (audio);

                // The centre of an impulse response is its delay at 0 Hz, fractions included.
                auto moment = 0.0, sum = 0.0;

                for (int i = 0; i < audio.getNumSamples(); ++i)
                {
                    moment += i * (double) audio.getSample (0, i);
                    sum += audio.getSample (0, i);
                }

                const auto delay = moment / sum;
                EXPECT_SOON (instance.getLatencySamples() == (int) (delay + 0.01))
                    << instance.getLatencySamples() << " for a delay of " << delay << " at " << rate << ", " << quality
                    << ", " << lookahead;
            }
        }
    }
}

TEST_F (BuiltPlugin, KeepsItsDelayInTheHostsBypass)
{
    // Without a window, JUCE on Linux tells the host of a new latency from a thread of its own.
    const EditorWindow window (instance);

    plugin.set ("Quality", "2X");
    plugin.set ("Lookahead", "On");
    plugin.prepare (48000.0, 2);

    const auto latency = instance.getLatencySamples();
    EXPECT_GT (latency, 96) << "the lookahead and the oversampling";

    // Far below the band the plug-in leaves a tone as it is, only later, but for its oversampling filters' error.
    constexpr auto blockSize = HostedPlugin::blockSize, numBlocks = 60;
    const auto tone = sine (2, blockSize * numBlocks, 200.0 / 48000.0, -6.0);
    const auto late =
        generate (2, tone.getNumSamples(),
                  [&] (int channel, int i) { return i < latency ? 0.0f : tone.getSample (channel, i - latency); });

    auto audio = tone;
    juce::MidiBuffer noMidi;

    for (int block = 0; block < numBlocks; ++block)
    {
        auto part = slice (audio, block * blockSize, blockSize);
        const auto bypassed = block % 6 >= 3;

        if (bypassed)
            instance.processBlockBypassed (part, noMidi);
        else
            instance.processBlock (part, noMidi);

        if (bypassed)
        {
            auto expected = late;
            EXPECT_EQ (differenceDb (part, slice (expected, block * blockSize, blockSize)), identicalDb)
                << "block " << block;
        }
    }

    EXPECT_LT (differenceDb (audio, late, latency), -80.0);
}

TEST_F (BuiltPlugin, BringsBackEveryValueAndThePresetPath)
{
    const juce::String path (juce::CharPointer_UTF8 ("/Stimmen/Zo\xc3\xab \xe5\xa3\xb0 \xf0\x9f\x8e\xa4.zblopreset"));

    restorePluginState (instance, stateBytes ("<Zibilo PresetPath=\"" + path.toStdString() + "\"/>"));

    const auto valueFor = [&] (int index)
    { return instance.getParameters()[index]->isDiscrete() ? 1.0f : (float) (index + 1) / 32.0f; };

    for (int index = 0; index < numParameters; ++index)
        instance.getParameters()[index]->setValue (valueFor (index));

    const HostedPlugin reopened { juce::File (ZIBILO_VST3_BUNDLE) };
    restore (reopened.getInstance(), stateOf (instance));

    for (int index = 0; index < numParameters; ++index)
        EXPECT_NEAR (reopened.getInstance().getParameters()[index]->getValue(), valueFor (index), 1e-6f)
            << "parameter " << index;

    juce::MemoryBlock bytes;
    bytes.fromBase64Encoding (hostStateOf (reopened.getInstance())->getChildElementAllSubText ("IComponent", {}));
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize())
                   ->getStringAttribute ("PresetPath"),
               path);
}

TEST_F (BuiltPlugin, KeepsItsOwnStateWhenAProjectHoldsADamagedOne)
{
    // Each of these once took a host down: the heap corrupted, a read past the text, a loop that filled the memory.
    const std::string damaged[] { "<!DOCTYPE$\xa0Z><Z x=\"&;", "<Z i=\"&\xfd\xfdmm\xfdmm\xfd\xfd;\"/>",
                                  "<Z k=\"&\xbb\xbb",
                                  "<Z Mix=\"0.25\">" + std::string (4000, '&') + std::string (1 << 20, 'x') };

    auto& threshold = *instance.getParameters()[0];
    threshold.setValue (0.25f);

    for (const auto& text : damaged)
    {
        restorePluginState (instance, stateBytes (text));
        EXPECT_EQ (threshold.getValue(), 0.25f) << text.substr (0, 30);
    }
}

TEST_F (BuiltPlugin, KeepsItsValuesAndItsAudioFiniteWhateverValuesAndRatesAHostSends)
{
    plugin.prepare (48000.0, 2);
    const auto before = stateOf (instance);
    const auto voice = speech (2, 8192);

    // Asked for the text of a value that is no number, through the controller, the plug-in shows the value it keeps;
    // sent one, through the process call, it keeps its value.
    for (int index = 0; index < numParameters; ++index)
    {
        auto& parameter = *instance.getParameters()[index];
        EXPECT_EQ (parameter.getText (NAN, 128), parameter.getCurrentValueAsText()) << "parameter " << index;
        parameter.setValue (NAN);
    }

    auto audio = voice;
    plugin.process (audio);
    EXPECT_TRUE (std::isfinite (levelDb (audio)));
    EXPECT_EQ (stateOf (instance), before);

    // Prepared for a rate of infinity, it lets the audio through as it is.
    instance.releaseResources();
    instance.prepareToPlay (std::numeric_limits<double>::infinity(), HostedPlugin::blockSize);
    audio = voice;
    plugin.process (audio);
    EXPECT_EQ (differenceDb (audio, voice), identicalDb);
}
