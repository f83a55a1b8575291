#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "foundation/text/TextEncoding.h"

#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

std::string str(const XCString& s) {
    return std::string(s.data(), static_cast<size_t>(s.length()));
}

std::string textOf(const XmlDocument& doc, bool declaration) {
    XCString out(L"stale");
    doc.toString(out, declaration);
    return str(out);
}

TEST(XmlWriter, CompactFormWithChildrenBeforeText) {
    XmlDocument doc;
    XmlNode* a = doc.createRoot(L"a");
    a->setAttribute(L"x", L"1");
    a->addChild(L"b")->setText(L"2");
    EXPECT_EQ(textOf(doc, true), kDeclaration + "<a x=\"1\"><b>2</b></a>");
    EXPECT_EQ(kDeclaration.size(), 55u);

    a->setText(L"tail");
    a->addChild(L"empty");
    a->addChild(L"emptyText")->setText(L"");
    EXPECT_EQ(textOf(doc, false), "<a x=\"1\"><b>2</b><empty></empty><emptyText></emptyText>tail</a>");

    XmlDocument none;
    EXPECT_EQ(textOf(none, true), kDeclaration);
    EXPECT_EQ(textOf(none, false), "");

    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(doc.writeToFile(stream, true));
    std::rewind(stream);
    char buffer[256] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, stream);
    std::fclose(stream);
    EXPECT_EQ(std::string(buffer, n), textOf(doc, true));

    // A stream that cannot take the data reports it.
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(doc.writeToFile(full, true));
    EXPECT_FALSE(doc.getRoot()->writeTo(full));
    std::fclose(full);
}

// A text taken from a request or a device may hold characters XML cannot
// (controls, a lone surrogate, U+FFFF): the writer leaves them out, so what
// a save writes reads again, here and in xmllint.
TEST(XmlWriter, CharactersXmlCannotHoldAreLeftOut) {
    XmlDocument doc;
    XmlNode* root = doc.createRoot(L"main");
    root->setChildText(L"name", L"Bomba\x01 \x1F\u00F1\tA\r\n");
    std::wstring long_(300, L'x');
    long_ += L'\x02';
    long_ += static_cast<wchar_t>(0xD800);
    long_ += L"\uFFFF\U0001F600";
    root->setChildText(L"long", long_.c_str());
    root->setAttribute(L"k", L"a\x7F\x08"
                             L"b");
    XCString saved;
    doc.toFileText(saved);
    EXPECT_EQ(kDeclaration + "<main k=\"a\x7F" + "b\"><name>Bomba \xC3\xB1\tA\r\n</name><long>" +
                  std::string(300, 'x') + "\xF0\x9F\x98\x80</long></main>",
              str(saved));
    XmlDocument back;
    EXPECT_TRUE(back.parse(saved.data())) << str(back.parseFailure());
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, str(saved)).exitCode);
}

TEST(XmlEscaping, FiveCharactersBothWays) {
    const struct {
        void (*convert)(XCWString&, const XCWString&);
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {escapeXml, L"plain", L"plain"},
        {escapeXml, L"a\"b&c'd<e>f", L"a&quot;b&amp;c&apos;d&lt;e&gt;f"},
        {escapeXml, L"&amp;", L"&amp;amp;"},
        {escapeXml, L"\u00E9\t\n", L"\u00E9\t\n"},
        {escapeXml, L"", L""},
        {unescapeXml, L"a &amp;amp; b", L"a &amp; b"},
        {unescapeXml, L"&lt;&gt;&quot;&apos;&amp;", L"<>\"'&"},
        {unescapeXml, L"&#38; &#x26;", L"&#38; &#x26;"},
        {unescapeXml, L"tail &", L"tail &"},
        {unescapeXml, L"&AMP; &lt &amp", L"&AMP; &lt &amp"},
        {unescapeXml, L"&&lt;", L"&<"},
    };
    for (const auto& c : cases) {
        XCWString out(L"stale");
        c.convert(out, XCWString(c.in));
        EXPECT_EQ(w(out), c.out);
    }
    XCString bytes("x<\xC3\xA9&\"");
    XCString escaped;
    escapeXmlUtf8(escaped, bytes);
    EXPECT_EQ(str(escaped), "x&lt;\xC3\xA9&amp;&quot;");
    unescapeXmlUtf8(escaped, escaped); // in place
    EXPECT_EQ(str(escaped), "x<\xC3\xA9&\"");
}

