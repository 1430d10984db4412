#pragma once

#include <cstring>
#include <juce_core/juce_core.h>
#include <ostream>

/** A saved text with more put in front of its first parameter. */
inline juce::String withInsideTheRoot (const juce::String& savedText, const juce::String& insert)
{
    const auto at = savedText.indexOf ("<PARAM ");
    return savedText.substring (0, at) + insert + savedText.substring (at);
}

/** A piece repeated inside a saved state, after an opening. The restore refuses those marked so:
    most would make the framework's reader scan the rest of the text again at every piece, and
    the others begin a malformed reference or a section without end, which this system never
    writes. */
struct StateFiller
{
    const char* name;
    const char *opening, *piece;
    bool refused;
};

inline std::ostream& operator<< (std::ostream& out, const StateFiller& filler) { return out << filler.name; }

inline constexpr StateFiller stateFillers[] {
    { "Ampersand", "", "&", true },
    { "AmpersandLetter", "", "&a", true },
    { "AmpersandHash", "", "&#", true },
    { "AmpersandHashX", "", "&#x", true },
    { "AmpersandSpace", "", "& ", true },
    { "AmpWithoutSemicolon", "", "&amp", true },
    { "LtWithoutSemicolon", "", "&lt", true },
    { "AmpersandInAValue", "<a b=\"", "&", true },
    { "InstructionOpening", "", "<?", true },
    { "CommentOpening", "", "<!--", true },
    { "CDataOpening", "", "<![CDATA[", true },
    { "CommentsAmongAttributes", "<a ", "<!--x=<!--\"", true },
    { "InstructionsAmongAttributes", "<a ", "<?x=<?\"", true },
    { "EmptyElements", "", "<a/>", false },
    { "TagOpening", "", "<a", false },
    { "AttributeWithoutValue", "", "<a b=", false },
    { "Quote", "", "\"", false },
};

/** The saved text with the filler's opening and as many of its pieces as fit in about the given
    number of bytes put in front of the first parameter. */
inline juce::String withFillerInsideTheRoot (const juce::String& savedText, const StateFiller& filler, int bytes)
{
    const auto pieces = (bytes - (int) std::strlen (filler.opening)) / (int) std::strlen (filler.piece);
    return withInsideTheRoot (savedText, filler.opening + juce::String::repeatedString (filler.piece, pieces));
}
