#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "processor/OwedGestureEnds.h"

/**
    The change gestures one control holds open on the host's parameters. A parameter is opened
    at most once however often it is asked for, and whatever is still open when the control goes
    is ended then, so a window closed in the middle of an edit never leaves a host's touch open.

    Ends go through the processor's book of owed ends: while a host's restore is under way they
    wait there (the VST3 shell would drop them) and go out at the first `settle` after, even once
    the control is gone; a gesture begun again meanwhile carries on the one the host still holds
    open. Message thread.
*/
class ChangeGestures
{
public:
    ChangeGestures (juce::AudioProcessorValueTreeState& parameters, OwedGestureEnds& owedEnds);
    ~ChangeGestures();

    /** Opens a gesture on the parameter unless this already holds one there. */
    void begin (const juce::String& parameterID);

    /** Takes back the end owed for a gesture the framework opens again for this control: it carries
        on the one the host still holds open. */
    void takeBackOwedEnd (const juce::String& parameterID) { owed.takeBack (parameterID); }

    /** Takes over a gesture the framework opened for this control, to end it as its own. */
    void adopt (const juce::String& parameterID);

    /** Ends the gesture this holds on the parameter, if any. */
    void end (const juce::String& parameterID);

    /** Ends every gesture held, in the order they were opened. */
    void endAll();

    /** Sends the ends owed, unless a restore is still under way. */
    void settle() { owed.settle(); }

    /** Writes the parameter inside a gesture: the one held there, or one around this write. */
    void write (const juce::String& parameterID, float plainValue);

    [[nodiscard]] bool isOpen (const juce::String& parameterID) const { return open.contains (parameterID); }

private:
    juce::AudioProcessorValueTreeState& apvts;
    OwedGestureEnds& owed;
    juce::StringArray open;

    JUCE_DECLARE_NON_COPYABLE (ChangeGestures)
};
