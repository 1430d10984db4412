#include <gtest/gtest.h>

#include <algorithm>
#include <juce_core/juce_core.h>

#include "processor/XmlPreflight.h"

namespace
{
int levelsOf (const juce::XmlElement& element)
{
    int deepestChild = 0;

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepestChild = std::max (deepestChild, levelsOf (*child));

    return 1 + deepestChild;
}

// Each text with the deepest level the framework's reader opens an element at: allowed at that
// limit, refused one below. Where the reader accepts the text, its tree must agree.
TEST (XmlPreflight, CountsLevelsWhereTheFrameworksReaderOpensThem)
{
    struct Case
    {
        const char* text;
        int deepest;
    };

    const Case cases[] {
        { "", 0 },
        { "no markup", 0 },
        { "<a/>", 1 },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <a b=\"1\"><c d=\"2\"/></a>", 2 },
        { "<!-- <x><y> --><a><!-- <b><c> --></a>", 1 },
        { "<a><!--</a>--><b><c/></b></a>", 3 },
        { "<a><![CDATA[<b><c>]]></a>", 1 },
        { "<a><![CDATA[</a>]]><b><c/></b></a>", 3 },
        { "<a x=\"/>\" y='/>'><b/></a>", 2 },
        { "<a x='\"/>' y=\"'>\"><b/></a>", 2 },
        { "<a x=\"&quot;/>&amp;\"><b/></a>", 2 },
        { "<a>&lt;b&gt;&#60;c>&#x3C;d><e/></a>", 2 },
        { "<a><?note <b>?><b/></a>", 2 },
        { "<a>< b><c/></b></a>", 3 },
        { "<a><b></x><c/></a>", 2 },
        { "<a><b><c", 3 },
        { "<a></a><b><c/></b>", 1 },          // nothing after the root is read
        { "<a b=c><d><e/></d></a>", 1 },      // an unquoted value ends the root
        // An unknown entity's name runs to the next ';' and is read as elements when it starts
        // with '<'; a character code runs to its ';' whatever it holds.
        { "<a>&<b><c/></b>;</a>", 3 },
        { "<a>&<!--;<b><c/></b>--></a>", 3 },
        { "<a>&#1<!--;<b><c/></b>--></a>", 3 },
        // A quote after a nameless '=' is no value: the tag ends, and the rest is content.
        { "<a><b =\"<c><d/></c>\"/></a>", 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_TRUE (XmlPreflight::allows (c.text, c.deepest));

        if (c.deepest > 0)
        {
            EXPECT_FALSE (XmlPreflight::allows (c.text, c.deepest - 1));
        }

        if (const auto xml = juce::parseXML (c.text))
        {
            EXPECT_EQ (levelsOf (*xml), c.deepest);
        }
    }
}

// Texts strewn with the pieces the reader treats specially. Wherever the reader builds a tree,
// the walk must have counted its levels exactly: neither more, which would refuse a readable
// state, nor fewer, which would let a deep one through.
TEST (XmlPreflight, AgreesWithTheFrameworksReaderOnRandomMarkup)
{
    static const char* const pieces[] { "<a", "<b ", "<c>", "<d/>", ">", "/>", "</a>", "</", "<", "=", "\"", "'", " x=\"", " y='",
                                        "&", ";", "&amp;", "&q;", "&<", "&#", "&#x", "&#1", "<!--", "-->", "<![CDATA[", "]]>",
                                        "<?", "?>", " ", "\n", "t", "!", "-" };
    juce::Random random (20240611);
    int compared = 0;

    for (int round = 0; round < 200000; ++round)
    {
        juce::String text ("<r>");

        for (int i = random.nextInt (30); i >= 0; --i)
            text << pieces[random.nextInt ((int) std::size (pieces))];

        if (! XmlPreflight::allows (text, 64))
            continue;   // the reader might not come back

        if (const auto xml = juce::parseXML (text))
        {
            const auto levels = levelsOf (*xml);
            ASSERT_TRUE (XmlPreflight::allows (text, levels)) << text;
            ASSERT_FALSE (XmlPreflight::allows (text, levels - 1)) << text;
            ++compared;
        }
    }

    EXPECT_GT (compared, 20000);
}

TEST (XmlPreflight, RefusesWhatTheReaderWouldExpandNeverFinishOrReadBeyond)
{
    const char* const texts[] {
        "<!DOCTYPE a><a/>",
        "<!-- a note --> <!DOCTYPE a [<!ENTITY e \"x\">]><a/>",
        "<a><?note?>text</a>",
        "<a>&<b><?note?>text;</a>",
        "<a>&#x",
        "<a b=\"&#x",
        "<a>\xc3",          // a character cut short by the end
        "<a x=\"\xff",      // a byte no character starts with
    };

    for (const auto* text : texts)
    {
        const juce::CharPointer_UTF8 bytes (text);   // as they are, however malformed
        EXPECT_FALSE (XmlPreflight::allows (juce::String (bytes, bytes.findTerminatingNull()), 100)) << text;
    }
}
} // namespace
