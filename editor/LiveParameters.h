#pragma once

#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

/**
    The parameters the window reads at every tick and paint, looked up in the tree once: each read
    is then a load of the tree's own atomic, with no identifier built or searched. An identifier
    the tree does not hold reads 0, as ParameterAccess::read does. (What the bands and cuts play
    comes from the processor's own looked-up reader.)
*/
class LiveParameters
{
public:
    explicit LiveParameters (const juce::AudioProcessorValueTreeState& apvts);

    [[nodiscard]] bool cutEnabled (int element) const noexcept { return (element == 0 ? lowCutEnabled : highCutEnabled)->load() > 0.5f; }
    [[nodiscard]] float gainGlobal() const noexcept { return gain->load(); }
    [[nodiscard]] float freqGlobal() const noexcept { return freq->load(); }
    [[nodiscard]] float qGlobal() const noexcept { return q->load(); }
    [[nodiscard]] float tone() const noexcept { return toneValue->load(); }

    /** "gain_global" and "freq_global" as the host shows them. */
    [[nodiscard]] juce::String gainGlobalText() const { return textOf (gainParameter); }
    [[nodiscard]] juce::String freqGlobalText() const { return textOf (freqParameter); }

private:
    static juce::String textOf (const juce::RangedAudioParameter* parameter)
    {
        return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
    }

    const std::atomic<float>* lowCutEnabled = nullptr;
    const std::atomic<float>* highCutEnabled = nullptr;
    const std::atomic<float>* gain = nullptr;
    const std::atomic<float>* freq = nullptr;
    const std::atomic<float>* q = nullptr;
    const std::atomic<float>* toneValue = nullptr;
    const juce::RangedAudioParameter* gainParameter = nullptr;
    const juce::RangedAudioParameter* freqParameter = nullptr;
};
