/*
 * Checks how small XML descriptions turn into the text a user sees: plain strings, dates, numbers,
 * text ids and formats with parameters. Most tests are tables of a description and its expected
 * text, run through one helper that parses and composes in a single call; one test composes from
 * an already parsed node instead. Regional style and the language table are set up outside the
 * description, so the tests that depend on them prepare them before running their table.
 */
#include "foundation/xml/ResolveTextXml.h"

#include "foundation/text/LanguageTable.h"
#include "foundation/xml/TextXml.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

#include "foundation/text/RegionalSettingsScope.h"
#include "foundation/text/StcFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The output starts with old text, so a case that expects an empty result also proves that the
// output was cleared.
std::wstring resolve(const char* in) {
    XCWString out(L"previous");
    resolveTextXml(in, out);
    return out.data();
}

struct Case {
    const char* description;
    const wchar_t* expected;
};

// Takes a pointer range because the tables differ in length. The description is printed on a
// mismatch, as that is what identifies the failing row.
void check(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c)
        EXPECT_EQ(resolve(c->description), c->expected) << c->description;
}

TEST(ResolveTextXml, DescriptionsWithoutLanguageTable) {
    // Text that fails to parse as markup, such as "<", comes back as it stands, while a plain word
    // without any element gives nothing. Dates are read as day, month, year, hour, minute and
    // second, with optional milliseconds: 05032024070809 becomes 05/03/2024 07:08. Day 32 does not
    // exist, so that value is returned unformatted.
    const Case cases[] = {
        {"<textStr>A</textStr><textStr>B</textStr>", L"AB"},
        {"<text><textStr>A</textStr><textStr>B</textStr></text>", L"AB"},
        {"plain word", L""},
        {"<", L"<"},
        {"caf\xC3\xA9 <b", L"caf\u00e9 <b"},
        {"", L""},
        {"<text>", L"<text>"},
        {"<textId>abc</textId>", L""},
        {"<textId>ids_00012</textId>", L""},
        {"<text>before<textStr>A</textStr>after</text>", L"A"},
        {"<textStr>a &amp; &lt;b&gt;</textStr>", L"a & <b>"},
        {"<textStr>caf\xC3\xA9 \xE2\x82\xAC</textStr>", L"caf\u00e9 \u20ac"},
        {"<unknown>x</unknown><textStr>y</textStr>", L"y"},
        // A "text" element inside the wrapped one is a child like any other.
        {" <text><textStr>A</textStr></text>", L""},
        {"<textDate><date>05032024070809</date><pattern>dd/MM/yyyy HH:mm</pattern></textDate>",
         L"05/03/2024 07:08"},
        {"<textDate><date>05032024070809123</date><pattern>yyyy</pattern></textDate>", L"2024"},
        {"<textDate><date>32012024000000</date><pattern>yyyy</pattern></textDate>", L"32012024000000"},
        {"<textDate><pattern>yyyy</pattern></textDate>", L""},
    };
    check(std::begin(cases), std::end(cases));
}

TEST(ResolveTextXml, NumbersInTheRegionalStyle) {
    // Fixes the separators for as long as the object lives, so it has to stay in scope until the
    // table has run.
    RegionalSettingsScope scope(L",", L".", ",", ".");
    // Decimals are rounded, so 1234.5678 with two of them gives 1,234.57 when grouping is on. A
    // number with more integer digits than allowed is shown as stars, one per allowed digit: 12345
    // with 3 gives "***". Padding fills up to the given width, turning 5 into 005.
    const Case cases[] = {
        {"<textValue><value>1234.5678</value><decimals>2</decimals>"
         "<thousandSeparator>T</thousandSeparator></textValue>",
         L"1,234.57"},
        {"<textValue><value>1234.5</value><decimals>2</decimals><thousandSeparator>F</thousandSeparator>"
         "<rightPadding>1</rightPadding></textValue>",
         L"1234.50"},
        {"<textValue><value>5</value><integers>3</integers><leftPadding>1</leftPadding></textValue>", L"005"},
        {"<textValue><value>5</value><integers>3</integers><leftPadding>0</leftPadding></textValue>", L"5"},
        {"<textValue><value>12345</value><integers>3</integers></textValue>", L"***"},
        {"<textValue></textValue>", L"0"},
        {"<textStr>U=</textStr><textValue><value>230.06</value><decimals>1</decimals></textValue>"
         "<textStr> V</textStr>",
         L"U=230.1 V"},
    };
    check(std::begin(cases), std::end(cases));
}

