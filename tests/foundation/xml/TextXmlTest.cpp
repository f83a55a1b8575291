/*
 * Checks the builders of text fragments: makeTextXml wraps a list of parts by their kind, and
 * makeTextParamsXml pairs one text with one integer. Simple results are compared as exact strings.
 * Where escaping matters, the fragment goes through Python's XML parser, which shows what a reader
 * would see and not just how the fragment is spelled.
 */
#include "foundation/xml/TextXml.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The children of <text>fragment</text> as python's XML parser reads them:
// one line "name=text" per child element.
std::string parsedChildren(const XCString& fragment) {
    // The fragment is passed as an argument of its own and not pasted into the script, so quotes
    // in it cannot disturb the Python code. A fragment that is not well formed makes the parser
    // raise, which gives a non-zero exit code.
    const ProgramResult r =
        runProgram({"/usr/bin/python3", "-c",
                    "import sys, xml.etree.ElementTree as E\n"
                    "root = E.fromstring('<text>' + sys.argv[1] + '</text>')\n"
                    "def show(e):\n"
                    "    return e.tag + '=' + (e.text or '') + ''.join(show(c) for c in e)\n"
                    "print('|'.join(show(c) for c in root))\n",
                    fragment.data()});
    EXPECT_EQ(r.exitCode, 0) << fragment.data();
    std::string out = r.output;
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

TEST(TextXml, PartsAreWrappedByKind) {
    XCString out("previous");
    // The null pointer ends the list; an empty part adds nothing and does not end it. The old
    // content of out is replaced.
    makeTextXml(out, "IDS_00012", "", "Hello", nullptr);
    EXPECT_STREQ(out.data(), "<textId>IDS_00012</textId><textStr>Hello</textStr>");
    EXPECT_EQ(out.growthPolicy(), XCString::GrowthSmall);

    // The prefix counts in either case, so "ids_7" becomes a textId, but a bare "IDS" without the
    // underscore is literal text. Parts that are already textStr or textValue elements pass
    // through unchanged.
    makeTextXml(out, "ids_7", "<TEXTStr>kept</TEXTStr>", "<textValue><value>1</value></textValue>", "IDS",
                nullptr);
    EXPECT_STREQ(out.data(),
                 "<textId>ids_7</textId><TEXTStr>kept</TEXTStr><textValue><value>1</value></textValue>"
                 "<textStr>IDS</textStr>");

    makeTextXml(out, "", "", nullptr);
    EXPECT_STREQ(out.data(), "");
}

TEST(TextXml, LiteralTextCannotAddElements) {
    // Markup inside a part must come out as characters of one element. The second case tries to
    // close textStr and open a textId, and still parses as a single child.
    struct Case {
        const char* part;
        const char* parsed;
    } cases[] = {
        {"a<b>c", "textStr=a<b>c"},
        {"</textStr><textId>IDS_00001</textId><textStr>",
         "textStr=</textStr><textId>IDS_00001</textId><textStr>"},
        {"Tom & \"Jerry\" 'x'", "textStr=Tom & \"Jerry\" 'x'"},
        {"IDS_1<x/>", "textId=IDS_1<x/>"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "textStr=caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        XCString out;
        makeTextXml(out, c.part, nullptr);
        EXPECT_EQ(parsedChildren(out), c.parsed) << out.data();
    }
}

TEST(TextXml, ParamsFragment) {
    // The text is not formatted here: "%d items" keeps its "%d", and the number travels beside it
    // in paramInteger.
    struct Case {
        const char* format;
        int32_t parameter;
        const char* xml;
    } cases[] = {
        {"IDS_00436", 5, "<textParams><textId>IDS_00436</textId><paramInteger>5</paramInteger></textParams>"},
        {"Ids_1", -7, "<textParams><textId>Ids_1</textId><paramInteger>-7</paramInteger></textParams>"},
        {"%d items", 2147483647,
         "<textParams><textStr>%d items</textStr><paramInteger>2147483647</paramInteger></textParams>"},
        {"a<b", 0, "<textParams><textStr>a&lt;b</textStr><paramInteger>0</paramInteger></textParams>"},
    };
    for (const auto& c : cases) {
        // The string comes in with a growth policy of its own, and the call has to leave that
        // policy in place while replacing the content.
        XCString out(XCString::GrowthLarge);
        makeTextParamsXml(out, c.format, c.parameter);
        EXPECT_STREQ(out.data(), c.xml);
        EXPECT_EQ(out.growthPolicy(), XCString::GrowthLarge);
    }
    XCString out;
    makeTextParamsXml(out, "x > y", 3);
    // The parser helper joins nested children without a separator, hence "x > y" running straight
    // into "paramInteger=3".
    EXPECT_EQ(parsedChildren(out), "textParams=textStr=x > yparamInteger=3");
}

} // namespace
