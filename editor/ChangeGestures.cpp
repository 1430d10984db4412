#include "editor/ChangeGestures.h"

#include "processor/ParameterAccess.h"

ChangeGestures::ChangeGestures (juce::AudioProcessorValueTreeState& parameters) : apvts (parameters) {}

ChangeGestures::~ChangeGestures() { endAll(); }

void ChangeGestures::begin (const juce::String& parameterID)
{
    if (isOpen (parameterID))
        return;

    open.add (parameterID);
    ParameterAccess::beginGesture (apvts, parameterID);
}

void ChangeGestures::end (const juce::String& parameterID)
{
    if (! isOpen (parameterID))
        return;

    open.removeString (parameterID);
    ParameterAccess::endGesture (apvts, parameterID);
}

void ChangeGestures::endAll()
{
    while (! open.isEmpty())
    {
        const auto first = open[0];   // a copy: end() removes it from the list
        end (first);
    }
}

void ChangeGestures::write (const juce::String& parameterID, float plainValue)
{
    if (isOpen (parameterID))
        ParameterAccess::write (apvts, parameterID, plainValue);
    else
        ParameterAccess::writeWithGesture (apvts, parameterID, plainValue);
}
