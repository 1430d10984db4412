#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <juce_core/juce_core.h>

#include "processor/XmlPreflight.h"
#include "support/BuiltNames.h"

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

/** What the reader built, as limits: its levels, the most attributes on one element and its
    distinct names; references in values leave no trace in a tree. */
XmlPreflight::Limits builtBy (const juce::XmlElement& root)
{
    const BuiltNames built (root);
    return { levelsOf (root), built.mostAttributes, std::numeric_limits<int>::max(), (int) built.names.size() };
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
        { "<a><b><c/></b", 3 },               // a close tag with no '>' closes every level
        // Known and unknown names, character codes up to the reader's limits, in text and values.
        { "<a x=\"&AMP;&quot;&apos;&lt;&gt;&e;\">&amp;&Quot;&_.-:9;&abcdefghijklmnopqrstuvwxyz012345;<b/></a>", 2 },
        { "<a x=\"&#9;&#000000000065;&#x1;\">&#0;&#XfFfF;&#x10FFFF;&#x0000003C;<b/></a>", 2 },
        // A quote after a nameless '=' is no value: the tag ends, and the rest is content.
        { "<a><b =\"<c><d/></c>\"/></a>", 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_TRUE (XmlPreflight::allows (c.text, { c.deepest }));

        if (c.deepest > 0)
        {
            EXPECT_FALSE (XmlPreflight::allows (c.text, { c.deepest - 1 }));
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
                                        "&", ";", "&amp;", "&q;", "&lt;", "&#60;", "&#x3C;", "&<", "&#", "&#x", "&#1", "<!--", "-->", "<![CDATA[", "]]>",
                                        "<?", "?>", " ", "\n", "t", "!", "-", " z=''", "<e f=\"\" g=''/>" };
    juce::Random random (20240611);
    int compared = 0;

    for (int round = 0; round < 200000; ++round)
    {
        juce::String text ("<r>");

        for (int i = random.nextInt (30); i >= 0; --i)
            text << pieces[random.nextInt ((int) std::size (pieces))];

        if (! XmlPreflight::allows (text, { 64 }))
            continue;   // the reader might not come back

        if (const auto xml = juce::parseXML (text))
        {
            const auto built = builtBy (*xml);
            ASSERT_TRUE (XmlPreflight::allows (text, built)) << text;
            ASSERT_FALSE (XmlPreflight::allows (text, { built.levels - 1 })) << text;
            ASSERT_FALSE (built.attributesPerElement > 0 && XmlPreflight::allows (text, { 64, built.attributesPerElement - 1 })) << text;
            ASSERT_FALSE (XmlPreflight::allows (text, { 64, 64, 64, built.names - 1 })) << text;
            ++compared;
        }
    }

    EXPECT_GT (compared, 20000);
}

// Each text allowed at exactly these limits and refused with any one of them lower. Only what the
// reader builds counts: no name in a comment, a section, an instruction, a close tag or text, no
// attribute without a quoted value, and no reference outside a quoted value.
TEST (XmlPreflight, CountsWhatTheReaderBuildsAgainstTheLimits)
{
    struct Case
    {
        const char* text;
        XmlPreflight::Limits exact;
    };

    const Case cases[] {
        { "<a x=\"&amp;&lt;\" y='&#10;'>t&amp;&amp;&amp;</a>", { 1, 2, 2, 3 } },
        { "<a><!-- <b c=''> --><![CDATA[<d e=''>]]><?f g=''?></a>", { 1, 0, 0, 1 } },
        { "<a a=\"\" a=\"&quot;\"><a/></a>", { 2, 2, 1, 1 } },
        { "<a><b c=d e=''/></a>", { 2, 0, 0, 2 } },   // an unquoted value ends the tag
        { "<a></zz>", { 1, 0, 0, 1 } },
        { "<a x=\"\"><b y=\"&#x3C;\" z=\"\" x=\"&#60;&q;\"/></a>", { 2, 3, 2, 5 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_TRUE (XmlPreflight::allows (c.text, c.exact));

        for (auto lowered : { &XmlPreflight::Limits::levels, &XmlPreflight::Limits::attributesPerElement,
                              &XmlPreflight::Limits::referencesPerValue, &XmlPreflight::Limits::names })
        {
            auto limits = c.exact;

            if (limits.*lowered > 0)
            {
                --(limits.*lowered);
                EXPECT_FALSE (XmlPreflight::allows (c.text, limits));
            }
        }
    }
}

// The framework's value tree decodes an attribute whose name begins "base64:" into a block of the
// size its value declares, whatever the rest of the value holds.
TEST (XmlPreflight, RefusesAttributesTheValueTreeWouldDecodeAsBinary)
{
    for (const auto* text : { "<a base64:q=\"3.AAAA\"/>", "<a><b x='' base64:='1.'/></a>", "<a base64:q='-1.'/>" })
        EXPECT_FALSE (XmlPreflight::allows (text, { 100 })) << text;

    for (const auto* text : { "<a base64=\"3.AAAA\"/>", "<base64:a/>", "<a x='base64:q'>base64:q=\"1.\"</a>", "<a b=base64:q=\"1.\"/>" })
        EXPECT_TRUE (XmlPreflight::allows (text, { 100 })) << text;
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
        EXPECT_FALSE (XmlPreflight::allows (juce::String (bytes, bytes.findTerminatingNull()), { 100 })) << text;
    }
}

// At any other '&' in text or in a quoted value the reader scans the rest of the text for a ';',
// and scans again at the next one if there is none; what it finds before a ';' far off it may
// even read as elements. This system writes only short, well-formed references.
TEST (XmlPreflight, RefusesEveryAmpersandThatBeginsNoShortWellFormedReference)
{
    const char* const references[] {
        "&", "& ;", "&;", "&a", "&amp", "&lt", "&a b;", "&1a;", "&-a;", "&<b>;", "&a<b/>;",
        "&abcdefghijklmnopqrstuvwxyz0123456;",   // a name of 33 characters
        "&#", "&#;", "&#a;", "&#1", "&#1a;", "&#0000000000065;",
        "&#x", "&#x;", "&#xg;", "&#x1", "&#x00000003C;",
    };

    for (const auto* reference : references)
    {
        SCOPED_TRACE (reference);
        EXPECT_FALSE (XmlPreflight::allows (juce::String ("<a>") + reference + "<b/></a>", { 100 }));
        EXPECT_FALSE (XmlPreflight::allows (juce::String ("<a x=\"") + reference + "\"><b/></a>", { 100 }));
        EXPECT_FALSE (XmlPreflight::allows (juce::String ("<a x='") + reference + "'><b/></a>", { 100 }));
    }

    for (const auto* text : { "<a>&<b><c/></b>;</a>", "<a>&<!--;<b><c/></b>--></a>", "<a>&#1<!--;<b><c/></b>--></a>" })
        EXPECT_FALSE (XmlPreflight::allows (text, { 100 })) << text;
}

// Without the end the reader scans for, it stays where it was; among a tag's attributes it goes
// on and scans again at every step.
TEST (XmlPreflight, RefusesCommentsInstructionsAndCDataWithoutEnd)
{
    const char* const texts[] {
        "<a><!--",
        "<a>text<!--",
        "<a><?note",
        "<a><![CDATA[text",
        "<a <!--x=<!--\"<!--x=<!--\"></a>",
        "<a <?x=<?\"<?x=<?\"></a>",
        "< <!--a></a>",
        "<!--<a></a>",
        "<?<?xml<a></a>",
    };

    for (const auto* text : texts)
        EXPECT_FALSE (XmlPreflight::allows (text, { 100 })) << text;
}

// What the framework's writer escapes: the markup characters by name, line ends in values and
// every other character but printable ASCII by its decimal code.
TEST (XmlPreflight, AllowsEveryReferenceTheFrameworksWriterMakes)
{
    const auto everything = juce::String::fromUTF8 ("&<>\"' \t\r\n\x01\x7f\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e;#x");
    juce::XmlElement root ("a");
    root.setAttribute ("x", everything);
    root.addTextElement (everything);
    root.createNewChildElement ("b")->setAttribute ("y", everything);
    const auto written = root.toString();

    ASSERT_TRUE (written.contains ("&amp;") && written.contains ("&#10;") && written.contains ("&#119070;"));
    EXPECT_TRUE (XmlPreflight::allows (written, { 2 }));
    EXPECT_FALSE (XmlPreflight::allows (written, { 1 }));
}
} // namespace

// Cut off inside its start tag, the root comes out of the reader with the attributes read so far
// and no error; cut anywhere later, the reader itself refuses the text.
TEST (XmlPreflight, RefusesARootCutOffInsideItsStartTag)
{
    for (const auto* text : { "<a", " <a ", "<a b", "<a b=", "<a b=\"", "<a b=\"1", "<a b='1'", "<a b=\"1\" ", "<a b=\"1\" c" })
        EXPECT_FALSE (XmlPreflight::allows (text, { 100 })) << text;

    for (const auto* text : { "<a/>", "<a b=\"1\">", "<a b=c", "<a><b", "<a><b c=\"1" })
        EXPECT_TRUE (XmlPreflight::allows (text, { 100 })) << text;
}
