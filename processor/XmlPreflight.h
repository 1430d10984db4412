#pragma once

#include <juce_core/juce_core.h>

// The framework's XML reader recurses once for each level of nesting and for each expansion of a
// document type's entity, so a hostile text overflows the stack of whoever reads it; and at some
// unfinished markup it scans the rest of the text again and again, so a small one holds it for
// minutes.
namespace XmlPreflight
{
/** True when the framework's reader, given this text, reads no document type, opens no element
    more than maxLevels deep (the root is level 1), comes to an end, stays within the text and
    scans ahead only for what it finds: every '&' it reads begins a well-formed reference within
    the reader's limits, and every comment, processing instruction and CDATA section it reads has
    its end. Walks the text once in the reader's own steps, without recursion or building anything. */
bool allows (const juce::String& text, int maxLevels);
} // namespace XmlPreflight
