/*
 * Checks four small routines around XML documents: building the parameter list for users,
 * splitting an export header into elements, judging a password against a policy, and turning an
 * expression tree into text. Each test walks a table of inputs and expected results, with a fresh
 * XmlDocument per input so that nothing carries over from one row to the next. The built parameter
 * list is saved to a scratch folder and read back through xmllint, so an independent parser judges
 * it. The other three stay in memory: their documents come from literal text, from policyXml, or
 * from the routine itself.
 */
#include "foundation/xml/ExpressionText.h"
#include "foundation/xml/PasswordPolicy.h"
#include "foundation/xml/SmallDocuments.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns what xmllint prints for the expression, less the one line feed it ends with. A failed
// run is recorded but does not stop the test: the caller still gets the output and its own
// comparison runs as well. The expression travels as one argument with no shell between, so its
// quotes need no escaping.
std::string xpath(const std::string& file, const std::string& expression) {
    const ProgramResult r = runProgram({"/usr/bin/xmllint", "--xpath", expression, file});
    EXPECT_TRUE(r.started && r.exitCode == 0) << expression;
    std::string out = r.output;
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

TEST(SmallDocuments, UsersParametersAsXmllintReadsThem) {
    XmlDocument doc;
    EXPECT_EQ(buildUsersParametersXml(doc), 1);
    ScratchFolder scratch;
    const std::string file = scratch.at("users.xml");
    ASSERT_TRUE(doc.saveAs(wide(file).c_str()));

    // type, textId, maxElements, visible
    const char* rows[] = {
        "NAME 901 1 T",       "DESCRIPTION 284 1 T", "MAIL 36227 2 T",     "PHONE 36228 2 T",
        "PHONEGSM 36229 2 T", "NIF 36230 1 T",       "ADDRESS 36231 1 T",  "ORGANIZATION 36232 1 T",
        "POSITION 36233 1 T", "TAGID 35194 10 F",    "TAGNAME 36234 10 F",
    };
    EXPECT_EQ(xpath(file, "count(/users/*)"), "1");
    EXPECT_EQ(xpath(file, "count(/users/parameters/*)"), "11");
    // Eleven parameters with four children each make 44. Together with the row comparisons below,
    // which read four named children, this leaves no room for an extra or a repeated child.
    EXPECT_EQ(xpath(file, "count(/users/parameters/param/*)"), "44");
    // XPath counts positions from 1, so the first row is compared with param[1]. The order of the
    // rows is therefore part of what is checked.
    int n = 1;
    for (const char* row : rows) {
        const std::string p = "/users/parameters/param[" + std::to_string(n++) + "]/";
        // Joins the four values with single blanks, so the first parameter reads "NAME 901 1 T". A
        // missing child would give an empty string in its place and the row would differ.
        EXPECT_EQ(xpath(file, "concat(" + p + "type,' '," + p + "textId,' '," + p + "maxElements,' '," + p +
                                  "visible)"),
                  row);
    }
}

TEST(SmallDocuments, ParseExportHeader) {
    struct Child {
        const wchar_t* name;
        const wchar_t* text;
    };
    // A line counts once its line feed is seen, and the first four get fixed names, a later one
    // "extra". So in the fourth case "last line without feed" adds no child, while the carriage
    // returns before the feeds stay in the text. Text without any feed still succeeds with no
    // children; empty text alone gives false.
    struct Case {
        const char* text;
        bool result;
        std::vector<Child> children;
    } cases[] = {
        {"", false, {}},
        {"Meter\nAcme\n4.29.0\n01022024101500\n",
         true,
         {{L"device", L"Meter"},
          {L"company", L"Acme"},
          {L"version", L"4.29.0"},
          {L"datetime", L"01022024101500"}}},
        {"d\nc\nv\nt\nextra\n",
         true,
         {{L"device", L"d"},
          {L"company", L"c"},
          {L"version", L"v"},
          {L"datetime", L"t"},
          {L"extra", L"extra"}}},
        {"Z\xC3\xA4hler\r\nAcme\r\nlast line without feed",
         true,
         {{L"device", L"Z\u00e4hler\r"}, {L"company", L"Acme\r"}}},
        {"no line feed at all", true, {}},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        EXPECT_EQ(parseExportHeader(doc, XCString(c.text)), c.result) << c.text;
        // The root is expected for the empty text too, where the result is false. It is asserted
        // because the next lines go through its pointer.
        ASSERT_TRUE(doc.hasRoot());
        EXPECT_STREQ(doc.getRoot()->getName().data(), L"deviceId");
        // The count has to match before the walk: the loop below advances the iterator once per
        // expected child and never compares it with the end.
        ASSERT_EQ(doc.getRoot()->childCount(), static_cast<int>(c.children.size())) << c.text;
        auto child = doc.getRoot()->childrenBegin();
        for (const Child& expected : c.children) {
            EXPECT_STREQ((*child)->getName().data(), expected.name) << c.text;
            EXPECT_STREQ((*child)->getText().data(), expected.text) << c.text;
            ++child;
        }
    }
}

// A policy document: each rule given as "" (absent), or "enabled:value".
std::string policyXml(const char* maximum, const char* minimum, const char* special) {
    std::string xml = "<policy>";
    const std::pair<const char*, const char*> rules[] = {
        {"maximunCharacters", maximum}, {"minimunCharacters", minimum}, {"especialCharacters", special}};
    for (const auto& rule : rules) {
        // A rule given as "" is left out of the document altogether, which is a different input
        // from a rule that is present but switched off, such as "F:8".
        const std::string spec = rule.second;
        if (spec.empty())
            continue;
        // "T:8" splits into enabled "T" and value "8". A spec needs its colon: without one, find
        // gives npos, npos + 1 wraps to 0, and both elements would hold the whole spec. The pieces
        // are written unescaped, so they must not contain markup characters.
        const size_t colon = spec.find(':');
        xml += std::string("<") + rule.first + "><enabled>" + spec.substr(0, colon) + "</enabled><value>" +
               spec.substr(colon + 1) + "</value></" + rule.first + ">";
    }
    return xml + "</policy>";
}

TEST(SmallDocuments, CheckPasswordPolicy) {
    // Both length limits include their own value: a minimum of 8 takes "abcdefgh" and a maximum of
    // 6 takes "abcdef". The special rule asks for at least that many characters, since fifteen
    // symbols and letters pass with 2. The set of permitted characters holds even with no rule
    // present, which is why "abc 123" fails against an empty policy.
    struct Case {
        const char* maximum;
        const char* minimum;
        const char* special;
        const wchar_t* password;
        bool accepted;
    } cases[] = {
        {"", "T:8", "", L"abcdefg", false},
        {"", "T:8", "", L"abcdefgh", true},
        {"", "F:8", "", L"abc", true},
        {"", "t:8", "", L"abc", true}, // only exactly "T" turns a rule on
        {"T:6", "", "", L"abcdef", true},
        {"T:6", "", "", L"abcdefg", false},
        {"", "", "T:1", L"abc123", false},
        {"", "", "T:1", L"abc-123", true},
        {"", "", "T:2", L"a!#$%&()*-./@_~", true},
        {"", "", "", L"abc 123", false},   // blanks are never allowed
        {"", "", "", L"abc+123", false},   // "+" is not one of the special characters
        {"", "", "", L"caf\u00e9", false}, // letters beyond ASCII neither
        {"", "", "", L"", true},
        {"T:3", "T:2", "T:1", L"a.b", true},
        {"T:3", "T:2", "T:1", L"ab", false},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.parse(policyXml(c.maximum, c.minimum, c.special).c_str()));
        EXPECT_EQ(checkPasswordPolicy(doc.getRoot(), c.password), c.accepted)
            << c.password << " max " << c.maximum << " min " << c.minimum << " special " << c.special;
    }
    // With no policy element at all nothing is checked: this text has blanks and a letter beyond
    // ASCII, both refused above under an empty policy.
    EXPECT_TRUE(checkPasswordPolicy(nullptr, L"anything at all \u00e9"));
}

