#include "ProcessorFixture.h"

#include <limits>

#include "processor/ParamIDs.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Every stage that a parameter drives is in play: "high" selects band 5, which plays the trio.
void prepareLoud (QUORRELAudioProcessor& processor)
{
    processor.prepareToPlay (rate, blockSize);
    processor.setCurrentProgram (1);

    for (int band = 1; band <= EQEngine::numBands; ++band)
        ParameterAccess::write (processor.apvts, ParamIDs::bandGain (band), band % 2 == 0 ? -12.0f : 12.0f);

    ParameterAccess::write (processor.apvts, ParamIDs::lowCutEnabled, 1.0f);
    ParameterAccess::write (processor.apvts, ParamIDs::highCutEnabled, 1.0f);
}

juce::String savedText (QUORRELAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    return xml != nullptr ? xml->toString() : juce::String();
}

// A host's queue may carry NaN for any parameter, and the VST3 wrapper hands it on as it is. A
// float parameter keeps the value it had; a switch plays and is saved as off.
TEST (ProcessorNonFiniteWrites, PlayAndSaveAsIfTheFloatWereNeverWrittenAndTheSwitchWereOff)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    const int numParameters = QUORRELAudioProcessor().getParameters().size();

    for (int index = 0; index < numParameters; ++index)
    {
        for (const float written : { nan, -nan })
        {
            QUORRELAudioProcessor hit, clean;
            prepareLoud (hit);
            prepareLoud (clean);
            ASSERT_TRUE (sameOutput (hit, clean, blockSize, 1));

            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (hit.getParameters()[index]);
            ASSERT_NE (parameter, nullptr);
            SCOPED_TRACE (parameter->paramID + (std::signbit (written) ? " = -NaN" : " = NaN"));
            const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
            const auto before = parameter->getValue();

            parameter->setValueNotifyingHost (written);

            if (isSwitch)
                clean.getParameters()[index]->setValueNotifyingHost (0.0f);

            for (int block = 0; block < 3; ++block)
                EXPECT_TRUE (sameOutput (hit, clean, blockSize, 2 + block)) << "block " << block;

            if (isSwitch)
                EXPECT_EQ (parameter->getCurrentValueAsText(), "Off");
            else
                EXPECT_EQ (parameter->getValue(), before);

            const auto saved = savedText (hit);
            EXPECT_FALSE (saved.containsIgnoreCase ("nan")) << saved;
            EXPECT_EQ (saved, savedText (clean));
        }
    }
}
} // namespace
