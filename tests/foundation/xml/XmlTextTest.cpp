#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"

#include "support/RunProgram.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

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

TEST(XmlParser, AcceptedAndRefusedTexts) {
    const struct {
        const char* text;
        bool ok;
        const char* written; // the tree written back without declaration
    } cases[] = {
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", true, "<a></a>"},
        {"<?xml version=\"1.0\"?><a x=\"1\"><b>2</b></a>", true, "<a x=\"1\"><b>2</b></a>"},
        {"  junk before <a></a> junk after", true, "<a></a>"},
        {"<a>\n  <b/>\n  <c />\n</a>", true, "<a><b></b><c></c>\n  \n  \n</a>"},
        {"<a x='1' y='2'/>", true, "<a x=\"1\" y=\"2\"></a>"},
        {"<a x='1' y=\"2\"/>", true, "<a></a>"},     // the apostrophe value meets a later double quote
        {"<a x = \"1\" y=\"2\"/>", true, "<a></a>"}, // no quote right after "="
        {"<a  x=\"1\"   y=\"2\"  />", true, "<a x=\"1\" y=\"2\"></a>"},
        {"<a x=\"1\" x=\"2\"/>", true, "<a x=\"2\"></a>"},
        {"<a x=\"a&amp;b&lt;&quot;\"/>", true, "<a x=\"a&amp;b&lt;&quot;\"></a>"},
        {"<a>x &amp;amp; &#38; &lt;</a>", true, "<a>x &amp;amp; &amp;#38; &lt;</a>"},
        {"<a><b>1</b>mid<c/>end</a>", true, "<a><b>1</b><c></c>midend</a>"},
        {"<gr\xC3\xB6\xC3\x9F"
         "e k=\"\xE2\x82\xAC\">t</gr\xC3\xB6\xC3\x9F"
         "e>",
         true,
         "<gr\xC3\xB6\xC3\x9F"
         "e k=\"\xE2\x82\xAC\">t</gr\xC3\xB6\xC3\x9F"
         "e>"},
        {"<!-- note --><a/>", false, ""},
        {"<!DOCTYPE a><a/>", false, ""},
        {"<a><![CDATA[x]]></a>", false, ""},
        {"<?xml version=\"1.0\"? ><a/>", false, ""},
        {"<?xml version=\"1.0\"", false, ""},
        {"<a></b>", false, ""},
        {"<a></a >", false, ""},
        {"<a><b></b>", false, ""},
        {"<a>text", false, ""},
        {"<a", false, ""},
        {"no element", false, ""},
        {"", false, ""},
        {"<?xml version=\"1.0\"?>  ", false, ""},
        // names that could not be written back as the same element
        {"<///>/>", false, ""},
        {"<>x</>", false, ""},
        {"<a><b/c></b/c></a>", false, ""},
        {"<\xC3></\xC3>", false, ""},
        {"<a><\xFF/></a>", false, ""},
        {"<\xF4\xA1\xA1\xA1></\xF4\xA1\xA1\xA1>", false, ""},
        {"<\xC0\xAF"
         "a/>",
         false, ""}, // an overlong "/" in the name
        {"<\xC0\x80"
         "a/>",
         false, ""}, // an overlong zero in the name
        {"<\xC0\xA0"
         "a/>",
         false, ""}, // an overlong blank in the name
        {"<a x=\"1\xC0\x80\">b\xC0\x80"
         "c</a>",
         true, "<a x=\"1\">bc</a>"}, // zero units are not written
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        doc.createRoot(L"old");
        doc.setModified(true);
        EXPECT_EQ(doc.parse(c.text), c.ok) << c.text;
        EXPECT_EQ(doc.hasRoot(), c.ok) << c.text;
        EXPECT_FALSE(doc.isModified());
        EXPECT_EQ(textOf(doc, false), c.written) << c.text;
    }
    XmlDocument doc;
    EXPECT_FALSE(doc.parse(nullptr));
}