TEST(ResolveTextXml, FormatsWithParameters) {
    // The format comes from textId, or from textStr when the id is empty, and the parameters fill
    // the conversions in document order. Surplus parameters are ignored. An integer too large for
    // 32 bits stops at the limit, so 99999999999 prints 2147483647, and -1 under %x prints as
    // ffffffff.
    const Case cases[] = {
        {"<textParams><textStr>%d of %d</textStr><paramInteger>3</paramInteger>"
         "<paramInteger>7</paramInteger></textParams>",
         L"3 of 7"},
        {"<textParams><textStr>100%% done</textStr><paramInteger>1</paramInteger></textParams>",
         L"100% done"},
        {"<textParams><textStr>%ls = %.2f "
         "%s</textStr><paramStr>U1</paramStr><paramDouble>230.456</paramDouble>"
         "<paramStr>V</paramStr></textParams>",
         L"U1 = 230.46 V"},
        // The format comes from a "textId" that is no text id.
        {"<textParams><textId>%d!</textId><textStr>ignored</textStr><paramInteger>5</paramInteger></"
         "textParams>",
         L"5!"},
        {"<textParams><textId></textId><textStr>%x</textStr><paramInteger>-1</paramInteger></textParams>",
         L"ffffffff"},
        // Text around and between the conversions, and pairs of "%" among them.
        {"<textParams><textStr>a %d%% b %d%%</textStr><paramInteger>1</paramInteger>"
         "<paramInteger>2</paramInteger></textParams>",
         L"a 1% b 2%"},
        {"<textParams><textStr>%d</textStr><paramInteger>1</paramInteger><paramInteger>2</paramInteger>"
         "</textParams>",
         L"1"},
        {"<textParams><textStr>%s "
         "&lt;%d&gt;</textStr><paramStr>&amp;</paramStr><paramInteger>4</paramInteger>"
         "</textParams>",
         L"& <4>"},
        // Children that are no parameters are passed over.
        {"<textParams><textStr>%d+%d</textStr><note>x</note><paramInteger>1</paramInteger>"
         "<paramInteger>2</paramInteger></textParams>",
         L"1+2"},
        {"<textParams><textStr>%d</textStr><paramInteger>99999999999</paramInteger></textParams>",
         L"2147483647"},
        {"<textParams><textStr>no conversion</textStr><paramInteger>1</paramInteger></textParams>",
         L"no conversion"},
        {"<textParams></textParams>", L""},
    };
    check(std::begin(cases), std::end(cases));
}

// Formats and parameters come from configuration, devices and remote
// engines: whatever they hold, nothing is read that was not given, and what
// cannot be filled stays as it stands.
TEST(ResolveTextXml, FormatsThatCannotBeFilled) {
    // A conversion that cannot be filled still uses up its parameter, which keeps the later ones
    // aligned: in "x%ny%d" with 1 and 2, the 1 goes to %n and the result is "x%ny2". The element
    // paramOther likewise takes a place, unlike the note in the table above. Types have to agree,
    // so %f is not filled from an integer, nor %s from one.
    const Case cases[] = {
        {"<textParams><textStr>x%ny%d</textStr><paramInteger>1</paramInteger><paramInteger>2</paramInteger>"
         "</textParams>",
         L"x%ny2"},
        {"<textParams><textStr>name %s!</textStr><paramInteger>5</paramInteger></textParams>", L"name %s!"},
        {"<textParams><textStr>%d of %d</textStr><paramInteger>3</paramInteger></textParams>", L"3 of %d"},
        {"<textParams><textStr>%d and %s</textStr></textParams>", L"%d and %s"},
        {"<textParams><textStr>50%% and %d</textStr></textParams>", L"50% and %d"},
        {"<textParams><textStr>%d|%d</textStr><paramOther>1</paramOther><paramInteger>2</paramInteger>"
         "</textParams>",
         L"%d|2"},
        {"<textParams><textStr>%f</textStr><paramInteger>2</paramInteger></textParams>", L"%f"},
        {"<textParams><textStr>%p%s%s%s</textStr><paramStr>a</paramStr><paramStr>b</paramStr>"
         "<paramStr>c</paramStr><paramStr>d</paramStr></textParams>",
         L"%pbcd"},
        {"<textParams><textStr>%99999d.</textStr><paramInteger>2</paramInteger></textParams>", L"%99999d."},
        {"<textParams><textStr>end %</textStr><paramInteger>2</paramInteger></textParams>", L"end %"},
    };
    check(std::begin(cases), std::end(cases));
}

