#pragma once

#include <juce_core/juce_core.h>

// The framework's XML reader recurses once for each level of nesting and for each expansion of a
// document type's entity, so a hostile text overflows the stack of whoever reads it.
namespace XmlPreflight
{
/** True when the framework's reader, given this text, reads no document type, opens no element
    more than maxLevels deep (the root is level 1), comes to an end and stays within the text.
    Walks the text once in the reader's own steps, without recursion or building anything. */
bool allows (const juce::String& text, int maxLevels);
} // namespace XmlPreflight
