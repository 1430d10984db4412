#include "PluginProcessor.h"
#include "ParamIDs.h"
#include "XmlPreflight.h"

namespace
{
const juce::Identifier band1IsShelfAttribute { "band1IsShelf" };
const juce::Identifier band6IsShelfAttribute { "band6IsShelf" };
const juce::Identifier band1RememberedQAttribute { "band1RememberedQ" };
const juce::Identifier band6RememberedQAttribute { "band6RememberedQ" };

const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// The text getXmlFromBinary would parse, after the same checks of the envelope; none otherwise,
// nor when it is longer than a restore reads.
juce::String textInEnvelope (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;   // copyXmlToBinary's

    if (sizeInBytes > 8 && juce::ByteOrder::littleEndianInt (data) == magic)
    {
        const auto length = juce::jmin (sizeInBytes - 8, (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

        if (length > 0 && length <= QUORRELAudioProcessor::largestStateText)
            return juce::String::fromUTF8 (static_cast<const char*> (data) + 8, length);
    }

    return {};
}

juce::String bandQAttribute (size_t index)
{
    return "bandQ" + juce::String ((int) index);
}

bool holdsFiniteValue (const juce::ValueTree& parameterState)
{
    return std::isfinite ((float) (double) parameterState.getProperty (valueProperty));
}

void saveValue (juce::ValueTree& state, const juce::String& id, float value)
{
    state.getChildWithProperty (idProperty, id).setProperty (valueProperty, value, nullptr);
}

// A "nan" value would pass the framework's range clamp and reach the filters as NaN; without
// the value the framework falls back to the parameter's default, as for any missing value.
juce::ValueTree withFiniteParameterValues (juce::ValueTree tree)
{
    for (auto child : tree)
        if (! holdsFiniteValue (child))
            child.removeProperty (valueProperty, nullptr);

    return tree;
}

// A switch keeps the raw value a host sends, NaN too, and plays that as off: it is saved as off.
void saveSwitchesThatAreNoNumberAsOff (juce::ValueTree& state, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (auto* parameter : parameters)
        if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter))
            if (! holdsFiniteValue (state.getChildWithProperty (idProperty, toggle->paramID)))
                saveValue (state, toggle->paramID, 0.0f);
}

// The tree skips a restored value that equals, once snapped, what it holds; a switch the host had
// left at 0.43 would still read 0.43 after a restore to off. Hand every switch the value it stands
// for, so the host reads back exactly what was saved.
void settleSwitches (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (auto* parameter : parameters)
    {
        if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter))
        {
            const auto restored = toggle->get() ? 1.0f : 0.0f;

            if (parameter->getValue() != restored)
                parameter->setValueNotifyingHost (restored);
        }
    }
}
} // namespace

void QUORRELAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The tree, the selection, the trio and the Qs of one instant: a press or a program on another
    // thread moves them together.
    juce::ValueTree state;
    SelectedTrio trio {};
    std::array<float, numElements> savedQ;

    editSequence.readConsistently ([&]
    {
        state = apvts.copyState();
        trio = readSelectedTrio();

        for (size_t i = 0; i < bandQ.size(); ++i)
            savedQ[i] = bandQ[i].load();
    });
    saveSwitchesThatAreNoNumberAsOff (state, getParameters());

    // A restore selects nothing, so the copy takes what the selected element plays as its own
    // values, as a press commits them; the live parameters stay as they are.
    const auto played = settingsFor (trio);

    if (isBandElement (trio.element))
    {
        const auto band = (size_t) trio.element - 1;
        saveValue (state, ParamIDs::bandGain (trio.element), played.gain[band]);
        saveValue (state, ParamIDs::bandFreq (trio.element), played.freq[band]);
        savedQ[(size_t) trio.element] = played.q[band];
    }
    else if (isCutElement (trio.element))
    {
        const bool lowCut = trio.element == 0;
        saveValue (state, ParamIDs::elementFreq (trio.element), lowCut ? played.lowCutFreq : played.highCutFreq);
        savedQ[(size_t) trio.element] = lowCut ? played.lowCutQ : played.highCutQ;
    }

    const auto xml = state.createXml();

    if (xml == nullptr)
        return;

    xml->setAttribute (band1IsShelfAttribute, band1IsShelf.load() ? 1 : 0);
    xml->setAttribute (band6IsShelfAttribute, band6IsShelf.load() ? 1 : 0);

    for (size_t i = 0; i < savedQ.size(); ++i)
        xml->setAttribute (bandQAttribute (i), (double) savedQ[i]);

    xml->setAttribute (band1RememberedQAttribute, (double) band1RememberedQ.load());
    xml->setAttribute (band6RememberedQAttribute, (double) band6RememberedQ.load());

    copyXmlToBinary (*xml, destData);
}

void QUORRELAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The VST3 shell drops every gesture end sent from the moment its restore begins, so the window
    // owes them from the first line on, refusals included.
    bool restored = false;
    {
        const EditSequence::RestoreCall call (editSequence);
        restored = restoreState (data, sizeInBytes);
    }

    // The window ends the edits the restore overtook once it is over, and the gesture ends owed
    // meanwhile go out then, the window's or a closed one's.
    if ((restored && getActiveEditor() != nullptr) || owedGestureEnds.anyOwed())
        triggerAsyncUpdate();
}

bool QUORRELAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    // The framework's reader would overflow the stack of the host's thread on a blob made to
    // nest deep or to expand entities, never return from some damaged ones, take minutes over
    // small ones that make it scan the rest of the text again and again, and build from others,
    // or keep for every save after, far more than their text.
    const auto text = textInEnvelope (data, sizeInBytes);

    if (! XmlPreflight::allows (text, stateLimits))
        return false;

    const auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->hasTagName (stateType))
        return false;

    // The saved trio may belong to another element than the one selected here: with nothing
    // selected, every element plays and is drawn from what was saved.
    const EditSequence::Scope edit (editSequence);
    selectedBand.store (-1);

    apvts.replaceState (withFiniteParameterValues (juce::ValueTree::fromXml (*xml)));
    settleSwitches (getParameters());

    // A hand-made or damaged blob can hold Qs the editor never writes; zero, negative or
    // non-finite ones would reach the bell design as a division by zero. Keep them in the
    // range of the Q knob.
    const auto qRange = apvts.getParameterRange (ParamIDs::qGlobal);
    const auto limitQ = [&qRange] (double q)
    {
        return std::isfinite (q) ? (float) juce::jlimit ((double) qRange.start, (double) qRange.end, q) : defaultQ;
    };

    band1IsShelf.store (xml->getBoolAttribute (band1IsShelfAttribute));
    band6IsShelf.store (xml->getBoolAttribute (band6IsShelfAttribute));

    for (size_t i = 0; i < bandQ.size(); ++i)
    {
        const auto name = bandQAttribute (i);

        if (xml->hasAttribute (name))
            bandQ[i].store (limitQ (xml->getDoubleAttribute (name)));
    }

    band1RememberedQ.store (limitQ (xml->getDoubleAttribute (band1RememberedQAttribute, defaultQ)));
    band6RememberedQ.store (limitQ (xml->getDoubleAttribute (band6RememberedQAttribute, defaultQ)));
    return true;
}

void QUORRELAudioProcessor::handleAsyncUpdate()
{
    letWindowGoOfOvertakenEdits();
    owedGestureEnds.settle();
}
