#include "PluginProcessor.h"
#include "ParamIDs.h"
#include "XmlPreflight.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const juce::Identifier band1IsShelfAttribute { "band1IsShelf" };
const juce::Identifier band6IsShelfAttribute { "band6IsShelf" };
const juce::Identifier band1RememberedQAttribute { "band1RememberedQ" };
const juce::Identifier band6RememberedQAttribute { "band6RememberedQ" };

const juce::Identifier parameterType { "PARAM" };   // the parameter tree's child for each parameter
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// Whether the reader's characters run to the end of the text: a NUL, or one spelt over several
// bytes, ends its data there, and it would take what came before for the whole state. Only a lead
// byte that brings no bits of its own (C0, E0 or F0) can begin such a NUL.
bool charactersRunToTheEnd (const char* text, int length)
{
    const auto holds = [text, length] (int byte) { return std::memchr (text, byte, (size_t) length) != nullptr; };

    if (holds (0))
        return false;

    if (! (holds (0xc0) || holds (0xe0) || holds (0xf0)))
        return true;

    if (! juce::CharPointer_UTF8::isValidString (text, length))
        return false;

    for (juce::CharPointer_UTF8 c (text); c.getAddress() < text + length;)
        if (c.getAndAdvance() == 0)
            return false;

    return true;
}

// The text getXmlFromBinary would parse, after the same checks of the envelope; none otherwise,
// nor when it is longer than a restore reads or its characters end before its length.
juce::String textInEnvelope (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;   // copyXmlToBinary's

    if (sizeInBytes > 8 && juce::ByteOrder::littleEndianInt (data) == magic)
    {
        const auto* text = static_cast<const char*> (data) + 8;
        auto length = juce::jmin (sizeInBytes - 8, (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

        // A length that runs to the end of the blob takes in the terminator too.
        if (length > 0 && text[length - 1] == 0)
            --length;

        if (length > 0 && length <= QUORRELAudioProcessor::largestStateText && charactersRunToTheEnd (text, length))
            return juce::String::fromUTF8 (text, length);
    }

    return {};
}

juce::String bandQAttribute (size_t index)
{
    return "bandQ" + juce::String ((int) index);
}

// The root's attributes the save sets beside the tree's, in its order: the shelf switches, the Qs
// of every element, then the remembered ones.
constexpr size_t numOwnAttributes = 2 + QUORRELAudioProcessor::numElements + 2;
using OwnAttributeValues = std::array<juce::var, numOwnAttributes>;

void setOwnAttributes (juce::XmlElement& root, const OwnAttributeValues& values)
{
    static const auto names = []
    {
        std::array<juce::Identifier, numOwnAttributes> n { band1IsShelfAttribute, band6IsShelfAttribute };

        for (size_t i = 0; i < QUORRELAudioProcessor::numElements; ++i)
            n[2 + i] = bandQAttribute (i);

        n[numOwnAttributes - 2] = band1RememberedQAttribute;
        n[numOwnAttributes - 1] = band6RememberedQAttribute;
        return n;
    }();

    for (size_t i = 0; i < numOwnAttributes; ++i)
        root.setAttribute (names[i], values[i].toString());
}

// The reader keeps both copies of an attribute named twice: the tree plays the first, and the save
// writes the last.
bool namesEachPropertyOnce (const juce::ValueTree& tree, std::vector<const char*>& scratch)
{
    scratch.clear();

    for (int i = 0; i < tree.getNumProperties(); ++i)
        scratch.push_back (tree.getPropertyName (i).getCharPointer().getAddress());   // pooled: one per name

    std::sort (scratch.begin(), scratch.end());

    if (std::adjacent_find (scratch.begin(), scratch.end()) != scratch.end())
        return false;

    for (const auto& child : tree)
        if (! namesEachPropertyOnce (child, scratch))
            return false;

    return true;
}

// The longest text the save writes for a number ("-0.00003689538425533101"). Each value the save
// writes itself counts at this length at least, so that no later edit takes a save past the limits.
const juce::String longestNumber = juce::String::repeatedString ("0", 23);

juce::String atLeastAsLongAsANumber (const juce::String& value) { return value + longestNumber.substring (value.length()); }

// The most text a save after restoring this tree writes, whatever the parameters hold by then: the
// tree as the parameter tree keeps it, with a child for every parameter, each value the save writes
// itself at its longest, the root's own attributes and the header line. None where two children
// hold one parameter: the parameter plays the last, and the save writes the selected trio into the
// first.
juce::String largestSaveAfter (const juce::ValueTree& tree, const juce::StringArray& parameterIDs)
{
    const auto xml = tree.createXml();
    std::vector<bool> held ((size_t) parameterIDs.size());

    // The parameter tree binds a parameter to any child with its id, whatever the child's name.
    for (auto* child : xml->getChildIterator())
    {
        const auto index = parameterIDs.indexOf (child->getStringAttribute (idProperty));

        if (index < 0)
            continue;

        if (held[(size_t) index])
            return {};

        held[(size_t) index] = true;
        child->setAttribute (valueProperty, atLeastAsLongAsANumber (child->getStringAttribute (valueProperty)));
    }

    for (int i = 0; i < parameterIDs.size(); ++i)
    {
        if (! held[(size_t) i])
        {
            auto* child = xml->createNewChildElement (parameterType);
            child->setAttribute (idProperty, parameterIDs[i]);
            child->setAttribute (valueProperty, longestNumber);
        }
    }

    OwnAttributeValues longest;
    longest.fill (longestNumber);
    longest[0] = longest[1] = 0;
    setOwnAttributes (*xml, longest);
    return xml->toString (juce::XmlElement::TextFormat().singleLine());
}

// Whatever a restore keeps, every save after it writes again, as the framework's writer spells it
// (most characters outside plain ASCII as references) and with what the save adds of its own. The
// next restore must take that text as this one took its own, and play from it what plays here.
bool everySaveAfterRestoresAlike (const juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    std::vector<const char*> scratch;

    if (! namesEachPropertyOnce (tree, scratch))
        return false;

    juce::StringArray parameterIDs;

    for (auto* parameter : parameters)
        parameterIDs.add (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID);

    const auto largest = largestSaveAfter (tree, parameterIDs);
    return largest.isNotEmpty() && (int) largest.getNumBytesAsUTF8() <= QUORRELAudioProcessor::largestStateText
           && XmlPreflight::allows (largest, QUORRELAudioProcessor::stateLimits);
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

    OwnAttributeValues own { band1IsShelf.load() ? 1 : 0, band6IsShelf.load() ? 1 : 0 };

    for (size_t i = 0; i < savedQ.size(); ++i)
        own[2 + i] = (double) savedQ[i];

    own[numOwnAttributes - 2] = (double) band1RememberedQ.load();
    own[numOwnAttributes - 1] = (double) band6RememberedQ.load();
    setOwnAttributes (*xml, own);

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

    const auto tree = withFiniteParameterValues (juce::ValueTree::fromXml (*xml));

    if (! everySaveAfterRestoresAlike (tree, getParameters()))
        return false;

    // The saved trio may belong to another element than the one selected here: with nothing
    // selected, every element plays and is drawn from what was saved.
    const EditSequence::Scope edit (editSequence);
    selectedBand.store (-1);

    apvts.replaceState (tree);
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
