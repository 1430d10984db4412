#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own message pump step (Linux and Windows); it lets a test run the editor's
// timer and the knob attachments' queued updates as a host's message loop would.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Runs the message loop on this (the message) thread for the given time. */
inline void pumpMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
