#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The identifier of the processor's parameter at this index, as listeners are told of it. */
inline juce::String parameterIdOf (juce::AudioProcessor& processor, int index)
{
    return dynamic_cast<juce::AudioProcessorParameterWithID&> (*processor.getParameters()[index]).paramID;
}
