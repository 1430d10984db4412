#include "XmlPreflight.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace
{
using TextPointer = juce::String::CharPointerType;

// The reader's name characters: letters and digits of any script, '_', '-', ':' and '.', but
// none of the Latin-1 control codes.
bool isNameCharacter (juce::juce_wchar c)
{
    if ((int) c < 160)
        return (c < 128 && juce::CharacterFunctions::isLetterOrDigit ((char) c)) || c == '_' || c == '-' || c == ':' || c == '.';

    return juce::CharacterFunctions::isLetterOrDigit (c);
}

TextPointer endOfName (TextPointer p)
{
    while (isNameCharacter (*p))
        ++p;

    return p;
}

bool isNameStart (juce::juce_wchar c) { return juce::CharacterFunctions::isLetter (c) || c == '_' || c == ':'; }
bool isDecimalDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }
bool isHexadecimalDigit (juce::juce_wchar c) { return juce::CharacterFunctions::getHexDigitValue (c) >= 0; }

// Steps over 1 to `most` characters that pass the test; false if there are none or more.
template <typename Test>
bool skipRun (TextPointer& p, int most, Test passes)
{
    int length = 0;

    for (; length <= most && passes (*p); ++length)
        ++p;

    return length > 0 && length <= most;
}

// Steps over a reference whose '&' is just behind p: a name, or a decimal or hexadecimal character
// code within the reader's limits, then ';'. False if p does not start one.
bool skipReference (TextPointer& p)
{
    bool wellFormed = false;

    if (*p == '#')
    {
        ++p;

        if (*p == 'x' || *p == 'X')
        {
            ++p;
            wellFormed = skipRun (p, 8, isHexadecimalDigit);
        }
        else
        {
            wellFormed = skipRun (p, 12, isDecimalDigit);
        }
    }
    else
    {
        wellFormed = isNameStart (*p) && skipRun (p, 32, isNameCharacter);
    }

    if (! wellFormed || *p != ';')
        return false;

    ++p;
    return true;
}

// Follows the framework's XmlDocument through a text step by step, leniencies included: what a
// tidier scan would skip as a quote or a comment, the reader may read as markup, and the other way
// round. Where the reader recurses, the walk counts levels instead. Where the reader scans ahead
// for the end of something and, finding none, may stay put and scan again (an entity's ';', the
// end of a comment, an instruction or a CDATA section), the walk refuses; so it reads each
// character a few times at most.
class ReaderWalk
{
public:
    ReaderWalk (const juce::String& text, const XmlPreflight::Limits& limitsToKeep)
        : input (text.getCharPointer()), end (input.findTerminatingNull()), limits (limitsToKeep)
    {
    }

