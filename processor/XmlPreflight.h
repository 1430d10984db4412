#pragma once

#include <juce_core/juce_core.h>
#include <limits>

// The framework's XML reader recurses once for each level of nesting and for each expansion of a
// document type's entity, so a hostile text overflows the stack of whoever reads it; and at some
// unfinished markup it scans the rest of the text again and again, so a small one holds it for
// minutes. What it builds can cost more than the text, too: each reference in a quoted value
// copies the whole value read so far, each new tag or attribute name shifts every greater name
// in the global string pool, each attribute of an element is looked for among all the others
// when the element is written again, and an attribute whose name begins "base64:" becomes a block
// of the size its value declares.
namespace XmlPreflight
{
/** The most the reader may build from one text; only the levels are required. */
struct Limits
{
    int levels;   // the root is level 1
    int attributesPerElement = std::numeric_limits<int>::max();
    int referencesPerValue = std::numeric_limits<int>::max();
    int names = std::numeric_limits<int>::max();   // distinct tag and attribute names
};

/** True when the framework's reader, given this text, reads no document type, builds nothing
    beyond the limits and no attribute whose name begins "base64:", reads the root's start tag to
    its end, comes to an end, stays within the text and scans ahead only for what it finds: every
    '&' it reads begins a well-formed reference within the reader's limits, and every comment,
    processing instruction and CDATA section it reads has its end. Walks the text once in the
    reader's own steps, without recursion; it keeps only the names it has met. */
bool allows (const juce::String& text, const Limits& limits);
} // namespace XmlPreflight
