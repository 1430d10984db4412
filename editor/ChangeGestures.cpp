/*
 * Keeps the IDs of the parameters this control holds a gesture on, so `begin` opens each one at
 * most once and `write` can tell whether it is already inside a gesture. Every end goes through
 * the owed-ends book rather than straight to the parameter, and the destructor ends whatever is
 * still open.
 */
#include "editor/ChangeGestures.h"

#include "processor/ParameterAccess.h"

ChangeGestures::ChangeGestures (juce::AudioProcessorValueTreeState& parameters, OwedGestureEnds& owedEnds)
    : apvts (parameters), owed (owedEnds)
{
}

ChangeGestures::~ChangeGestures() { endAll(); }

void ChangeGestures::begin (const juce::String& parameterID)
{
    if (isOpen (parameterID))
        return;

    open.add (parameterID);

    // A true `takeBack` means an end was still owed for this parameter, so the host's gesture
    // never closed and no second begin is sent.
    if (! owed.takeBack (parameterID))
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
    owed.end (parameterID);
}

void ChangeGestures::endAll()
{
    // Cleared first: the ends' listeners may reach this control again.
    const auto ending = open;
    open.clear();

    for (const auto& id : ending)
        owed.end (id);
}

void ChangeGestures::write (const juce::String& parameterID, float plainValue)
{
    if (isOpen (parameterID))
        ParameterAccess::write (apvts, parameterID, plainValue);
    else
        ParameterAccess::writeWithGesture (apvts, parameterID, plainValue);
}
