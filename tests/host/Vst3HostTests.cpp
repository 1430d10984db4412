#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/StateEnvelope.h"

namespace
{
const char* const expectedIds[] {
    "band1_gain", "band2_gain", "band3_gain", "band4_gain", "band5_gain", "band6_gain", "band7_gain",
    "band1_freq", "band2_freq", "band3_freq", "band4_freq", "band5_freq", "band6_freq", "band7_freq",
    "q_global", "gain_global", "freq_global", "tone", "highcut_enabled", "highcut_freq", "highcut_q",
    "lowcut_enabled", "lowcut_freq", "lowcut_q",
};

const char* const expectedNames[] {
    "Band 1 Gain", "Band 2 Gain", "Band 3 Gain", "Band 4 Gain", "Band 5 Gain", "Band 6 Gain", "Band 7 Gain",
    "Band 1 Frequency", "Band 2 Frequency", "Band 3 Frequency", "Band 4 Frequency", "Band 5 Frequency",
    "Band 6 Frequency", "Band 7 Frequency", "Q", "dB", "hz", "Tone", "High Cut Enabled", "High Cut Frequency",
    "High Cut Q", "Low Cut Enabled", "Low Cut Frequency", "Low Cut Q",
};

// A VST3 parameter is known to the host by a number the framework derives from the string
// identifier: its hash, with the top bit cleared for hosts that dislike negative numbers.
juce::String vst3IdFor (const char* id)
{
    return juce::String ((juce::uint32) juce::String (id).hashCode() & 0x7fffffffu);
}

class Vst3Host : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, QUORREL_VST3_BUNDLE);
        ASSERT_EQ (found.size(), 1) << QUORREL_VST3_BUNDLE;
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());
        juce::String error;
        auto instance = formats.createPluginInstance (description, 44100.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    /** The 24 parameters of the plug-in, without the controls the shell adds beside them. */
    static juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
    {
        juce::StringArray ids;

        for (auto* id : expectedIds)
            ids.add (vst3IdFor (id));

        juce::Array<juce::AudioProcessorParameter*> own;

        for (auto* parameter : instance.getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (ids.contains (hosted->getParameterID()))
                    own.add (parameter);

        return own;
    }

    static void process (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    }

    /** Where a parameter stands among the 24. */
    static int indexOf (const char* id)
    {
        return (int) (std::find_if (std::begin (expectedIds), std::end (expectedIds),
                                    [id] (const char* e) { return juce::String (e) == id; })
                      - std::begin (expectedIds));
    }

    /** A fresh instance given the state the source saves after one more block. */
    std::unique_ptr<juce::AudioPluginInstance> restoredCopyOf (juce::AudioPluginInstance& source)
    {
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        process (source, silence);

        juce::MemoryBlock state;
        source.getStateInformation (state);

        auto target = load();
        if (target != nullptr)
            target->setStateInformation (state.getData(), (int) state.getSize());
        return target;
    }

    static inline juce::PluginDescription description;
};

TEST_F (Vst3Host, DescribesQuorrelByVeskarAudio)
{
    EXPECT_EQ (description.name, "Quorrel");
    EXPECT_EQ (description.manufacturerName, "VESKAR AUDIO");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("EQ")) << description.category;
}

TEST_F (Vst3Host, ExposesTheTwentyFourParametersInOrderBesideTheShellsControls)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    const auto own = ownParameters (*instance);
    ASSERT_EQ (own.size(), (int) std::size (expectedIds));
    EXPECT_LE (instance->getParameters().size(), own.size() + 2);   // at most bypass and program

    for (int i = 0; i < own.size(); ++i)
    {
        SCOPED_TRACE (expectedIds[i]);
        EXPECT_EQ (dynamic_cast<juce::HostedAudioProcessorParameter*> (own[i])->getParameterID(), vst3IdFor (expectedIds[i]));
        EXPECT_EQ (own[i]->getName (100), expectedNames[i]);
    }
}

TEST_F (Vst3Host, OffersTheSixFactoryPrograms)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->getNumPrograms(), 6);

    const char* const names[] { "init", "high", "mid-high", "mid-low", "low", "telephone" };

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (instance->getProgramName (i), names[i]);
}

TEST_F (Vst3Host, ProcessesWithThreeDecibelsOfGainAtDefaults)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, 512);

    const int channels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    ASSERT_EQ (channels, 2);
    juce::AudioBuffer<float> buffer (channels, 512);
    juce::Random random (5);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (channel, i, random.nextFloat() - 0.5f);

    const juce::AudioBuffer<float> input (buffer);
    process (*instance, buffer);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (buffer.getSample (channel, i), input.getSample (channel, i) * 1.4125f, 2.0e-6f);

    instance->releaseResources();
}