// Every construct of a well-formed document is taken, with its values
// exactly: the tree written back (without declaration) shows each name,
// attribute and text as the model holds it, and xmllint, the independent
// reader, takes every text too.
TEST(XmlParser, EveryWellFormedConstructIsTaken) {
    const struct {
        const char* what;
        const char* text;
        const char* written;
    } cases[] = {
        {"byte-order mark and declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>",
         "<a></a>"},
        {"declaration without encoding", "<?xml version=\"1.0\"?><a x=\"1\"><b>2</b></a>",
         "<a x=\"1\"><b>2</b></a>"},
        {"comment before the root", "<!-- note --><a>1</a>", "<a>1</a>"},
        {"comment inside the root", "<main>\n  <!-- pump alarm added 2027-01-02 -->\n  <e>1</e>\n</main>",
         "<main><e>1</e>\n  \n  \n</main>"},
        {"comment inside a text", "<a>12<!-- c -->34</a>", "<a>1234</a>"},
        {"comment after the root", "<a/>\n<!-- c -->", "<a></a>"},
        {"instructions anywhere", "<?pi x?><a><?app data?><b/><?app?></a><?end?>", "<a><b></b></a>"},
        {"CDATA", "<a><![CDATA[x < y & z]]>!</a>", "<a>x &lt; y &amp; z!</a>"},
        {"character references", "<a k=\"&#x41;\">t&#233;cnico &#x41;&#83;</a>",
         "<a k=\"A\">t\xC3\xA9"
         "cnico AS</a>"},
        {"predefined entities", "<a x=\"&lt;&amp;&quot;&apos;\">&lt;&gt;&amp;&apos;&quot;</a>",
         "<a x=\"&lt;&amp;&quot;&apos;\">&lt;&gt;&amp;&apos;&quot;</a>"},
        {"document type with an internal entity",
         "<!DOCTYPE main [\n<!ENTITY site \"Planta Sur\">\n]>\n<main><name>&site;</name><n "
         "a=\"&site;\"/></main>",
         "<main><name>Planta Sur</name><n a=\"Planta Sur\"></n></main>"},
        {"document type naming an external subset that is not read",
         "<!DOCTYPE main SYSTEM \"main.dtd\"><main>1</main>", "<main>1</main>"},
        {"blanks in end tags", "<main><a>1</a ></main\n>", "<main><a>1</a></main>"},
        {"attributes on their own lines", "<main\n  version=\"2\"\n\tkind='x'\n>t</main>",
         "<main kind=\"x\" version=\"2\">t</main>"},
        {"ISO-8859-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><user n=\"se\xF1"
         "al\">t\xE9"
         "cnico</user>",
         "<user n=\"se\xC3\xB1"
         "al\">t\xC3\xA9"
         "cnico</user>"},
        {"US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>plain &#233;</a>",
         "<a>plain \xC3\xA9</a>"},
        {"names and values beyond ASCII",
         "<gr\xC3\xB6\xC3\x9F"
         "e k=\"\xE2\x82\xAC\">\xF0\x9F\x98\x80</gr\xC3\xB6\xC3\x9F"
         "e>",
         "<gr\xC3\xB6\xC3\x9F"
         "e k=\"\xE2\x82\xAC\">\xF0\x9F\x98\x80</gr\xC3\xB6\xC3\x9F"
         "e>"},
        {"text beside children", "<a><b>1</b>mid<c/>end</a>", "<a><b>1</b><c></c>midend</a>"},
        {"white space between elements", "<a>\n  <b/>\n  <c />\n</a>", "<a><b></b><c></c>\n  \n  \n</a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        doc.createRoot(L"old");
        doc.setModified(true);
        ASSERT_TRUE(doc.parse(c.text)) << str(doc.parseFailure());
        EXPECT_FALSE(doc.isModified());
        EXPECT_EQ("", str(doc.parseFailure()));
        EXPECT_EQ(c.written, textOf(doc, false));
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, c.text).exitCode)
            << "xmllint's verdict";
    }
    // The decoded texts are the characters, not their references.
    XmlDocument doc;
    ASSERT_TRUE(doc.parse("<a><u>t&#233;cnico</u><p>&#100;emo</p><port>&#52;5815</port></a>"));
    EXPECT_EQ(L"t\u00E9cnico", w(doc.findNode(L"u")->getText()));
    EXPECT_EQ(L"demo", w(doc.findNode(L"p")->getText()));
    EXPECT_EQ(45815, doc.getRoot()->getChildInt(L"port", 0));
    EXPECT_FALSE(doc.parse(nullptr));
}

