#pragma once

#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>
#include "ParameterIdOf.h"

/**
    Listens to a processor as the framework's plug-in shells do and logs, in the order they came,
    what a host would be handed: "+id" and "-id" for a gesture's begin and end, "=id value" for a
    value write, and "changed" for a display update, followed by " program N" (N read from the
    processor at that moment) when the update flags a program change. Single thread.

    While `inSetState` is set it hands on, as the VST3 shell does during a host's restore, no
    gesture and no write.
*/
class ShellListener : private juce::AudioProcessorListener
{
public:
    explicit ShellListener (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ShellListener() override { processor.removeListener (this); }

    /** The entries that are display updates. */
    [[nodiscard]] std::vector<juce::String> updates() const { return entriesStartingWith ("changed"); }

    /** The entries that are value writes, values included. */
    [[nodiscard]] std::vector<juce::String> writes() const { return entriesStartingWith ("="); }

    std::vector<juce::String> sequence;
    bool inSetState = false;

private:
    std::vector<juce::String> entriesStartingWith (const char* prefix) const
    {
        std::vector<juce::String> found;
        for (const auto& entry : sequence)
            if (entry.startsWith (prefix))
                found.push_back (entry);
        return found;
    }

    juce::String idOf (int index) const { return parameterIdOf (processor, index); }

    void log (const juce::String& entry)
    {
        if (! inSetState)
            sequence.push_back (entry);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        log ("=" + idOf (index) + " " + juce::String (value));
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { log ("+" + idOf (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { log ("-" + idOf (index)); }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        sequence.push_back (details.programChanged ? "changed program " + juce::String (processor.getCurrentProgram()) : "changed");
    }

    juce::AudioProcessor& processor;
};
