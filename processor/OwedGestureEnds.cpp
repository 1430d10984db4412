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
    if (! owed.contains (parameterID))
        return false;

    owed.removeString (parameterID);

    if (owed.isEmpty())
        pending.store (false);

    return true;
}

void OwedGestureEnds::settle()
{
    if (owed.isEmpty() || editSequence.restoreUnderWay())
        return;

    while (! owed.isEmpty())
    {
        const auto first = owed[0];   // a copy: the list may change under the end's listeners
        owed.remove (0);
        ParameterAccess::endGesture (apvts, first);
    }

    pending.store (false);
}
