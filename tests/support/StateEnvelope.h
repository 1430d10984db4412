#pragma once

#include <cstdint>
#include <juce_core/juce_core.h>

/** Any text in the framework's state envelope, as a host would hand it back: the magic number,
    the text's length in bytes, the text and its terminator. */
inline juce::MemoryBlock stateEnvelopeAround (const juce::String& text)
{
    juce::MemoryBlock blob;
    const uint32_t magic = 0x21324356;
    const auto length = (uint32_t) text.getNumBytesAsUTF8();
    blob.append (&magic, 4);
    blob.append (&length, 4);
    blob.append (text.toRawUTF8(), length + 1);
    return blob;
}

/** The text inside a blob of the framework's state envelope. */
inline juce::String textInStateEnvelope (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}
