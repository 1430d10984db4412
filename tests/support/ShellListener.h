#pragma once

#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

/**
    Listens to a processor as the framework's plug-in shells do and logs, in the order they came,
    what a host would be handed: "+id" and "-id" for a gesture's begin and end, "=id value" for a
    value write, and "changed" for a display update, followed by " program N" (N read from the
    processor at that moment) when the update flags a program change. Single thread.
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

private:
    std::vector<juce::String> entriesStartingWith (const char* prefix) const
    {
        std::vector<juce::String> found;
        for (const auto& entry : sequence)
            if (entry.startsWith (prefix))
                found.push_back (entry);
        return found;
    }

    juce::String idOf (int index) const
    {
        return dynamic_cast<juce::AudioProcessorParameterWithID&> (*processor.getParameters()[index]).paramID;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        sequence.push_back ("=" + idOf (index) + " " + juce::String (value));
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { sequence.push_back ("+" + idOf (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { sequence.push_back ("-" + idOf (index)); }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        sequence.push_back (details.programChanged ? "changed program " + juce::String (processor.getCurrentProgram()) : "changed");
    }

    juce::AudioProcessor& processor;
};