// What is not well-formed is refused, with the line and column (from 1)
// where it breaks, and the document is left without root; xmllint refuses
// each text as well, but for the two entities declared outside the text,
// which XML lets a reader that reads no other file leave undefined (the
// reader refuses them, for their text would be lost).
TEST(XmlParser, WhatIsNotWellFormedIsRefusedWithItsPlace) {
    const struct {
        const char* what;
        std::string text;
        const char* failure; // what parseFailure begins with
        bool xmlTakes = false;
    } cases[] = {
        {"text before the root", "<?xml version=\"1.0\"?>\njunk <main/>", "line 2, column 1: "},
        {"text after the root", "<main/>\n  text", "line 2, column 3: junk after document element"},
        {"a second root", "<main/><main/>", "line 1, column 8: junk after document element"},
        {"invalid UTF-8", "<a>\n<u>\xFF\xFE</u></a>", "line 2, column 4: not well-formed (invalid token)"},
        {"a Latin-1 byte without its declaration",
         "<u>t\xE9"
         "cnico</u>",
         "line 1, column 5: not well-formed (invalid token)"},
        {"an undefined entity", "<a>\n  &site;</a>", "line 2, column 3: undefined entity"},
        {"an entity of an external subset, which is never read", "<!DOCTYPE a SYSTEM \"a.dtd\"><a>&site;</a>",
         "line 1, column 31: undefined entity", true},
        {"an external entity, which is never read",
         "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a>&e;</a>",
         "line 1, column 60: external entity, which is never read", true},
        {"a mismatched end tag", "<a>\n<b></a>", "line 2, column 6: mismatched tag"},
        {"an element left open", "<a><b></b>", "line 1, column 11: no element found"},
        {"nothing", "", "line 1, column 1: no element found"},
        {"a declaration only", "<?xml version=\"1.0\"?>", "line 1, column 22: no element found"},
        {"a reference to character zero", "<a>&#0;</a>",
         "line 1, column 4: reference to invalid character number"},
        {"a control character", "<a>\x01</a>", "line 1, column 4: not well-formed (invalid token)"},
        {"a duplicate attribute", "<a x='1' x='2'/>", "line 1, column 10: duplicate attribute"},
        {"an unquoted attribute", "<a x=1/>", "line 1, column 6: not well-formed (invalid token)"},
        {"an ampersand alone", "<a>A & B</a>", "line 1, column 7: not well-formed (invalid token)"},
        {"a comment holding --", "<a/><!-- a -- b -->", "line 1, column 14: not well-formed (invalid token)"},
        {"a declaration after white space", " <?xml version=\"1.0\"?><a/>",
         "line 1, column 2: XML or text declaration not at start of entity"},
        {"a name that expat takes in ISO-8859-1 but not in UTF-8, as a save writes it",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<main><n\xBA>1</n\xBA></main>",
         "line 2, column 7: a name a UTF-8 file cannot hold"},
        {"an unknown encoding", "<?xml version=\"1.0\" encoding=\"KOI8-Q\"?><a/>",
         "line 1, column 31: unknown encoding"},
        {"entities that grow without bound",
         "<!DOCTYPE a [<!ENTITY a "
         "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
         "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]><a>&f;&f;&f;&f;</a>",
         "line 1, column "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        doc.createRoot(L"old");
        EXPECT_FALSE(doc.parse(c.text.c_str()));
        EXPECT_FALSE(doc.hasRoot());
        EXPECT_EQ(0u, str(doc.parseFailure()).rfind(c.failure, 0)) << str(doc.parseFailure());
        const ProgramResult lint =
            runProgram({"/bin/sh", "-c", "exec /usr/bin/xmllint --noout - 2>/dev/null"}, c.text);
        ASSERT_TRUE(lint.started) << "xmllint (libxml2-utils) cannot run";
        EXPECT_EQ(c.xmlTakes, lint.exitCode == 0) << "xmllint's verdict";
        // A good parse after it tells no failure.
        ASSERT_TRUE(doc.parse("<a/>"));
        EXPECT_EQ("", str(doc.parseFailure()));
    }
}

// What the model holds no place for stands where it stood in the text a
// save writes: the comments, instructions and document type before the
// root, those inside it among the elements, those after it; white space
// alone before or after the root is not kept, and neither the node's own
// writer nor a comparison sees any of it.
TEST(XmlParser, MarkupIsKeptWhereItStoodForTheSave) {
    const struct {
        const char* text;
        const char* saved; // after the declaration
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<a>1</a>\n", "<a>1</a>"},
        {"<?xml version=\"1.0\"?>\n<!-- site A -->\n<a>1</a>", "\n<!-- site A -->\n<a>1</a>"},
        {"<!DOCTYPE a [<!ENTITY s \"x\">]><a>&s;</a>", "<!DOCTYPE a [<!ENTITY s \"x\">]><a>x</a>"},
        {"<main>\n  <!-- pump alarm added 2027-01-02 -->\n  <e>1</e>\n</main>",
         "<main><!-- pump alarm added 2027-01-02 --><e>1</e>\n  \n  \n</main>"},
        {"<a><b>1<!-- was 2 --></b><?pi x?><c/><!-- last --></a>",
         "<a><b>1<!-- was 2 --></b><?pi x?><c></c><!-- last --></a>"},
        {"<a/>\n<!-- c -->\n<?pi?>\n", "<a></a>\n<!-- c -->\n<?pi?>\n"},
        {"<a/>\n\n", "<a></a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc;
        ASSERT_TRUE(doc.parse(c.text)) << str(doc.parseFailure());
        XCString saved;
        doc.toFileText(saved);
        EXPECT_SAME_TEXT(kDeclaration + c.saved, str(saved));
        EXPECT_EQ(std::string::npos, textOf(doc, true).find("<!")) << "toString writes no markup";
        XmlDocument bare;
        bare.parse(textOf(doc, false).c_str());
        EXPECT_TRUE(bare.getRoot()->equals(*doc.getRoot()));
        EXPECT_EQ(bare.getRoot()->childCount(), doc.getRoot()->childCount());
        // What a save writes reads back to the same tree and is saved the
        // same again.
        XmlDocument again;
        ASSERT_TRUE(again.parse(saved.data())) << str(again.parseFailure());
        XCString savedAgain;
        again.toFileText(savedAgain);
        EXPECT_SAME_TEXT(str(saved), str(savedAgain));
    }
    // A copy keeps the markup of the subtree it copies; the place of the
    // node copied over keeps its own.
    XmlDocument from;
    ASSERT_TRUE(from.parse("<r><!-- x --><n><!-- in --><k/></n></r>"));
    XmlDocument to;
    ASSERT_TRUE(to.parse("<r><!-- mine --><n/></r>"));
    to.findNode(L"n")->copyFrom(*from.findNode(L"n"));
    XCString copied;
    to.getRoot()->writeWithMarkupTo(copied);
    EXPECT_EQ("<r><!-- mine --><n><!-- in --><k></k></n></r>", str(copied));
    XmlDocument whole(*from.getRoot());
    XCString wholeText;
    whole.toFileText(wholeText);
    EXPECT_EQ(kDeclaration + "<r><!-- x --><n><!-- in --><k></k></n></r>", str(wholeText));
}

TEST(XmlParser, TagDetails) {
    XmlDocument doc;
    // A tab separates the name from an attribute.
    ASSERT_TRUE(doc.parse("<r><a\tx=\"1\"/></r>"));
    EXPECT_EQ(w((*doc.getRoot()->childrenBegin())->getName()), L"a");
    EXPECT_TRUE((*doc.getRoot()->childrenBegin())->hasAttribute(L"x"));

    // A ">" inside an attribute value is part of it.
    ASSERT_TRUE(doc.parse("<r><a x=\"1>2\"></a></r>"));
    EXPECT_EQ(textOf(doc, false), "<r><a x=\"1&gt;2\"></a></r>");

    // Attribute values are decoded; a new line in one is a blank, as XML
    // reads attributes.
    ASSERT_TRUE(doc.parse("<r k=\"&lt;&gt;&apos;&quot;\" n=\"a\nb\"/>"));
    XCWString value;
    doc.getRoot()->getAttribute(value, L"k", L"");
    EXPECT_EQ(w(value), L"<>'\"");
    doc.getRoot()->getAttribute(value, L"n", L"");
    EXPECT_EQ(w(value), L"a b");

    // Interned names are shared with the parsed tree.
    ASSERT_TRUE(doc.parse("<r><x/><x/></r>"));
    EXPECT_EQ(&(*doc.getRoot()->childrenBegin())->getName(), &doc.findNode(L"x")->getName());
    EXPECT_EQ(doc.internName(L"x", 1), &doc.findNode(L"x")->getName());
}

TEST(XmlParser, NestingDepthIsBounded) {
    auto nested = [](int depth, bool selfClosingLeaf) {
        std::string text;
        for (int i = 0; i < depth - (selfClosingLeaf ? 1 : 0); ++i)
            text += "<a>";
        if (selfClosingLeaf)
            text += "<a/>";
        for (int i = 0; i < depth - (selfClosingLeaf ? 1 : 0); ++i)
            text += "</a>";
        return text;
    };
    const int limit = XmlDocument::MaxDepth;
    const struct {
        int depth;
        bool selfClosing;
        bool ok;
    } cases[] = {
        {limit, false, true},     {limit, true, true},    {limit + 1, false, false},
        {limit + 1, true, false}, {100000, false, false},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        EXPECT_EQ(doc.parse(nested(c.depth, c.selfClosing).c_str()), c.ok) << c.depth;
        EXPECT_EQ(doc.hasRoot(), c.ok);
    }
    // Unclosed deep input, as an attacker would send it.
    std::string open;
    for (int i = 0; i < 100000; ++i)
        open += "<a>";
    XmlDocument doc;
    EXPECT_FALSE(doc.parse(open.c_str()));
}

TEST(XmlParser, WrittenTextReadsBackEqual) {
    XmlDocument doc;
    XmlNode* r = doc.createRoot(L"r\u00E9sum\u00E9");
    r->setAttribute(L"q", L"say \"hi\" > <bye> & 'so'");
    r->setAttribute(L"empty", L"");
    XmlNode* t = r->addChild(L"t");
    t->setText(L"1 < 2 && \"x\" > 'y' \u20AC");
    t->setAttribute(L"k", L"&amp;");
    r->addChild(L"e");
    r->addChild(L"z")->setText(L"  spaced  ");

    XCString text;
    doc.toString(text, true);
    XmlDocument back;
    ASSERT_TRUE(back.parse(text.data()));
    EXPECT_TRUE(back.getRoot()->equals(*r)) << str(text);
    XCWString value;
    back.getRoot()->getAttribute(value, L"q", L"");
    EXPECT_EQ(w(value), L"say \"hi\" > <bye> & 'so'");
    EXPECT_EQ(w(back.findNode(L"t")->getText()), L"1 < 2 && \"x\" > 'y' \u20AC");
}

// A reader that keeps the first two "d" of a list (the third level) and
// counts the rest: what it drops leaves no trace, what it keeps is parsed
// as without it, in its order, and a text that breaks off after dropped
// and still open elements fails as any other (the sanitized build sees
// what such a failure would leak).
TEST(XmlParser, ElementsNotKeptAreDroppedAsTheyEnd) {
    const struct {
        const char* text;
        const char* kept; // the root as written again; empty when the parse fails
        size_t counted;
    } cases[] = {
        {"<r><l><d><i>1</i></d><d><i>2</i></d><d><i>3</i></d><d/></l><t>x</t></r>",
         "<r><l><d><i>1</i></d><d><i>2</i></d></l><t>x</t></r>", 4},
        {"<r><l><d/><x/><d a='1'/><d><d>deep</d></d></l><d>top</d></r>",
         "<r><l><d></d><x></x><d a=\"1\"></d></l><d>top</d></r>", 3},
        {"<r><l><x><d>4th level</d></x></l></r>", "<r><l><x><d>4th level</d></x></l></r>", 0},
        {"<r><l><d/><d/><d><i>3", "", 2},
        {"<r><l><d/><d/><d/></l>", "", 3},
    };
    for (const auto& c : cases) {
        size_t counted = 0;
        const XmlDocument::KeepElement keep = [&counted](const XmlNode&, const XmlNode& element,
                                                         size_t depth) {
            if (depth != 3 || !element.getName().equals(L"d"))
                return true;
            return ++counted <= 2;
        };
        XmlDocument doc;
        const bool parsed = doc.parse(c.text, &keep);
        EXPECT_EQ(parsed, *c.kept != '\0') << c.text;
        if (parsed) {
            EXPECT_EQ(textOf(doc, false), c.kept) << c.text;
        }
        EXPECT_EQ(counted, c.counted) << c.text;
    }
}

// A part of a long text: its bytes in the document and the units the model
// holds for it (a code point above 0xFFFF as its surrogate pair).
struct TextPart {
    const char* source;
    std::vector<uint32_t> units;
    bool inTextOnly; // CDATA and a line break, which a value reads otherwise
};

const TextPart kTextParts[] = {
    {"ab", {'a', 'b'}, false},
    {"\xC3\xA9", {0xE9}, false},
    {"\xE2\x82\xAC", {0x20AC}, false},
    {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}, false},
    {"&amp;&lt;&gt;&quot;&apos;", {'&', '<', '>', '"', '\''}, false},
    {"&#233;&#x20AC;&#x1F600;", {0xE9, 0x20AC, 0xD83D, 0xDE00}, false},
    {"<![CDATA[<&\xC3\xA9]]>", {'<', '&', 0xE9}, true},
    {"\r\n", {'\n'}, true},
};

// A long text of the parts in turn (a part count prime to the piece sizes,
// so that every part is cut somewhere), for a text or a value, and the
// units it reads as.
void longText(size_t bytes, bool inText, std::string& source, std::wstring& units) {
    for (size_t i = 0; source.size() < bytes; ++i) {
        const TextPart& part = kTextParts[i % (sizeof kTextParts / sizeof kTextParts[0])];
        if (part.inTextOnly && !inText)
            continue;
        source += part.source;
        for (uint32_t u : part.units)
            units += static_cast<wchar_t>(u);
    }
}

} // namespace

