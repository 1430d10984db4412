#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// How the system's own code (programs, display handles, knob listeners) reads and writes host
// parameters: through the tree, snapped to the parameter's range and step, host notified.
// An identifier the tree does not hold is skipped silently. Not for the audio thread.
namespace ParameterAccess
{
/** Current plain value; 0 for an unknown identifier. */
inline float read (const juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    if (auto* value = apvts.getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

inline void write (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float plainValue)
{
    if (auto* parameter = apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline void beginGesture (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    if (auto* parameter = apvts.getParameter (id))
        parameter->beginChangeGesture();
}

inline void endGesture (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    if (auto* parameter = apvts.getParameter (id))
        parameter->endChangeGesture();
}

/** Begin, write, end: one recorded edit. */
inline void writeWithGesture (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float plainValue)
{
    beginGesture (apvts, id);
    write (apvts, id, plainValue);
    endGesture (apvts, id);
}
} // namespace ParameterAccess
