#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{
juce::Image drawGlowMask();
juce::Image drawClosedMenu();
juce::Image drawOpenMenu();
juce::Image drawKnobPointer();

/** A 71 x 64 handle picture: an orb of the given tint with its shadow to the lower right. */
juce::Image drawOrb (juce::Colour tint);
} // namespace art
