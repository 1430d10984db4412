#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The VST3 shell creates and talks to its plug-in on the message thread: the framework is
// brought up here and every test runs on this (the message) thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