// The root's end is the document's: white space, comments and processing
// instructions may follow it, as XML has them (xmllint, the real reader,
// gives the same verdict on each text); text, a second element or markup
// that is no well-formed comment or instruction is told (a configuration
// file with it is refused). What may follow is kept as it stood, and a
// parse that follows starts without it.
TEST(XmlParser, WhatFollowsTheRootIsReadAsXmlReadsIt) {
    const struct {
        const char* text;
        bool wellFormed;
        const char* kept;
    } cases[] = {
        {"<a/>", true, ""},
        {"<a></a>\r\n\t \n", true, ""},
        {"<a/><!-- c -->", true, "<!-- c -->"},
        {"<a/>\n<!-- password changed 2027-01-01 -->\n<?pi x?>\n", true,
         "\n<!-- password changed 2027-01-01 -->\n<?pi x?>\n"},
        {"<a/><?pi?>", true, "<?pi?>"},
        {"<a/><!---->", true, "<!---->"},
        {"<a/><!-- - -->", true, "<!-- - -->"},
        {"<a/><?xml-stylesheet href='s'?>", true, "<?xml-stylesheet href='s'?>"},
        {"<a/><?pi-1.x data ? >?>", true, "<?pi-1.x data ? >?>"},
        {"<a></a>x", false, ""},
        {"<a/>\n</a>", false, ""},
        {"<a></a><b/>", false, ""},
        {"<a/><!-- c -->x", false, ""},
        {"<a/>&amp;", false, ""},
        {"<a/><!-- a -- b -->", false, ""},
        {"<a/><!-- x --->", false, ""},
        {"<a/><!--->", false, ""},
        {"<a/><!-- open", false, ""},
        {"<a/><!-- \x01 -->", false, ""},
        {"<a/><!DOCTYPE a>", false, ""},
        {"<a/><![CDATA[x]]>", false, ""},
        {"<a/><?xml version='1.0'?>", false, ""},
        {"<a/><?XmL x?>", false, ""},
        {"<a/><? pi?>", false, ""},
        {"<a/><?pi?x?>", false, ""},
        {"<a/><?pi", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", "-"}, c.text);
        ASSERT_TRUE(lint.started) << "xmllint (libxml2-utils) cannot run";
        EXPECT_EQ(c.wellFormed, lint.exitCode == 0) << "xmllint's verdict";
        XmlDocument doc;
        ASSERT_TRUE(doc.parse(c.text));
        EXPECT_EQ(!c.wellFormed, doc.textAfterRoot());
        EXPECT_EQ(std::string(c.kept), str(doc.afterRoot()));
        ASSERT_TRUE(doc.parse("<a/>"));
        EXPECT_FALSE(doc.textAfterRoot());
        EXPECT_EQ("", str(doc.afterRoot()));
    }
}

TEST(XmlParser, TagDetails) {
    XmlDocument doc;
    // A tab does not split the tag: name and attribute text stay together.
    ASSERT_TRUE(doc.parse("<r><a\tx=\"1\"/></r>"));
    EXPECT_EQ(w((*doc.getRoot()->childrenBegin())->getName()), L"a\tx=\"1\"");
    EXPECT_FALSE((*doc.getRoot()->childrenBegin())->hasAttributes());

    // A ">" inside an attribute value ends the tag; the unclosed value is
    // dropped and the rest becomes text.
    ASSERT_TRUE(doc.parse("<r><a x=\"1>2\"></a></r>"));
    EXPECT_EQ(textOf(doc, false), "<r><a>2&quot;&gt;</a></r>");

    // Attribute names and values are decoded.
    ASSERT_TRUE(doc.parse("<r k=\"&lt;&gt;&apos;&quot;\" &amp;n=\"1\"/>"));
    XCWString value;
    doc.getRoot()->getAttribute(value, L"k", L"");
    EXPECT_EQ(w(value), L"<>'\"");
    EXPECT_TRUE(doc.getRoot()->hasAttribute(L"&n"));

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

} // namespace