// Texts and values far longer than the pieces expat is fed, and than its
// buffer, read as the same characters however the document comes: whole,
// or in pieces of a few bytes or just past 64 KiB, which cut every kind of
// part (a sequence of two, three or four bytes, a predefined entity, a
// character reference, a CDATA section and its marks, a line break) and the
// elements between them; a shorter one so in pieces of one byte. The model
// holds each text in one buffer of its length, as before.
TEST(XmlParser, LongTextsCutAnywhereReadAsTheirCharacters) {
    for (const size_t size : {size_t(4 * 1024), size_t(200 * 1024)}) {
        std::string text, value, before, after;
        std::wstring textUnits, valueUnits, beforeUnits, afterUnits;
        longText(size, true, text, textUnits);
        longText(size * 2 / 3, false, value, valueUnits);
        // The same text around a child, cut where a part ends.
        longText(size / 4, true, before, beforeUnits);
        longText(size * 3 / 4, true, after, afterUnits);
        std::string many;
        for (size_t i = 0; i < size / 100; ++i)
            many += "<i>" + std::to_string(i) + "\xC3\xA9</i>";
        const std::string document = "<r><t>" + text + "</t><a v=\"" + value + "\"/><m>" + many + "</m><t2>" +
                                     before + "<b/>" + after + "</t2></r>";
        const auto check = [&](XmlDocument& doc, const std::string& how) {
            SCOPED_TRACE(how + ", " + std::to_string(document.size()) + " bytes");
            ASSERT_TRUE(doc.hasRoot()) << str(doc.parseFailure());
            const XCWString& t = doc.findNode(L"t")->getText();
            EXPECT_TRUE(w(t) == textUnits) << t.length() << " units against " << textUnits.size();
            EXPECT_EQ(t.spareCount(), 0u);
            EXPECT_EQ(t.growthPolicy(), XCWString::GrowthNone);
            EXPECT_TRUE(w(doc.findNode(L"t2")->getText()) == beforeUnits + afterUnits);
            XCWString v;
            doc.findNode(L"a")->getAttribute(v, L"v", L"");
            EXPECT_TRUE(w(v) == valueUnits) << v.length() << " units against " << valueUnits.size();
            const XmlNode* m = doc.findNode(L"m");
            ASSERT_EQ(static_cast<size_t>(m->childCount()), size / 100);
            int i = 0;
            for (auto it = m->childrenBegin(); it != m->childrenEnd(); ++it, ++i) {
                if (w((*it)->getText()) != std::to_wstring(i) + L"\u00E9") {
                    ADD_FAILURE() << "item " << i << ": " << str((*it)->getTextUtf8());
                    break;
                }
            }
        };
        XmlDocument whole;
        ASSERT_TRUE(whole.parse(document.c_str())) << str(whole.parseFailure());
        check(whole, "whole");
        XmlDocument bounded;
        ASSERT_TRUE(bounded.parse(document.c_str(), XmlDocument::requestBodyBounds(64u << 20)));
        check(bounded, "as a request body");
        for (const size_t piece : {size_t(1), size_t(7), size_t(65539)}) {
            if (piece == 1 && size > 4 * 1024)
                continue;
            XmlDocument pieced;
            {
                XmlDocument::PieceParse parse(pieced, nullptr);
                for (size_t at = 0; at < document.size(); at += piece)
                    ASSERT_TRUE(parse.feed(document.data() + at, std::min(piece, document.size() - at)));
                ASSERT_TRUE(parse.end());
            }
            check(pieced, "in pieces of " + std::to_string(piece) + " bytes");
        }
        // xmllint, the independent reader, reads the text as the same
        // characters (and ends its answer with a line break).
        const ProgramResult linted =
            runProgram({"/usr/bin/xmllint", "--xpath", "string(/r/t)", "-"}, "<r><t>" + text + "</t></r>");
        ASSERT_EQ(linted.exitCode, 0) << linted.output.substr(0, 200);
        XCString written;
        wideToUtf8(written, whole.findNode(L"t")->getText());
        EXPECT_TRUE(linted.output == str(written) + "\n")
            << linted.output.size() << " bytes against " << written.length();
    }
}

