#include "XmlPreflight.h"

#include <cstring>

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

// Follows the framework's XmlDocument through a text step by step, leniencies included: what a
// tidier scan would skip as a quote, a comment or an entity, the reader may read as markup, and
// the other way round. Where the reader recurses, the walk counts levels instead.
class ReaderWalk
{
public:
    ReaderWalk (const juce::String& text, int maxLevelsToAllow) : input (text.getCharPointer()), maxLevels (maxLevelsToAllow) {}

    bool allows()
    {
        // The reader steps over a character by its first byte alone: in bytes that are not
        // UTF-8, that can carry it past the end of the text.
        if (! juce::CharPointer_UTF8::isValidString (input.getAddress(), (int) std::strlen (input.getAddress())))
            return false;

        skipSpace();

        // Where the reader looks for one; its entities expand recursively.
        if (input.compareUpTo (juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            return false;

        if (readElementStart() == Element::parent)
            depth = 1;

        while (depth > 0 && ! refused)
        {
            if (depth == entityDepth)
                readEntityElement();
            else
                readChild();
        }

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

        if (depth >= maxLevels)   // this element would stand at level depth + 1
        {
            refused = true;
            return Element::none;
        }

        input = nameEnd;

        for (;;)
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

            input = endOfName (input);
            skipSpace();

            if (readNextChar() != '=')
                return Element::childless;

            skipSpace();

            if (*input != '"' && *input != '\'')
                return Element::childless;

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
            const auto end = input.indexOf ((juce::juce_wchar) '>');

            if (end >= 0)
                input += end + 1;

            --depth;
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

    // The reader reads the elements an unknown entity's name spells out, one after another, as
    // children of the element whose text holds the entity; then it goes on after the entity.
    void readEntityElement()
    {
        const auto element = readElementStart();

        if (element == Element::none)
            leaveEntity();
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

                if (! skipComment())
                    return;
            }
            else if (*input == 0)
            {
                outOfData = true;
                return;
            }
            else if (*input == '&')
            {
                const auto name = readEntity();

                if (name.startsWithChar ('<') && name[1] != 0)
                {
                    enterEntity (name);
                    return;
                }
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
            refused = true;
    }

    // The name of an entity the reader does not know, else nothing; the reader takes that name
    // up to the next ';', wherever it is.
    juce::String readEntity()
    {
        ++input;

        for (const auto* known : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (known);

            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (known), length) == 0)
            {
                input += length;
                return {};
            }
        }

        if (*input == '#')
        {
            ++input;

            if (*input == 'x' || *input == 'X')
                skipHexadecimalCode();
            else if (*input >= '0' && *input <= '9')
                skipDecimalCode();

            return {};
        }

        const auto semicolon = input.indexOf ((juce::juce_wchar) ';');

        if (semicolon < 0)
        {
            outOfData = true;
            return {};
        }

        const juce::String name (input, (size_t) semicolon);
        input += semicolon + 1;
        return name;
    }

    void skipHexadecimalCode()
    {
        ++input;

        for (int digits = 1; *input != ';'; ++digits, ++input)
            if (juce::CharacterFunctions::getHexDigitValue (*input) < 0 || digits > 8)
                break;

        // The reader steps over whatever ends the code, the end of the text too.
        if (*input == 0)
            refused = true;
        else
            ++input;
    }

    void skipDecimalCode()
    {
        for (int digits = 1; *input != ';'; ++digits, ++input)
            if (*input == 0 || digits > 12)
                break;

        if (*input != 0)
            ++input;
    }

    // readQuotedString, with its roll-back by one character.
    void skipQuoted()
    {
        const auto quote = readNextChar();

        while (! outOfData)
        {
            const auto c = readNextChar();

            if (c == quote)
                return;

            --input;

            if (c == '&')
            {
                readEntity();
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
                if (! skipComment())
                    return;
            }
            else if (*input == '<' && input[1] == '?')
            {
                input += 2;

                if (! skipPast ("?>"))
                    return;
            }
            else
            {
                return;
            }
        }
    }

    bool startsComment() const { return *input == '<' && input[1] == '!' && input[2] == '-' && input[3] == '-'; }

    bool skipComment()
    {
        input += 4;
        return skipPast ("-->");
    }

    bool skipPast (const char* end)
    {
        const auto at = input.indexOf (juce::CharPointer_ASCII (end));

        if (at < 0)
        {
            outOfData = true;
            return false;
        }

        input += at + (int) std::strlen (end);
        return true;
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

    // The reader finds such a name only in text it has not used up, and the name holds no ';',
    // so no entity is met inside another, and on leaving one the text is not used up either.
    void enterEntity (const juce::String& name)
    {
        entityName = name;
        resumeAt = input;
        entityDepth = depth;
        input = entityName.getCharPointer();
    }

    void leaveEntity()
    {
        input = resumeAt;
        outOfData = false;
        entityDepth = 0;
    }

    TextPointer input;
    const int maxLevels;
    int depth = 0;   // elements whose children are being read
    bool outOfData = false, refused = false;

    juce::String entityName;
    TextPointer resumeAt { input };
    int entityDepth = 0;   // where an entity's elements are read, 0 while none is
};
} // namespace

namespace XmlPreflight
{
bool allows (const juce::String& text, int maxLevels) { return ReaderWalk (text, maxLevels).allows(); }
} // namespace XmlPreflight
