/*
 * Checks the JSON writer, the quoting calls and the reader in memory, without files. Writer tests
 * build trees by hand and compare their exact text, in UTF-8 and in wide characters. Reader tests
 * parse a text and write it back, so an expected result shows both what was accepted and how it
 * was understood. The remaining tests fix value kinds, the nesting limit and how a document's
 * root, path and modified flag change. Many rows pin down deliberate departures from strict JSON,
 * which callers may notice if they change.
 */
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/text/TextEncoding.h"

#include "JsonTestText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

namespace {

// Passes the unit count, so the text does not depend on a terminator in the source.
XCWString wideUnits(const std::wstring& units) {
    XCWString s;
    s.assignChars(units.data(), static_cast<int32_t>(units.size()));
    return s;
}

TEST(JsonText, WriterProducesCompactJson) {
    JsonValue* b = jsonArray(L"b");
    b->setString(L"x");
    b->addNull();

    // An empty name is still a name: inside an object it is written as "" and not left out.
    JsonValue emptyName(JsonValue::KindObject);
    emptyName.addContainer(JsonValue::KindObject, L"");

    // Elements may carry names, but within an array the writer omits them, because [1,true] has no
    // place for them.
    JsonValue namedElements(JsonValue::KindArray);
    namedElements.appendChild(jsonInt(L"n", 1));
    namedElements.appendChild(jsonTrue(L"t"));

    // A string value is written as its text alone; children attached to it do not appear.
    JsonValue stringWithChildren(JsonValue::KindString, 0, L"s");
    stringWithChildren.appendChild(jsonInt(L"hidden", 1));

    JsonValue doubles(JsonValue::KindArray);
    // Doubles are written with up to 17 significant digits, enough to read the same value back, so
    // 0.1 becomes 0.10000000000000001. JSON has no form for not-a-number or the infinities, which
    // become null, while negative zero keeps its sign.
    const double numbers[] = {0.1, 3.0, -0.0, 1e300, 5e-324, std::nan(""), HUGE_VAL, -HUGE_VAL, 0.5};
    for (double d : numbers)
        doubles.setDouble(d);

    JsonValue ab(JsonValue::KindObject);
    ab.appendChild(jsonInt(L"a", 1));
    ab.appendChild(b);

    struct Case {
        const JsonValue* value;
        const char* text;
    } cases[] = {
        {&ab, "{\"a\": 1,\"b\": [\"x\",null]}"},
        {&emptyName, "{\"\": {}}"},
        {&namedElements, "[1,true]"},
        {&stringWithChildren, "\"s\""},
        {&doubles,
         "[0.10000000000000001,3,-0,1.0000000000000001e+300,4.9406564584124654e-324,null,null,null,0.5]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonText(*c.value), c.text);

    // A named value written on its own carries its name: callers compose
    // members of larger texts this way.
    std::unique_ptr<JsonValue> member(jsonInt(L"n", 3));
    EXPECT_EQ(jsonText(*member), "\"n\": 3");
}

TEST(JsonText, QuotedStringsEscapeEveryControlCharacter) {
    // Units below 0x20 are escaped, but 0x7F and the slash are written as they are. A surrogate
    // pair becomes one four-byte UTF-8 character, a lone surrogate disappears, and a value beyond
    // Unicode turns into U+FFFD. The counted wstring rows avoid hexadecimal escapes that run on
    // into the next letter.
    struct Case {
        std::wstring text;
        const char* quoted;
    } cases[] = {
        {L"tab\there \"q\" back\\slash /", "\"tab\\there \\\"q\\\" back\\\\slash /\""},
        {L"\b\f\n\r", "\"\\b\\f\\n\\r\""},
        {std::wstring(L"a\x01z\x1f\x7f", 5), "\"a\\u0001z\\u001f\x7f\""},
        {L"\u00e9\u20ac", "\"\xC3\xA9\xE2\x82\xAC\""},
        {std::wstring(1, static_cast<wchar_t>(0x1F600)), "\"\xF0\x9F\x98\x80\""},
        {L"\xD83D\xDE00", "\"\xF0\x9F\x98\x80\""},
        {L"a\xD800z", "\"az\""},
        {std::wstring(1, static_cast<wchar_t>(0xFFFFFF80)), "\"\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        const XCWString text = wideUnits(c.text);
        // As a string value, as a member name and through the quoting calls.
        JsonValue value(JsonValue::KindString, 0, text.data());
        EXPECT_EQ(jsonText(value), c.quoted);
        JsonValue object(JsonValue::KindObject);
        object.appendChild(jsonNull(text.data()));
        EXPECT_EQ(jsonText(object), std::string("{") + c.quoted + ": null}");

        // The "<" already in the buffer shows that the quoting calls append and do not replace.
        XCString out("<");
        JsonValue::appendQuoted(text.data(), out);
        EXPECT_EQ(std::string(out.data()), std::string("<") + c.quoted);
        XCWString wideOut(L"<");
        JsonValue::appendQuotedWide(text.data(), wideOut);
        XCWString expected;
        // The expected text is given in UTF-8, so it is decoded before it is compared with the
        // wide output.
        utf8ToWide(expected, XCString((std::string("<") + c.quoted).c_str()));
        EXPECT_EQ(wideText(wideOut), wideText(expected));
    }
    XCString out;
    // A null text is quoted as an empty string, so these two calls give "" twice. The third drops
    // the bytes \xFF and \x80, which form no UTF-8 character, and keeps the valid pair before
    // them.
    JsonValue::appendQuoted(nullptr, out);
    JsonValue::appendQuotedUtf8(nullptr, out);
    JsonValue::appendQuotedUtf8("ok\xC3\xA9\xFF\x80\"", out);
    EXPECT_EQ(std::string(out.data()), "\"\"\"\"\"ok\xC3\xA9\\\"\"");
}

TEST(JsonText, WideWriterGivesTheSameCharacters) {
    JsonDocument doc;
    ASSERT_TRUE(doc.parse("{\"na\\u00efve\": [1, 2.5, \"\\ud83d\\ude00 \\u0007\", true, null, {}]}"));
    XCString narrow;
    doc.toString(narrow);
    XCWString wide(L"prefix");
    doc.getRoot()->writeToWide(wide);
    XCWString decoded;
    utf8ToWide(decoded, narrow);
    // writeToWide must match the decoded narrow text unit for unit. An emoji therefore stays a
    // surrogate pair of two units, even where wchar_t could hold it in one.
    EXPECT_EQ(wideText(wide), L"prefix" + wideText(decoded));
    EXPECT_EQ(wideText(wide), L"prefix{\"na\u00efve\": [1,2.5,\"\xD83D\xDE00 \\u0007\",true,null,{}]}");
}

// Reads text and gives the canonical JSON of the result, or "FAIL".
std::string reread(const char* text) {
    JsonDocument doc;
    if (!doc.parse(text)) {
        // A refused text must not leave a partly built tree behind.
        EXPECT_FALSE(doc.hasRoot());
        return "FAIL";
    }
    XCString out;
    doc.toString(out);
    return std::string(out.data(), static_cast<size_t>(out.length()));
}

TEST(JsonText, ReaderAcceptsJsonAndItsOwnLiberties) {
    // Whole numbers outside the 32-bit range are clamped, so 2147483648 reads as 2147483647, and a
    // number too large for a double is written as null. "-0" is read as an integer and loses its
    // sign, "-0.0" as a double keeps it. One comma right after an opening bracket is skipped, but
    // a trailing or doubled one is refused. Repeated member names are both kept. Text after the
    // root value is ignored here, so "nullx" gives null, yet inside an array the x is an error.
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        // numbers
        {"1", "1"},
        {"1.0", "1"},
        {"1.", "1"},
        {"1.5e1", "15"},
        {"1e2", "100"},
        {"5e-1", "0.5"},
        {"25e-1", "2.5"},
        {"1e-300", "1e-300"},
        {"-1e10", "-10000000000"},
        {"2e9", "2000000000"},
        {"-0", "0"},
        {"-0.0", "-0"},
        {"-", "0"},
        {"007", "7"},
        {"  42  ", "42"},
        {"2147483647", "2147483647"},
        {"2147483648", "2147483647"},
        {"-2147483649", "-2147483648"},
        {"1e400", "null"},
        {"99999999999999999999", "2147483647"},
        {"0.1", "0.10000000000000001"},
        {"1.7976931348623157e308", "1.7976931348623157e+308"},
        {"4.9406564584124654e-324", "4.9406564584124654e-324"},
        {"1.0e400", "null"},
        {"+1", "FAIL"},
        {".5", "FAIL"},
        {"", "FAIL"},
        {" \t\r\n", "FAIL"},
        {"\f1", "FAIL"},
        // literals
        {"null", "null"},
        {"true", "true"},
        {"false", "false"},
        {"nullx", "null"},
        {"[nullx]", "FAIL"},
        {"[true ,false]", "[true,false]"},
        {"nul", "FAIL"},
        // strings
        {"\"\\u00e9\"", "\"\xC3\xA9\""},
        {"\"\\u00E9\\u20ac\"", "\"\xC3\xA9\xE2\x82\xAC\""},
        {"\"\\ud83d\\ude00\"", "\"\xF0\x9F\x98\x80\""},
        {"\"\xF0\x9F\x98\x80\"", "\"\xF0\x9F\x98\x80\""},
        {"\"\\x\\/\\\"\\\\\"", "\"x/\\\"\\\\\""},
        {"\"a\\u0000b\"", "\"ab\""},
        {"\"raw\ttab\x01\"", "\"raw\\ttab\\u0001\""},
        {"\"\\u12\"", "FAIL"},
        {"\"\\u12g4\"", "FAIL"},
        {"\"open", "FAIL"},
        {"\"open\\", "FAIL"},
        {"\"a\" trailing", "\"a\""},
        // arrays
        {"[]", "[]"},
        {"[ ]", "[]"},
        {"[,1]", "[1]"},
        {"[ , 1 ]", "[1]"},
        {"[1,]", "FAIL"},
        {"[1,,2]", "FAIL"},
        {"[,]", "FAIL"},
        {"[1 2]", "FAIL"},
        {"[1", "FAIL"},
        {"[[1],[2,[3]]]", "[[1],[2,[3]]]"},
        // objects
        {"{}", "{}"},
        {"{\"a\" : 1}", "{\"a\": 1}"},
        {"{,\"a\":1}", "{\"a\": 1}"},
        {"{\"a\":1,\"a\":2}", "{\"a\": 1,\"a\": 2}"},
        {"{\"\":\"\"}", "{\"\": \"\"}"},
        {"{\"a\":1,}", "FAIL"},
        {"{\"a\" 1}", "FAIL"},
        {"{a:1}", "FAIL"},
        {"{\"a\":}", "FAIL"},
        {"{\"a\":1", "FAIL"},
        {"{\"k\":[{\"x\":null}]}  garbage", "{\"k\": [{\"x\": null}]}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reread(c.text), c.result) << "text: " << c.text;
}

TEST(JsonText, ReaderGivesKindsAndNamesAsRead) {
    JsonDocument doc;
    ASSERT_TRUE(doc.parse("{\"i\": 1, \"d\": 1.0, \"e\": 1e2, \"s\": \"t\", \"b\": true, \"n\": null, "
                          "\"o\": {\"a\": []}, \"\\u00e9\": 0}"));
    const JsonValue* root = doc.getRoot();
    EXPECT_TRUE(root->getName().isEmpty());
    // The decimal point decides between the number kinds: 1.0 is kind 3, whereas 1 and 1e2 are
    // kind 2. The path "o/a" steps through the object o to its member a.
    struct Case {
        const wchar_t* path;
        int32_t kind;
    } cases[] = {{L"i", 2}, {L"d", 3}, {L"e", 2},   {L"s", 4},     {L"b", 0},
                 {L"n", 1}, {L"o", 6}, {L"o/a", 5}, {L"\u00e9", 2}};
    for (const auto& c : cases) {
        const JsonValue* v = root->findByPath(c.path);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->getKind(), c.kind);
        // The expected name is the part after the last slash. Without a slash rfind gives npos,
        // and npos + 1 wraps to 0, so the whole path is taken.
        EXPECT_EQ(wideText(v->getName()), std::wstring(c.path).substr(std::wstring(c.path).rfind(L'/') + 1));
        EXPECT_TRUE(v->getKind() != 4 || wideText(v->getString()) == L"t");
    }
    EXPECT_EQ(root->getMemberInt(L"e"), 100);
    EXPECT_EQ(root->getMemberDouble(L"d"), 1.0);
    // A true member read as an integer counts as 1.
    EXPECT_EQ(root->getMemberInt(L"b"), 1);

    // A failed parse drops the old root as well.
    EXPECT_FALSE(doc.parse("[1,"));
    EXPECT_FALSE(doc.hasRoot());
    // A null text is refused like a broken one and leaves no root.
    EXPECT_FALSE(doc.parse(nullptr));
    EXPECT_FALSE(doc.hasRoot());
}

TEST(JsonText, NestingDeeperThanTheLimitIsRefused) {
    const int depth = JsonDocument::MaxDepth;
    // The limit is tested on both sides, for arrays and for objects. A million levels must be
    // refused as well; a reader that recursed without checking the depth could exhaust the stack
    // there.
    struct Case {
        int arrays;
        bool objects;
        bool ok;
    } cases[] = {{depth, false, true},     {depth + 1, false, false}, {depth, true, true},
                 {depth + 1, true, false}, {1000000, false, false},   {1000000, true, false}};
    for (const auto& c : cases) {
        std::string text;
        for (int i = 0; i < c.arrays; ++i)
            text += c.objects ? "{\"k\":" : "[";
        text += "0";
        for (int i = 0; i < c.arrays; ++i)
            text += c.objects ? "}" : "]";
        JsonDocument doc;
        EXPECT_EQ(doc.parse(text.c_str()), c.ok) << c.arrays;
        if (c.ok) {
            XCString out;
            doc.toString(out);
            // The writer puts a space after the colon, so {"k":0} comes back as {"k": 0}. That is
            // one character more per object level, while arrays keep their length.
            EXPECT_EQ(std::string(out.data()).size(), text.size() + (c.objects ? c.arrays : 0));
        }
    }
}

TEST(JsonText, DocumentRootsAndResets) {
    JsonDocument doc;
    EXPECT_FALSE(doc.hasRoot());
    EXPECT_STREQ(doc.getPath(), L"");
    // Kinds other than array (5) and object (6) cannot be a root made by reset, so these calls
    // change nothing.
    const int32_t ignored[] = {0, 1, 2, 3, 4, 7, -1};
    for (int32_t kind : ignored) {
        doc.reset(kind);
        EXPECT_FALSE(doc.hasRoot()) << kind;
    }
    doc.reset(JsonValue::KindArray);
    ASSERT_TRUE(doc.hasRoot());
    doc.getRoot()->setInt(1);
    doc.setModified(true);
    // An ignored kind leaves the present root, its child and the modified flag alone, unlike the
    // valid reset further down, which starts an empty tree and clears the flag.
    doc.reset(4);
    EXPECT_EQ(doc.getRoot()->childCount(), 1);
    EXPECT_TRUE(doc.isModified());
    doc.reset(JsonValue::KindObject);
    EXPECT_EQ(doc.getRoot()->getKind(), JsonValue::KindObject);
    EXPECT_EQ(doc.getRoot()->childCount(), 0);
    EXPECT_FALSE(doc.isModified());
    // toString appends, so the "x" stays in front. Once the document is cleared it adds nothing,
    // and the buffer still reads "x{}".
    XCString out("x");
    doc.toString(out);
    EXPECT_STREQ(out.data(), "x{}");
    doc.clear();
    doc.toString(out);
    EXPECT_STREQ(out.data(), "x{}");
    doc.setPath(L"/a/b.json");
    EXPECT_STREQ(doc.getPath(), L"/a/b.json");
    // The argument points into the document's own path, so setPath must not lose the old text
    // before it has taken the new one.
    doc.setPath(doc.getPath());
    EXPECT_STREQ(doc.getPath(), L"/a/b.json");
}

} // namespace
