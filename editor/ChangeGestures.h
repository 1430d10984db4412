#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The change gestures one control holds open on the host's parameters. A parameter is opened
    at most once however often it is asked for, and whatever is still open when the control goes
    is ended then, so a window closed in the middle of an edit never leaves a host's touch open.
    Message thread.
*/
class ChangeGestures
{
public:
    explicit ChangeGestures (juce::AudioProcessorValueTreeState& parameters);
    ~ChangeGestures();

    /** Opens a gesture on the parameter unless this already holds one there. */
    void begin (const juce::String& parameterID);

    /** Ends the gesture this holds on the parameter, if any. */
    void end (const juce::String& parameterID);

    /** Ends every gesture held, in the order they were opened. */
    void endAll();

    /** Writes the parameter inside a gesture: the one held there, or one around this write. */
    void write (const juce::String& parameterID, float plainValue);

    [[nodiscard]] bool isOpen (const juce::String& parameterID) const { return open.contains (parameterID); }

private:
    juce::AudioProcessorValueTreeState& apvts;
    juce::StringArray open;

    JUCE_DECLARE_NON_COPYABLE (ChangeGestures)
};