// A request body is read within what a body of its length may hold: no
// document type (so no entity to multiply it), no more tree than its bound.
TEST(XmlParser, ARequestBodyIsReadWithinItsBound) {
    std::string elements = "<a>";
    for (int i = 0; i < 1000; ++i)
        elements += "<b/>";
    elements += "</a>";
    const struct {
        const char* what;
        std::string text;
        size_t held;
        const char* failure; // empty when the body is taken
    } cases[] = {
        {"a document type with an entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", 1u << 20,
         "line 2, column 13: a document type, which this text may not declare"},
        {"a document type alone", "<!DOCTYPE a><a/>", 1u << 20,
         "line 1, column 12: a document type, which this text may not declare"},
        {"a thousand elements within the bound", elements, 1001 * (XmlDocument::kHeldPerNode + 4), ""},
        {"a thousand elements past the bound", elements, 1000 * (XmlDocument::kHeldPerNode + 4),
         "line 1, column 4000: a document that holds more than 132000 bytes once read"},
        {"a text past the bound", "<a>" + std::string(3000, 'x') + "</a>", 10000,
         "line 1, column 4: a document that holds more than 10000 bytes once read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        EXPECT_EQ(doc.parse(c.text.c_str(), XmlDocument::requestBodyBounds(c.held)), *c.failure == '\0');
        EXPECT_EQ(str(doc.parseFailure()), c.failure);
    }
}
