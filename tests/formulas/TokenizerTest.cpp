/*
 * Checks how formula text is split into tokens and how a token holds its value. The scanning test
 * turns a whole token stream into one line of text, so a single string comparison covers codes,
 * texts, values and positions together. The other tests drive the producer directly, for keyword
 * lookup and for calls made after the end was reached. The last one leaves the producer out and
 * builds a token by hand to check copying and resetting.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "formulas/XCToken.h"
#include "formulas/XCTokenProducer.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueDOUBLE.h"
#include "support/TestText.h"

namespace {

// Each wide character is cut down to one char, so this gives readable text only for ASCII input,
// which is what the cases use.
std::string narrowTokenText(const XCWString& text) {
    const std::wstring wide = w(text);
    return std::string(wide.begin(), wide.end());
}

// The tokens of a text up to the end token (at most 20), each written as
// code, its text in brackets when it has one, its value in braces (numbers
// as %g, texts quoted) and its position after "@".
std::string scanFormulaTokens(const std::wstring& text) {
    XCTokenProducer producer;
    producer.setText(XCWString(text.c_str()));
    std::ostringstream out;
    XCToken token;
    // The end token repeats on further calls, so the producer never signals a stop by itself; the
    // bound keeps a scan that fails to advance from hanging the test.
    for (int i = 0; i < 20; ++i) {
        // The same token object is refilled on each pass, so leftovers of the previous token would
        // show: in "1 +2" the plus must print as 3[+]@2, without the braces of the 1 before it.
        producer.nextToken(token);
        if (i)
            out << ' ';
        out << token.getCode();
        if (!token.getText().isEmpty())
            out << '[' << narrowTokenText(token.getText()) << ']';
        if (const XCVSValue* value = token.getValue()) {
            if (token.getKind() == XCToken::KindText) {
                XCWString t;
                value->toWText(t);
                out << "{\"" << narrowTokenText(t) << "\"}";
            } else {
                double d = 0;
                value->getDouble(d);
                // The stream's default format keeps six significant digits and drops trailing
                // zeros, so 1e5 is expected as 100000 and "5." as 5.
                out << '{' << d << '}';
            }
        }
        out << '@' << token.getPosition();
        if (token.getCode() == XCToken::CodeEnd || token.getCode() == XCToken::CodeError)
            break;
    }
    return out.str();
}

} // namespace

// The longest operator wins: "a--b" holds one token 36, while the space in "a - -b" gives two
// tokens 4. An error carries the position where the bad token starts, not where it breaks, so
// "1e+" gives -2@0. Names in brackets and quoted texts are placed after their opening mark:
// "[METER1.AE]" has its name at 1 and the end at 11, the length of the text.
TEST(FormulaTokens, ScansTheTextIntoTokens) {
    const struct {
        const wchar_t* text;
        const char* tokens;
    } cases[] = {
        {L"1 +2", "1{1}@0 3[+]@2 1{2}@3 0@4"},
        {L"1+ 2", "1{1}@0 3[+]@1 1{2}@3 0@4"},
        {L"1\t+2", "1{1}@0 -2@1"}, // only the space separates
        {L"a<=b", "2[a]@0 24[<=]@1 2[b]@3 0@4"},
        {L"a<", "2[a]@0 22[<]@1 0@2"},
        {L"a=b", "2[a]@0 -2@1"},
        {L"a&b", "2[a]@0 -2@1"},
        {L"a|b", "2[a]@0 -2@1"},
        {L"a&&b||!c!=d", "2[a]@0 28[&&]@1 2[b]@3 29[||]@4 30[!]@6 2[c]@7 27[!=]@8 2[d]@10 0@11"},
        {L"a--b", "2[a]@0 36[--]@1 2[b]@3 0@4"},
        {L"a - -b", "2[a]@0 4[-]@2 4[-]@4 2[b]@5 0@6"},
        {L"++ +- -+", "33[++]@0 34[+-]@3 35[-+]@6 0@8"},
        {L"(*/^,)", "9[(]@0 5[*]@1 6[/]@2 7[^]@3 32[,]@4 10[)]@5 0@6"},
        {L"5.", "1{5}@0 0@2"},
        {L".5", "1{0.5}@0 0@2"},
        {L"1e5", "1{100000}@0 0@3"},
        {L"1E-2", "1{0.01}@0 0@4"},
        {L"5.e3", "1{5000}@0 0@4"},
        {L"1.5.3", "1{1.5}@0 1{0.3}@3 0@5"},
        {L"5x", "1{5}@0 2[x]@1 0@2"},
        {L".", "-2@0"},
        {L".e5", "-2@0"},
        {L"1e", "-2@0"},
        {L"1e+", "-2@0"},
        {L"2.5E", "-2@0"},
        {L"SQRT Exp sqrt_2 x1", "2[SQRT]@0 2[Exp]@5 2[sqrt_2]@9 2[x1]@16 0@18"},
        {L"sqrt log10 atan2 e pi setbit",
         "11[sqrt]@0 20[log10]@5 31[atan2]@11 38[e]@17 37[pi]@19 89[setbit]@22 0@28"},
        {L"_a", "-2@0"},
        {L"[METER1.AE]", "21[METER1.AE]@1 0@11"},
        {L"[E1:M @x.V]+1", "21[E1:M @x.V]@1 3[+]@11 1{1}@12 0@13"},
        {L"[a[b]", "21[a[b]@1 0@5"},
        {L"[]", "-2@0"},
        {L"[METER1.AE", "-2@0"},
        {L"\"abc\"", "1{\"abc\"}@1 0@5"},
        {L"\"\"", "-2@0"},
        {L"\"abc", "-2@0"},
        {L"", "0@0"},
        {L"   ", "0@3"},
        {L"1#", "1{1}@0 -2@1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tokens, scanFormulaTokens(c.text)) << narrowTokenText(XCWString(c.text));
}

