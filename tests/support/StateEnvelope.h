#pragma once

#include <cstdint>
#include <string>
#include <juce_core/juce_core.h>

/** Any bytes in the framework's state envelope, as a host would hand them back: the magic number,
    their length, the bytes and a terminator. */
inline juce::MemoryBlock stateEnvelopeAroundBytes (const std::string& bytes)
{
    juce::MemoryBlock blob;
    const uint32_t magic = 0x21324356;
    const auto length = (uint32_t) bytes.size();
    blob.append (&magic, 4);
    blob.append (&length, 4);
    blob.append (bytes.c_str(), length + 1);
    return blob;
}

/** Any text in the framework's state envelope. */
inline juce::MemoryBlock stateEnvelopeAround (const juce::String& text) { return stateEnvelopeAroundBytes (text.toStdString()); }

/** The text inside a blob of the framework's state envelope. */
inline juce::String textInStateEnvelope (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}
