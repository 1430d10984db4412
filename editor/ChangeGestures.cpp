#include "editor/ChangeGestures.h"

#include "processor/ParameterAccess.h"

ChangeGestures::ChangeGestures (juce::AudioProcessorValueTreeState& parameters, const EditSequence& edits)
    : apvts (parameters), editSequence (edits)
{
}

ChangeGestures::~ChangeGestures()
{
    // The control is going: nothing is left for later, restore or not.
    owed.addArray (open);
    open.clear();
    sendEnds();
}

void ChangeGestures::begin (const juce::String& parameterID)
{
    if (isOpen (parameterID))
        return;

    open.add (parameterID);

    if (owed.contains (parameterID))
        owed.removeString (parameterID);
    else
        ParameterAccess::beginGesture (apvts, parameterID);
}

void ChangeGestures::adopt (const juce::String& parameterID)
{
    open.addIfNotAlreadyThere (parameterID);
}

void ChangeGestures::end (const juce::String& parameterID)
{
    if (! isOpen (parameterID))
        return;

    open.removeString (parameterID);
    owed.add (parameterID);
    settle();
}

void ChangeGestures::endAll()
{
    owed.addArray (open);
    open.clear();
    settle();
}

void ChangeGestures::settle()
{
    if (! owed.isEmpty() && ! editSequence.restoreUnderWay())
        sendEnds();
}

void ChangeGestures::sendEnds()
{
    while (! owed.isEmpty())
    {
        const auto first = owed[0];   // a copy: the list may change under the end's listeners
        owed.remove (0);
        ParameterAccess::endGesture (apvts, first);
    }
}

void ChangeGestures::write (const juce::String& parameterID, float plainValue)
{
    if (isOpen (parameterID))
        ParameterAccess::write (apvts, parameterID, plainValue);
    else
        ParameterAccess::writeWithGesture (apvts, parameterID, plainValue);
}
