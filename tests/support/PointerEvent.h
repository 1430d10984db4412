#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A pointer event on a component, at a position in its own coordinates, as the framework would deliver it. */
inline juce::MouseEvent pointerEvent (juce::Component& target, juce::Point<float> position,
                                      juce::ModifierKeys modifiers = {}, juce::Point<float> downPosition = {},
                                      int numberOfClicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, numberOfClicks, false };
}

/** A press with the left button at a position, the pointer having gone down at `from`. */
inline void pointerDown (juce::Component& target, juce::Point<float> at, juce::Point<float> from, int numberOfClicks = 1)
{
    target.mouseDown (pointerEvent (target, at, juce::ModifierKeys::leftButtonModifier, from, numberOfClicks));
}

/** A move with the left button held, the pointer having gone down at `from`. */
inline void pointerDrag (juce::Component& target, juce::Point<float> at, juce::Point<float> from)
{
    target.mouseDrag (pointerEvent (target, at, juce::ModifierKeys::leftButtonModifier, from));
}

/** The release, where the pointer is. */
inline void pointerUp (juce::Component& target, juce::Point<float> at) { target.mouseUp (pointerEvent (target, at, {}, at)); }