TEST(SmallDocuments, BuildExpressionText) {
    // AND and OR put each operand in parentheses, comparisons put none, so a nested comparison
    // runs on as "a==b==c". The operator stands between operands, so a single one appears without
    // it. An unknown type gives empty text, yet as an operand of OR it keeps its place and its
    // parentheses: "()||(2)".
    struct Case {
        const char* xml;
        const wchar_t* text;
    } cases[] = {
        {"<e><type>AND</type><Expressions>"
         "<e><type>GT</type><Expressions><e><type>VARIABLE</type><variable>dev1.V</variable></e>"
         "<e><type>VALUE</type><value>10</value></e></Expressions></e>"
         "<e><Type>LT</Type><expressions><e><Type>VARIABLE</Type><Variable>dev1.W</Variable></e>"
         "<e><Type>VALUE</Type><Value>5</Value></e></expressions></e>"
         "</Expressions></e>",
         L"([dev1.V]>10)&&([dev1.W]<5)"},
        {"<e><type>OR</type><Expressions><e><type>VALUE</type><value>1</value></e>"
         "<e><type>VALUE</type><value>2</value></e><e><type>VALUE</type><value>3</value></e></Expressions></"
         "e>",
         L"(1)||(2)||(3)"},
        {"<e><type>NE</type><Expressions><e><type>VALUE</type><value>1</value></e></Expressions></e>", L"1"},
        {"<e><type>LTE</type><Expressions><e><type>VALUE</type><value>a</value></e>"
         "<e><type>VALUE</type><value>b</value></e></Expressions></e>",
         L"a<=b"},
        {"<e><type>GTE</type><Expressions><e><type>VALUE</type><value>a</value></e>"
         "<e><type>VALUE</type><value>b</value></e></Expressions></e>",
         L"a>=b"},
        {"<e><type>E</type><Expressions><e><type>VALUE</type><value>a</value></e>"
         "<e><type>VALUE</type><value>b</value></e></Expressions></e>",
         L"a==b"},
        {"<e><type>BET</type><Expressions><e><type>VALUE</type><value>a</value></e>"
         "<e><type>BEF</type><Expressions><e><type>VALUE</type><value>b</value></e>"
         "<e><type>VALUE</type><value>c</value></e></Expressions></e></Expressions></e>",
         L"a==b==c"},
        {"<e><type>VALUE</type></e>", L""},
        {"<e><type>VARIABLE</type></e>", L"[]"},
        {"<e><type>AND</type></e>", L""},
        {"<e><type>AND</type><Expressions/></e>", L""},
        {"<e><type>XOR</type><Expressions><e><type>VALUE</type><value>1</value></e></Expressions></e>", L""},
        {"<e><type>OR</type><Expressions><e><type>UNKNOWN</type></e>"
         "<e><type>VALUE</type><value>2</value></e></Expressions></e>",
         L"()||(2)"},
        {"<e/>", L""},
        // "type" wins over "Type", "Expressions" over "expressions"
        {"<e><Type>OR</Type><type>AND</type><expressions><e><type>VALUE</type><value>x</value></e>"
         "<e><type>VALUE</type><value>x</value></e></expressions>"
         "<Expressions><e><type>VALUE</type><value>y</value></e></Expressions></e>",
         L"(y)"},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.parse(c.xml)) << c.xml;
        // Starts with text in it to show that the result replaces the old content, also where the
        // expected result is empty.
        XCWString out(L"previous text");
        EXPECT_STREQ(buildExpressionText(out, *doc.getRoot()).data(), c.text) << c.xml;
    }
}

} // namespace
