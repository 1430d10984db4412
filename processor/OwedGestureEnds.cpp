#include "processor/OwedGestureEnds.h"

#include "processor/ParameterAccess.h"

OwedGestureEnds::OwedGestureEnds (juce::AudioProcessorValueTreeState& parameters, const EditSequence& edits)
    : apvts (parameters), editSequence (edits)
{
}

void OwedGestureEnds::end (const juce::String& parameterID)
{
    // The host holds one gesture per parameter, whichever control owed its end.
    owed.addIfNotAlreadyThere (parameterID);
    pending.store (true);
    settle();
}

bool OwedGestureEnds::takeBack (const juce::String& parameterID)
{
    const bool wasOwed = owed.contains (parameterID);
    owed.removeString (parameterID);
    return wasOwed;
}

void OwedGestureEnds::settle()
{
    if (editSequence.restoreUnderWay())
        return;

    while (! owed.isEmpty())
    {
        const auto first = owed[0];   // a copy: the list may change under the end's listeners
        owed.remove (0);
        ParameterAccess::endGesture (apvts, first);
    }

    pending.store (false);
}
