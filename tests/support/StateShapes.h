#pragma once

#include <functional>
#include <juce_core/juce_core.h>
#include <ostream>
#include "StateFillers.h"

/** Of the names "z" and three name characters, the n-th in ascending order (n < 262144). */
inline juce::String ascendingName (int n)
{
    static constexpr const char* characters = "-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    juce::String name ("z");

    for (int place = 64 * 64; place > 0; place /= 64)
        name << characters[(n / place) % 64];

    return name;
}

inline juce::String descendingName (int n) { return ascendingName (64 * 64 * 64 - 1 - n); }

/** What a crafted state may bring in place of plain content: pieces, each costing the framework's
    reader, its trees or the saves after them more than the last, put before the first parameter or
    first among the root's attributes. Written as the framework's writer writes, so that a state
    that keeps them saves back the very same text. */
struct StateShape
{
    const char* name;
    bool amongRootAttributes;
    int bytesPerPiece;   // about
    std::function<juce::String (int pieces)> make;
};

inline std::ostream& operator<< (std::ostream& out, const StateShape& shape) { return out << shape.name; }

namespace stateShapes
{
inline juce::String repeated (const char* piece, int pieces) { return juce::String::repeatedString (piece, pieces); }

template <typename Piece>
juce::String joined (int pieces, Piece piece)
{
    juce::String text;

    for (int i = 0; i < pieces; ++i)
        text << piece (i);

    return text;
}

inline juce::String inOneValue (const juce::String& value) { return "<x v=\"" + value + "\"/>"; }

// Plain letters, which every layer reads once: between tags, where the tree drops them, and in one
// value, which the tree keeps and every save writes back.
inline const StateShape lettersAsText { "LettersAsText", false, 1, [] (int n) { return repeated ("t", n); } };
inline const StateShape lettersInOneValue { "LettersInOneValue", false, 1, [] (int n) { return inOneValue (repeated ("t", n)); } };

inline const StateShape letterAndLtInOneValue { "LetterAndLtInOneValue", false, 5, [] (int n) { return inOneValue (repeated ("a&lt;", n)); } };
inline const StateShape ampsInOneValue { "AmpsInOneValue", false, 5, [] (int n) { return inOneValue (repeated ("&amp;", n)); } };
inline const StateShape lineEndsInOneValue { "LineEndsInOneValue", false, 5, [] (int n) { return inOneValue (repeated ("&#10;", n)); } };

inline const StateShape descendingAttributeNames { "DescendingAttributeNames", false, 8, [] (int n)
    { return "<x" + joined (n, [] (int i) { return " " + descendingName (i) + "=\"\""; }) + "/>"; } };

inline const StateShape descendingElementNames { "DescendingElementNames", false, 7, [] (int n)
    { return joined (n, [] (int i) { return "<" + descendingName (i) + "/>"; }); } };

// A value that declares a block of so many bytes, whatever it holds.
inline const StateShape binaryAttribute { "BinaryAttribute", true, 1, [] (int n) { return " base64:q=\"" + juce::String (n) + ".\""; } };

inline const StateShape ascendingRootAttributes { "AscendingRootAttributes", true, 8, [] (int n)
    { return joined (n, [] (int i) { return " " + ascendingName (i) + "=\"\""; }); } };

// The worst a state within the limits may do: as many references in one value as allowed, spread
// through letters; and elements with as many attributes as allowed, each looked for among the
// others at every save.
inline StateShape spreadReferences (int references)
{
    return { "SpreadReferences", false, 1, [references] (int n)
             { return inOneValue (joined (references, [&] (int) { return repeated ("t", n / references) + "&amp;"; })); } };
}

inline StateShape elementsWithManyAttributes (int attributes)
{
    return { "ElementsWithManyAttributes", false, attributes * 6 + 4, [attributes] (int n)
             { return repeated (("<x" + joined (attributes, [] (int i) { return " a" + juce::String (i) + "=\"\""; }) + "/>").toRawUTF8(), n); } };
}
} // namespace stateShapes

/** The saved text with so many pieces of the shape in it. */
inline juce::String withShape (const juce::String& savedText, const StateShape& shape, int pieces)
{
    const auto insert = shape.make (pieces);

    if (! shape.amongRootAttributes)
        return withInsideTheRoot (savedText, insert);

    const juce::String rootTag ("<Parameters");
    const auto at = savedText.indexOf (rootTag) + rootTag.length();
    return savedText.substring (0, at) + insert + savedText.substring (at);
}
