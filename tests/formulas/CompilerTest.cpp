/*
 * Compiles formula texts without evaluating them and checks what compile returns and which postfix
 * program it leaves. The tables expect -1 for a text that is refused, 1 for one that yields a
 * comparison or logical result, and 0 for other texts. Both compiling helpers build a fresh
 * evaluator per text, so cases can't affect one another; the last test reuses one evaluator
 * through reset.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "formulas/XCEvaluator.h"
#include "model/values/XCVSValue.h"
#include "support/TestText.h"

namespace {

std::string narrowFormula(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// The program of a compiled text in postfix order: literals by value,
// every other token by its text, the unary minus as "neg".
std::string compiledProgram(const std::wstring& text, int* result = nullptr) {
    XCEvaluator evaluator{XCWString(text.c_str())};
    const int r = evaluator.compile();
    if (result)
        *result = r;
    std::ostringstream out;
    for (const XCToken& token : evaluator.getPolaca().getProgram()) {
        if (out.tellp() > 0)
            out << ' ';
        // Told by its code rather than its text, so a negation can't be mistaken for a subtraction
        // in the expected strings.
        if (token.getCode() == XCToken::CodeNegate) {
            out << "neg";
        } else if (token.getCode() == XCToken::CodeLiteral && token.getKind() == XCToken::KindNumber) {
            // The returned number is what gets printed; d is there to satisfy the call. Stream
            // formatting turns 2.0 into 2 and leaves 0.5 as 0.5.
            double d = 0;
            out << token.getValue()->getDouble(d);
        } else {
            out << narrowFormula(w(token.getText()));
        }
    }
    return out.str();
}

int compileResult(const std::wstring& text, bool allowQualified = true) {
    XCEvaluator evaluator;
    evaluator.setAllowQualifiedReferences(allowQualified);
    evaluator.setExpression(XCWString(text.c_str()));
    return evaluator.compile();
}

} // namespace

TEST(FormulaCompiler, ResultKinds) {
    // Blanks and parentheses matter around signs: a--b is refused but a - -b compiles, and a&&!b
    // needs the form a&&(!b). max takes exactly two arguments, so max(1) and max(1,2,3) both fail.
    // The constant e may stand bare or with empty parentheses, but not with an argument.
    const struct {
        const wchar_t* text;
        int result;
    } cases[] = {
        {L"", -1},        {L"   ", -1},         {L"()", -1},           {L"sqrt()", -1},
        {L"sqrt 4", -1},  {L"max(1,2,3)", -1},  {L"max(1)", -1},       {L"1 2", -1},
        {L"(1+2", -1},    {L"1+2)", -1},        {L"a--b", -1},         {L"a+-b", -1},
        {L"a*- -b", -1},  {L"!!a", -1},         {L"a&&!b", -1},        {L"e(1)", -1},
        {L"if(1,2)", -1}, {L"setbit(1,2)", -1}, {L"1+", -1},           {L"a=b", -1},
        {L"a*-b", 0},     {L"a - -b", 0},       {L"a&&(!b)", 1},       {L"+5", 0},
        {L"!(1>2)", 1},   {L"[D.V]>3", 1},      {L"if(1>2,3,4)", 0},   {L"\"abc\"", 0},
        {L"e", 0},        {L"e()", 0},          {L"e ()", 0},          {L"pi*2", 0},
        {L"1<2||2<3", 1}, {L"!a", 1},           {L"setbit(1,2,1)", 0}, {L"sunrise(1,2)+dayofweek", 0},
        {L"abc", 0},      {L"-(1)", 0},         {L"[D.V]", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, compileResult(c.text)) << narrowFormula(c.text);
}

// Postfix order shows precedence and grouping, quirks included: the unary
// minus binds tighter than "^", "^" is left-associative, and "&&" and "||"
// share one level.
TEST(FormulaCompiler, PostfixOrder) {
    // For 1>0||2>1&&0>1 the shared level groups from the left: (1>0||2>1)&&0>1 is false, where a
    // stronger && would give true. Parentheses and the unary plus leave no token, and a function
    // comes after its arguments.
    const struct {
        const wchar_t* text;
        const char* program;
    } cases[] = {
        {L"-2^2", "2 neg 2 ^"},
        {L"2^3^2", "2 3 ^ 2 ^"},
        {L"8/2/2", "8 2 / 2 /"},
        {L"1+2*3", "1 2 3 * +"},
        {L"(1+2)*3", "1 2 + 3 *"},
        {L"-a*b", "a neg b *"},
        {L"a*-b", "a b neg *"},
        {L"1>0||2>1&&0>1", "1 0 > 2 1 > || 0 1 > &&"},
        {L"!a==b", "a ! b =="},
        {L"+5", "5"},
        {L"max(1,2)*3", "1 2 max 3 *"},
        {L"if(1>2,3,4)", "1 2 > 3 4 if"},
        {L"sqrt(sqrt(16))+pi", "16 sqrt sqrt pi +"},
        {L"[M.AE]*0.5+[N.AE]", "M.AE 0.5 * N.AE +"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.program, compiledProgram(c.text)) << narrowFormula(c.text);
}

// Without qualified references a reference must be a plain device and
// variable name; whether a qualified one can be read is decided later.
TEST(FormulaCompiler, QualifiedReferences) {
    const struct {
        const wchar_t* text;
        int plainOnly;
        int qualified;
    } cases[] = {{L"[METER1.AE]", 0, 0},
                 {L"[ENGINE2:METER1.AE]", -1, 0},
                 {L"[GOBACK@2:METER1.AE]", -1, 0},
                 {L"[METER1]", -1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.plainOnly, compileResult(c.text, false)) << narrowFormula(c.text);
        EXPECT_EQ(c.qualified, compileResult(c.text, true)) << narrowFormula(c.text);
    }
}

// Nesting past the limit and texts past the limit are syntax errors; just
// inside the limits they compile. None of them may exhaust the stack.
TEST(FormulaCompiler, NestingAndLengthLimits) {
    const int limit = XCEvaluator::kMaxNestingDepth;
    // Depth 2 with ( and ) gives ((1)); an empty close gives a chain such as 2*-2*-1, which nests
    // without parentheses.
    auto nested = [](int depth, const std::wstring& open, const std::wstring& close) {
        std::wstring text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += L"1";
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    EXPECT_EQ(0, compileResult(nested(limit, L"(", L")")));
    EXPECT_EQ(-1, compileResult(nested(limit + 1, L"(", L")")));
    EXPECT_EQ(0, compileResult(nested(limit, L"abs(", L")")));
    EXPECT_EQ(-1, compileResult(nested(limit + 1, L"max(1,", L")")));
    EXPECT_EQ(-1, compileResult(nested(limit + 1, L"2*-", L"")));
    // Unclosed, so it would be refused at a small depth too; the point here is that the refusal
    // comes without overflowing the stack.
    EXPECT_EQ(-1, compileResult(nested(200000, L"(", L"")));
    EXPECT_EQ(-1, compileResult(nested(100000, L"-(", L")")));

    // A zone of three hundred members, then a text just over the limit.
    std::wstring zone;
    // The sum comes to 9189 characters, so the length limit can't go below that without breaking
    // this case.
    for (int i = 0; i < 300; ++i)
        zone += (i ? L"+" : L"") + std::wstring(L"[A_LONGISH_DEVICE_NAME_") + std::to_wstring(i) + L".AE]";
    EXPECT_EQ(0, compileResult(zone));
    std::wstring longText = L"1";
    // Two characters per turn end the text one or two past the limit, still a valid sum, so length
    // alone is what refuses it.
    while (longText.size() <= static_cast<size_t>(XCEvaluator::kMaxFormulaLength))
        longText += L"+1";
    EXPECT_EQ(-1, compileResult(longText));
}

TEST(FormulaCompiler, ProgramQueries) {
    XCEvaluator evaluator{XCWString(L"[A.X]+[B.Y]*[A.X]+f+g+f")};
    ASSERT_EQ(0, evaluator.compile());
    std::vector<XCToken> references;
    evaluator.getPolaca().listVariableReferences(references);
    // References keep their duplicates and their order in the text, while the formula names below
    // come once each, in order of first use.
    ASSERT_EQ(3u, references.size());
    EXPECT_EQ(L"A.X", w(references[0].getText()));
    EXPECT_EQ(L"B.Y", w(references[1].getText()));
    EXPECT_EQ(L"A.X", w(references[2].getText()));
    std::vector<XCWString> names;
    evaluator.getPolaca().collectFormulaNames(names);
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ(L"f", w(names[0]));
    EXPECT_EQ(L"g", w(names[1]));
    EXPECT_FALSE(evaluator.getPolaca().isSingleVariableReference());

    // reset makes the evaluator ready for another text.
    evaluator.reset();
    evaluator.setExpression(XCWString(L"[A.X]"));
    EXPECT_EQ(0, evaluator.compile());
    EXPECT_TRUE(evaluator.getPolaca().isSingleVariableReference());
}
