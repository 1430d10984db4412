#pragma once

#include <map>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>
#include "ParameterIdOf.h"

/**
    Listens to every parameter of a processor as a host would: records each change gesture as
    "+id" (begin) or "-id" (end), and notes gestures begun while already open, ends without a
    begin, and value changes made while the parameter had no gesture open. Single thread.
*/
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    [[nodiscard]] std::vector<juce::String> stillOpen() const
    {
        std::vector<juce::String> ids;
        for (const auto& [id, count] : open)
            if (count > 0)
                ids.push_back (id);
        return ids;
    }

    std::vector<juce::String> events, nested, unmatchedEnds, writesOutside;
    std::vector<juce::String> writes;   // every value change, in order

private:
    juce::String idOf (int index) const { return parameterIdOf (processor, index); }

    void parameterValueChanged (int index, float) override
    {
        writes.push_back (idOf (index));

        if (open[idOf (index)] == 0)
            writesOutside.push_back (idOf (index));
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        const auto id = idOf (index);
        auto& count = open[id];
        events.push_back ((starting ? "+" : "-") + id);

        if (starting && count > 0)
            nested.push_back (id);
        if (! starting && count == 0)
            unmatchedEnds.push_back (id);

        count = juce::jmax (0, count + (starting ? 1 : -1));
    }

    juce::AudioProcessor& processor;
    std::map<juce::String, int> open;
};