    bool allows()
    {
        // The reader steps over a character by its first byte alone: in bytes that are not
        // UTF-8, that can carry it past the end of the text.
        if (! juce::CharPointer_UTF8::isValidString (input.getAddress(), (int) (end.getAddress() - input.getAddress())))
            return false;

        skipSpace();

        // Where the reader looks for one; its entities expand recursively.
        if (input.compareUpTo (juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            return false;

        // Cut off inside its start tag, the root still comes out of the reader, with the attributes
        // read so far and no error.
        const auto root = readElementStart();

        if (root == Element::childless && outOfData)
            return false;

        if (root == Element::parent)
            depth = 1;

        while (depth > 0 && ! refused)
            readChild();

        return ! refused;
    }

private:
    enum class Element
    {
        none,
        childless,   // ended by "/>", or by anything the reader does not expect inside a tag
        parent
    };

    // readNextElement, up to where it would read the element's children.
    Element readElementStart()
    {
        skipSpace();

        if (outOfData || *input != '<')
            return Element::none;

        ++input;
        auto nameEnd = endOfName (input);

        if (nameEnd == input)
        {
            skipSpace();
            nameEnd = endOfName (input);

            if (nameEnd == input)
                return Element::none;
        }

        // This element would stand at level depth + 1, under a name the reader pools.
        if (depth >= limits.levels || ! takeName (input, nameEnd))
        {
            refuse();
            return Element::none;
        }

        input = nameEnd;

        for (int attributes = 1;; ++attributes)
        {
            skipSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return Element::childless;
            }

            if (c == '>')
            {
                ++input;
                return Element::parent;
            }

            if (! isNameCharacter (c))
                return Element::childless;

            const auto attributeName = input;
            input = endOfName (input);
            const auto attributeNameEnd = input;
            skipSpace();

            if (readNextChar() != '=')
                return Element::childless;

            skipSpace();

            if (*input != '"' && *input != '\'')
                return Element::childless;

            // The value tree would decode such a value into a block of whatever size it declares.
            if (attributes > limits.attributesPerElement || ! takeName (attributeName, attributeNameEnd)
                || attributeName.compareUpTo (juce::CharPointer_ASCII ("base64:"), 7) == 0)
            {
                refuse();
                return Element::none;
            }

            skipQuoted();
        }
    }

    // One round of readChildElements.
    void readChild()
    {
        const auto start = input;
        skipSpace();

        if (outOfData)
        {
            --depth;
            return;
        }

        if (*input != '<')
        {
            input = start;
            readText();
            return;
        }

        if (input[1] == '/')
        {
            const auto closeTagEnd = input.indexOf ((juce::juce_wchar) '>');

            // Without a '>' the reader stays at the close tag, and every level above it ends there.
            if (closeTagEnd < 0)
            {
                depth = 0;
            }
            else
            {
                input += closeTagEnd + 1;
                --depth;
            }

            return;
        }

        if (input[1] == '!' && (input + 2).compareUpTo (juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
        {
            input += 9;
            skipPast ("]]>");
            return;
        }

        const auto element = readElementStart();

        if (element == Element::none)
            --depth;
        else if (element == Element::parent)
            ++depth;
    }

    void readText()
    {
        const auto start = input;

        for (;;)
        {
            if (*input == '<')
            {
                if (! startsComment())
                    break;

                skipComment();
            }
            else if (*input == 0)
            {
                outOfData = true;
                return;
            }
            else if (*input == '&')
            {
                readReference();
            }
            else
            {
                while (*input != '<' && *input != '&' && *input != 0)
                    ++input;
            }
        }

        // Stopped where it began (a processing instruction, then text): the reader would come
        // back here for ever.
        if (input == start)
            refuse();
    }

    // The reader scans the rest of the text for the ';' of any entity it does not know, and on
    // finding none goes on to scan again at the next '&'. This system writes only known names and
    // character codes.
    void readReference()
    {
        ++input;

        if (! skipReference (input))
            refuse();
    }

    // readQuotedString, with its roll-back by one character.
    void skipQuoted()
    {
        const auto quote = readNextChar();
        int references = 0;

        while (! outOfData)
        {
            const auto c = readNextChar();

            if (c == quote)
                return;

            --input;

            if (c == '&')
            {
                if (++references > limits.referencesPerValue)
                    refuse();
                else
                    readReference();

                continue;
            }

            for (;; ++input)
            {
                if (*input == quote)
                {
                    ++input;
                    return;
                }

                if (*input == '&')
                    break;

                if (*input == 0)
                {
                    outOfData = true;
                    break;
                }
            }
        }
    }

    // skipNextWhiteSpace: white space, comments and processing instructions.
    void skipSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }

            if (startsComment())
            {
                skipComment();
            }
            else if (*input == '<' && input[1] == '?')
            {
                input += 2;
                skipPast ("?>");
            }
            else
            {
                return;
            }
        }
    }

    bool startsComment() const { return *input == '<' && input[1] == '!' && input[2] == '-' && input[3] == '-'; }

    void skipComment()
    {
        input += 4;
        skipPast ("-->");
    }

    // Without the terminator the reader stays where it was, and among a tag's attributes it scans
    // again at every step; all it makes of such a text is an error or a root tag cut short.
    void skipPast (const char* terminator)
    {
        const auto at = input.indexOf (juce::CharPointer_ASCII (terminator));

        if (at < 0)
            refuse();
        else
            input += at + (int) std::strlen (terminator);
    }

    // False once the text brings more distinct names than allowed.
    bool takeName (TextPointer start, TextPointer nameEnd)
    {
        // insert looks before it allocates; emplace would allocate a node for every name it meets
        names.insert (std::string_view (start.getAddress(), (size_t) (nameEnd.getAddress() - start.getAddress())));
        return (int) names.size() <= limits.names;
    }

    juce::juce_wchar readNextChar()
    {
        const auto c = input.getAndAdvance();

        if (c == 0)
        {
            outOfData = true;
            --input;
        }

        return c;
    }

    // Ends the walk: out of data at the end of the text, every loop stops.
    void refuse()
    {
        refused = outOfData = true;
        input = end;
    }

    TextPointer input;
    const TextPointer end;
    const XmlPreflight::Limits limits;
    std::unordered_set<std::string_view> names;
    int depth = 0;   // elements whose children are being read
    bool outOfData = false, refused = false;
};
} // namespace

namespace XmlPreflight
{
bool allows (const juce::String& text, const Limits& limits) { return ReaderWalk (text, limits).allows(); }
} // namespace XmlPreflight
