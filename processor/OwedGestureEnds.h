#pragma once

#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>
#include "processor/EditSequence.h"

/**
    The change-gesture ends the window owes the host while a restore is under way: the VST3 shell
    drops every end it is handed meanwhile, on any thread, so each waits here until the restore is
    over. The processor keeps the book, so what a window closed meanwhile still owes goes out all
    the same. Message thread, but for `anyOwed`.
*/
class OwedGestureEnds
{
public:
    OwedGestureEnds (juce::AudioProcessorValueTreeState& parameters, const EditSequence& edits);

    /** Ends the gesture on the parameter now, or once no restore is under way. */
    void end (const juce::String& parameterID);

    /** Takes an owed end back for a gesture begun again: it carries on the one the host still holds. */
    bool takeBack (const juce::String& parameterID);

    /** Sends the ends owed, in the order they were owed, unless a restore is still under way. */
    void settle();

    /** Whether ends wait for a restore to be over. Any thread: the restore asks as it ends. */
    [[nodiscard]] bool anyOwed() const noexcept { return pending.load(); }

private:
    juce::AudioProcessorValueTreeState& apvts;
    const EditSequence& editSequence;
    juce::StringArray owed;
    // Raised before a restore is looked for, so a restore that ends meanwhile sees it.
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (OwedGestureEnds)
};