// Every keyword has its fixed code, looked up exactly and case-sensitively.
TEST(FormulaTokens, KeywordCodes) {
    // No text is set and no table is built here: the lookups rely on a new producer already
    // knowing its keywords.
    XCTokenProducer producer;
    const struct {
        const wchar_t* word;
        int code;
    } cases[] = {{L"sqrt", 11},        {L"atan", 19},
                 {L"atan2", 31},       {L"log10", 20},
                 {L"pi", 37},          {L"e", 38},
                 {L"second", 39},      {L"year", 44},
                 {L"round", 45},       {L"if", 47},
                 {L"rand", 52},        {L"secondsinperiod", 53},
                 {L"beginsecond", 57}, {L"endsecond", 63},
                 {L"dayofweek", 69},   {L"sunrise", 70},
                 {L"sunset", 71},      {L"sunrisehours", 72},
                 {L"sunsethours", 75}, {L"sunshinehours", 78},
                 {L"normalize", 81},   {L"getsecond", 82},
                 {L"getyear", 87},     {L"bit", 88},
                 {L"setbit", 89},      {L"Pi", -1},
                 {L"sqrt2", -1},       {L"", -1}};
    for (const auto& c : cases) {
        const std::wstring word(c.word);
        // The length is passed along with the word, and the whole word has to match: "atan" and
        // "atan2" have different codes, and "sqrt2" is unknown although it begins with "sqrt".
        EXPECT_EQ(c.code, producer.keywordCode(word.c_str(), static_cast<int32_t>(word.size())))
            << std::string(word.begin(), word.end());
    }
    // A reset tokenizer knows no keyword until the table is built again.
    producer.reset();
    EXPECT_EQ(-1, producer.keywordCode(L"sqrt", 4));
    producer.initKeywords();
    EXPECT_EQ(11, producer.keywordCode(L"sqrt", 4));
}

// The end token comes again on every later call.
TEST(FormulaTokens, EndRepeats) {
    XCTokenProducer producer;
    producer.setText(XCWString(L"7"));
    XCToken token;
    // Takes the 7, so that every call in the loop below falls on or after the end.
    producer.nextToken(token);
    for (int i = 0; i < 3; ++i) {
        producer.nextToken(token);
        EXPECT_EQ(XCToken::CodeEnd, token.getCode());
    }
}

// A copy owns a value of its own; reset empties a token.
TEST(FormulaTokens, CopiesOwnTheirValue) {
    XCToken original;
    original.set(XCWString(L"x"), new XCVSValueDOUBLE(4.5), 3, XCToken::CodeLiteral, XCToken::KindNumber,
                 true);
    XCToken copy(original);
    // Changed only after the copy was made: with a shared value the copy would now read 1.0
    // instead of 4.5.
    original.getValue()->setDouble(1.0);
    double d = 0;
    // Stops the test here on a null value, because the next line dereferences it.
    ASSERT_NE(nullptr, copy.getValue());
    EXPECT_EQ(4.5, copy.getValue()->getDouble(d));
    EXPECT_TRUE(copy.isInvalid());
    EXPECT_EQ(3, copy.getPosition());
    EXPECT_TRUE(copy.sameAs(original) == false);
    copy.reset();
    EXPECT_EQ(XCToken::CodeNone, copy.getCode());
    EXPECT_EQ(nullptr, copy.getValue());
    EXPECT_EQ(XCToken::KindNone, copy.getKind());
}