TEST_F (Vst3Host, StateSavedFromOneInstanceRestoresIntoAFreshOne)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    source->prepareToPlay (44100.0, 512);

    auto own = ownParameters (*source);
    ASSERT_EQ (own.size(), 24);

    for (int i = 0; i < own.size(); ++i)
        own[i]->setValueNotifyingHost (0.05f + 0.037f * (float) i);

    auto target = restoredCopyOf (*source);
    ASSERT_NE (target, nullptr);

    const auto restored = ownParameters (*target);
    ASSERT_EQ (restored.size(), 24);

    for (int i = 0; i < own.size(); ++i)
    {
        SCOPED_TRACE (expectedIds[i]);
        // The source host still caches the unsnapped values it was given, so values are compared
        // as the plug-in reads them: both texts come from it, snapped to each parameter's step.
        EXPECT_EQ (restored[i]->getCurrentValueAsText(), own[i]->getCurrentValueAsText());
        EXPECT_NE (restored[i]->getValue(), restored[i]->getDefaultValue());
    }

    source->releaseResources();
}

// "high" selects band 5, which then plays the trio the host writes; an instance restored from the
// saved state, where nothing is selected, must hold those as band 5's own values.
TEST_F (Vst3Host, SavedStateKeepsTheTrioTheSelectedBandPlays)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    source->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);

    source->setCurrentProgram (1);
    buffer.clear();
    process (*source, buffer);

    const auto own = ownParameters (*source);
    ASSERT_EQ (own.size(), 24);
    const auto parameter = [] (const juce::Array<juce::AudioProcessorParameter*>& parameters, const char* id)
    { return parameters[indexOf (id)]; };

    parameter (own, "gain_global")->setValueNotifyingHost (0.65f);   // +9 dB
    parameter (own, "freq_global")->setValueNotifyingHost (0.8f);
    parameter (own, "q_global")->setValueNotifyingHost (0.6f);

    auto target = restoredCopyOf (*source);
    ASSERT_NE (target, nullptr);
    const auto restored = ownParameters (*target);
    ASSERT_EQ (restored.size(), 24);

    EXPECT_EQ (parameter (restored, "band5_gain")->getCurrentValueAsText(), parameter (own, "gain_global")->getCurrentValueAsText());
    EXPECT_EQ (parameter (restored, "band5_freq")->getCurrentValueAsText(), parameter (own, "freq_global")->getCurrentValueAsText());
    EXPECT_NE (parameter (restored, "band5_gain")->getCurrentValueAsText(), parameter (own, "band5_gain")->getCurrentValueAsText());

    source->releaseResources();
}