// A null description counts as empty, and a root that is neither "text" nor a wrapped list gives
// an empty text even though its children would resolve.
TEST(ResolveTextXml, NullAndOtherRoots) {
    XCWString out(L"previous");
    resolveTextXml(nullptr, out);
    EXPECT_STREQ(out.data(), L"");

    XmlDocument document;
    ASSERT_TRUE(document.parse("<texts><textStr>A</textStr></texts>"));
    out = L"previous";
    composeTextXml(*document.getRoot(), out);
    EXPECT_STREQ(out.data(), L"");
    // Composing replaces the caller's text but keeps its growth policy, here the small one and
    // below the large one.
    EXPECT_EQ(out.growthPolicy(), XCWString::GrowthSmall);

    // Parsing again replaces the tree, so the root is fetched anew afterwards instead of being
    // kept from the first parse.
    ASSERT_TRUE(document.parse("<text><textStr>A</textStr></text>"));
    XCWString large(XCWString::GrowthLarge);
    composeTextXml(*document.getRoot(), large);
    EXPECT_STREQ(large.data(), L"A");
    EXPECT_EQ(large.growthPolicy(), XCWString::GrowthLarge);
}

// The descriptions the system itself writes resolve to their parts.
TEST(ResolveTextXml, DescriptionsMadeByTheSystem) {
    XCString description;
    // Markup characters have to survive the trip through XML, and the null part adds nothing. The
    // "%d" stays literal because no parameters are involved.
    makeTextXml(description, "Tom & <Jerry>", "%d", nullptr);
    EXPECT_EQ(resolve(description.data()), L"Tom & <Jerry>%d");

    // The same string is reused, so the new description must replace the earlier one.
    makeTextParamsXml(description, "Step %d", 4);
    EXPECT_EQ(resolve(description.data()), L"Step 4");
}

class ResolveTextXmlTable : public StcFixture {};

// With a table loaded, an id is looked up by its number, and the text found may itself be a format
// for parameters.
TEST_F(ResolveTextXmlTable, TextIdsFromTheLanguageTable) {
    const std::string table = make("telvaro.de.stc", R"({"entries": [
        {"id": 12, "text": "Zähler"},
        {"id": 13, "text": "Gerät %ls, Kanal %d von %d"},
        {"id": 14, "text": "Linie"},
        {"id": 15, "text": "Wert %n%s"}
    ]})");
    // The expectations below rest on these entries, so the test stops here if loading fails.
    ASSERT_TRUE(loadLanguageTable(table.c_str(), nullptr));

    // Leading zeros do not matter: IDS_12 and IDS_00012 name the same entry. An id absent from the
    // table is shown in its five-digit form, and IDS_x reads as number 0. A paramId that is no id
    // still fills its conversion, with an empty text, so the channel numbers after it stay in
    // place. In entry 15 the integer is spent on %n, which leaves "x" for %s.
    const Case cases[] = {
        {"<textId>IDS_00012</textId>", L"Z\u00e4hler"},
        {"<textId>IDS_12</textId><textStr>: </textStr><textId>IDS_00014</textId>", L"Z\u00e4hler: Linie"},
        {"<textId>IDS_00099</textId>", L"IDS_00099"},
        {"<textId>IDS_x</textId>", L"IDS_00000"},
        {"<textParams><textId>IDS_00013</textId><paramId>IDS_00014</paramId><paramInteger>2</paramInteger>"
         "<paramInteger>8</paramInteger></textParams>",
         L"Ger\u00e4t Linie, Kanal 2 von 8"},
        {"<textParams><textId>IDS_00013</textId><paramId>Linie</paramId><paramInteger>2</paramInteger>"
         "<paramInteger>8</paramInteger></textParams>",
         L"Ger\u00e4t , Kanal 2 von 8"},
        {"<textParams><textId>IDS_00013</textId><paramStr>L1</paramStr></textParams>",
         L"Ger\u00e4t L1, Kanal %d von %d"},
        {"<textParams><textId>IDS_00015</textId><paramInteger>1</paramInteger><paramStr>x</paramStr>"
         "</textParams>",
         L"Wert %nx"},
        {"<textParams><textId>IDS_00098</textId><paramInteger>1</paramInteger></textParams>", L"IDS_00098"},
    };
    check(std::begin(cases), std::end(cases));
}

} // namespace
