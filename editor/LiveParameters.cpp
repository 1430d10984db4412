/*
 * Looks up each parameter the window reads once, at construction, and keeps a pointer to the
 * tree's raw atomic, so later reads are plain loads. An identifier the tree lacks is pointed at a
 * shared zero.
 */
#include "editor/LiveParameters.h"

#include "processor/ParamIDs.h"

namespace
{
const std::atomic<float>* find (const juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
{
    // One shared zero keeps every pointer non-null, so the accessors load without checking.
    static const std::atomic<float> missing { 0.0f };

    if (const auto* value = apvts.getRawParameterValue (id))
        return value;

    return &missing;
}
} // namespace

LiveParameters::LiveParameters (const juce::AudioProcessorValueTreeState& apvts)
{
    lowCutEnabled = find (apvts, ParamIDs::lowCutEnabled);
    highCutEnabled = find (apvts, ParamIDs::highCutEnabled);
    gain = find (apvts, ParamIDs::gainGlobal);
    freq = find (apvts, ParamIDs::freqGlobal);
    q = find (apvts, ParamIDs::qGlobal);
    toneValue = find (apvts, ParamIDs::tone);
    gainParameter = apvts.getParameter (ParamIDs::gainGlobal);
    freqParameter = apvts.getParameter (ParamIDs::freqGlobal);
}