// The host had left both switches at in-between values that the plug-in snaps to what the state
// holds (0.43 to off, 0.57 to on) and everything else somewhere random. After the restore the host
// must read every value as an instance restored from nothing reads it, and the state the plug-in
// then saves, slope codes included, must be that instance's.
TEST_F (Vst3Host, RestoreGivesTheHostEverySavedValueBackExactly)
{
    const int lowCutSwitch = indexOf ("lowcut_enabled"), highCutSwitch = indexOf ("highcut_enabled");
    const int lowCutQ = indexOf ("lowcut_q"), highCutQ = indexOf ("highcut_q");

    juce::AudioBuffer<float> buffer (2, 512);
    const auto processSilence = [&buffer] (juce::AudioPluginInstance& instance)
    {
        buffer.clear();
        process (instance, buffer);
    };

    auto source = load();
    ASSERT_NE (source, nullptr);
    source->prepareToPlay (44100.0, 512);
    auto own = ownParameters (*source);
    ASSERT_EQ (own.size(), 24);

    own[lowCutSwitch]->setValueNotifyingHost (1.0f);
    own[highCutSwitch]->setValueNotifyingHost (0.0f);
    own[lowCutQ]->setValueNotifyingHost (1.0f);    // two stages
    own[highCutQ]->setValueNotifyingHost (0.75f);  // two stages
    processSilence (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto reference = load(), target = load();
    ASSERT_NE (reference, nullptr);
    ASSERT_NE (target, nullptr);
    reference->setStateInformation (state.getData(), (int) state.getSize());

    target->prepareToPlay (44100.0, 512);
    auto meddled = ownParameters (*target);
    juce::Random random (9);

    for (auto* parameter : meddled)
        parameter->setValueNotifyingHost (random.nextFloat());

    meddled[lowCutSwitch]->setValueNotifyingHost (0.57f);
    meddled[highCutSwitch]->setValueNotifyingHost (0.43f);
    processSilence (*target);

    target->setStateInformation (state.getData(), (int) state.getSize());

    const auto expected = ownParameters (*reference);
    const auto restored = ownParameters (*target);
    ASSERT_EQ (restored.size(), 24);

    for (int i = 0; i < restored.size(); ++i)
        EXPECT_EQ (restored[i]->getValue(), expected[i]->getValue()) << expectedIds[i];

    EXPECT_EQ (restored[lowCutSwitch]->getValue(), 1.0f);
    EXPECT_EQ (restored[highCutSwitch]->getValue(), 0.0f);

    juce::MemoryBlock expectedState, restoredState;
    reference->getStateInformation (expectedState);
    target->getStateInformation (restoredState);
    EXPECT_EQ (restoredState, expectedState);

    target->releaseResources();
    source->releaseResources();
}

// The wrapper hands a NaN from the host's queue to the parameter as it is. What plays and what is
// saved must be what an instance that never saw it plays and saves (a switch: one written off).
// The host's own cache keeps the NaN, so its read-back proves nothing.
TEST_F (Vst3Host, NaNFromTheHostsQueueChangesNothingThatPlaysOrIsSaved)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    juce::AudioBuffer<float> buffer (2, 512), reference (2, 512);

    // "high" selects band 5, which plays the trio; bands at +-12 dB, both cuts on.
    const auto loud = [this, &buffer]
    {
        auto instance = load();

        if (instance != nullptr)
        {
            instance->prepareToPlay (44100.0, 512);
            instance->setCurrentProgram (1);
            const auto own = ownParameters (*instance);

            for (int band = 1; band <= 6; ++band)
                own[indexOf (("band" + juce::String (band) + "_gain").toRawUTF8())]->setValueNotifyingHost (band % 2 == 0 ? 0.3f : 0.7f);

            own[indexOf ("lowcut_enabled")]->setValueNotifyingHost (1.0f);
            own[indexOf ("highcut_enabled")]->setValueNotifyingHost (1.0f);
            buffer.clear();
            process (*instance, buffer);
        }

        return instance;
    };

    for (int index = 0; index < (int) std::size (expectedIds); ++index)
    {
        for (const float written : { nan, -nan })
        {
            SCOPED_TRACE (juce::String (expectedIds[index]) + (std::signbit (written) ? " = -NaN" : " = NaN"));
            auto hit = loud(), clean = loud();
            ASSERT_NE (hit, nullptr);
            ASSERT_NE (clean, nullptr);

            ownParameters (*hit)[index]->setValueNotifyingHost (written);

            if (index == indexOf ("lowcut_enabled") || index == indexOf ("highcut_enabled"))
                ownParameters (*clean)[index]->setValueNotifyingHost (0.0f);

            juce::Random random (index);

            for (int block = 0; block < 3; ++block)
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (channel, i, random.nextFloat() - 0.5f);

                reference.makeCopyOf (buffer);
                process (*hit, buffer);
                process (*clean, reference);

                int differing = 0;

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 512; ++i)
                        differing += buffer.getSample (channel, i) != reference.getSample (channel, i) ? 1 : 0;

                EXPECT_EQ (differing, 0) << "block " << block << ", first sample " << buffer.getSample (0, 0)
                                         << " instead of " << reference.getSample (0, 0);
            }

            juce::MemoryBlock hitState, cleanState;
            hit->getStateInformation (hitState);
            clean->getStateInformation (cleanState);
            EXPECT_TRUE (hitState == cleanState) << "the saved states differ";
        }
    }
}

// The framework's XML reader recurses once per level of nesting. A state nested 50,000 deep,
// handed to the shell as a host hands a saved state back, must be refused without taking the
// host down; the same state nested a few levels deep is taken, so the blob does get through.
TEST_F (Vst3Host, AStateNestedTooDeepIsRefusedWithoutHarm)
{
    const auto hostStateAround = [] (const juce::String& pluginText)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (stateEnvelopeAround (pluginText).toBase64Encoding());
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (state, blob);
        return blob;
    };

    for (const int levels : { 3, 50000 })
    {
        SCOPED_TRACE (levels);
        auto instance = load();
        ASSERT_NE (instance, nullptr);

        juce::MemoryBlock before, after;
        instance->getStateInformation (before);

        const auto text = "<Parameters><PARAM id=\"tone\" value=\"0.8\"/>" + juce::String::repeatedString ("<n>", levels)
                        + juce::String::repeatedString ("</n>", levels) + "</Parameters>";
        const auto blob = hostStateAround (text);
        instance->setStateInformation (blob.getData(), (int) blob.getSize());
        instance->getStateInformation (after);

        EXPECT_EQ (after == before, levels > 16);
    }
}
} // namespace
