/*
 * Evaluates compiled formulas and checks the result code, whether there is a value, and the value
 * with its kind: 0 for a number, 1 for a boolean, 2 for a text. A code other than 0 doesn't rule
 * out a value, since many problems put a substitute number in its place and let the calculation go
 * on. Later tests vary where a reference gets its value, from live variables, logged rows or named
 * formulas, and who may read it. These sources are handed to the program as pointers, so the
 * objects behind them must outlive the evaluation.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FormulaTestSupport.h"
#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "formulas/FormulaReadAccess.h"
#include "formulas/FormulaSetCheck.h"
#include "foundation/xml/XmlDocument.h"

namespace {

// Expected outcome of one formula. hasValue false: no result value.
struct EvaluationCase {
    const wchar_t* text;
    int code;
    bool hasValue;
    // Ignored when hasValue is false. A boolean counts as 1 or 0, and a text as the number it
    // parses to, so "12.5" gives 12.5 and "abcdef" gives 0.
    double number;
    int kind;
};

std::string formulaName(const wchar_t* text) {
    const std::wstring t(text);
    return std::string(t.begin(), t.end());
}

template <typename Prepare> void checkEvaluations(const std::vector<EvaluationCase>& cases, Prepare prepare) {
    for (const EvaluationCase& c : cases) {
        const FormulaOutcome out = evaluateFormula(c.text, prepare);
        ASSERT_NE(-1, out.compiled) << formulaName(c.text);
        EXPECT_EQ(c.code, out.code) << formulaName(c.text);
        EXPECT_EQ(c.hasValue, out.hasValue) << formulaName(c.text);
        if (c.hasValue && out.hasValue) {
            // NaN is unequal even to itself, so the usual comparison would fail for an expected
            // NaN.
            if (std::isnan(c.number))
                EXPECT_TRUE(std::isnan(out.number)) << formulaName(c.text);
            else
                EXPECT_DOUBLE_EQ(c.number, out.number) << formulaName(c.text);
            EXPECT_EQ(c.kind, out.kind) << formulaName(c.text);
        }
    }
}

void checkEvaluations(const std::vector<EvaluationCase>& cases) {
    checkEvaluations(cases, [](XCEvaluator&) {});
}

const double kPi = 3.141592653589793;

class FormulaValues : public FormulaDriverFixture {};

} // namespace

// Formulas over no variable: operators, the value problems and the
// structural stops, with the quirks stored formulas were written against.
TEST(FormulaEvaluation, WithoutVariables) {
    // Division by zero yields 1 with code 10, so evaluation can go on: sqrt(-4)>0 compares the
    // substitute 1 with 0 and is true, still under code 17. A problem in the branch an if doesn't
    // take is dropped, so if(1>2,1/0,5) is 5 with code 0. Mixing kinds, as in 1==(1<2) or "abc"+1,
    // stops with no value. In 0.1+0.2==0.3 the sum is slightly above 0.3 in binary, and the
    // equality test doesn't forgive that.
    checkEvaluations({
        {L"1+2*3", 0, true, 7, 0},
        {L"-2^2", 0, true, 4, 0},
        {L"2^-2", 0, true, 0.25, 0},
        {L"2^3^2", 0, true, 64, 0},
        {L"8/2/2", 0, true, 2, 0},
        {L"-(2+3)", 0, true, -5, 0},
        {L"1/0", 10, true, 1, 0},
        {L"sqrt(-4)", 17, true, 1, 0},
        {L"sqrt(-4)>0", 17, true, 1, 1},
        {L"if(1>2,1/0,5)", 0, true, 5, 0},
        {L"if(1<2,1/0,5)", 10, true, 1, 0},
        {L"abc", 40, true, 1, 0},
        {L"abc+1", 40, true, 2, 0},
        {L"abc+1/0", 40, false, 0, 0},
        {L"\"abc\"+\"def\"", 0, true, 0, 2},
        {L"\"abc\"+1", 3, false, 0, 0},
        {L"2==2", 0, true, 1, 1},
        {L"(1<2)==(2<3)", 0, true, 1, 1},
        {L"1==(1<2)", 55, false, 0, 0},
        {L"1&&1", 59, false, 0, 0},
        {L"(1<2)&&(2<3)", 0, true, 1, 1},
        {L"!(1<2)", 0, true, 0, 1},
        {L"!1", 45, false, 0, 0},
        {L"1>0||2>1&&0>1", 0, true, 0, 1},
        {L"0.1+0.2==0.3", 0, true, 0, 1},
        {L"1<2<3", 47, false, 0, 0},
        {L"\"a\"==\"a\"", 0, true, 1, 1},
        {L"\"a\"!=\"b\"", 0, true, 1, 1},
        {L"\"a\"<\"b\"", 47, false, 0, 0},
        {L"-\"a\"", 14, false, 0, 0},
        {L"\"a\"*2", 7, false, 0, 0},
        {L"(1<2)+1", 3, false, 0, 0},
        {L"\"12.5\"", 0, true, 12.5, 2},
    });
}

// The functions, with their edge values and the results outside the 32-bit
// range that the sanitizer run must find defined.
TEST(FormulaEvaluation, Functions) {
    // exp(1000) overflows to infinity, and infinity minus infinity is NaN; the table writes NaN
    // into a formula that way.
    const double nan = std::nan("");
    // mod cuts its operands to whole numbers: 7.9 and 3.9 become 7 and 3, remainder 1, and a
    // divisor of 0.5 becomes 0 and gets the zero-divisor code 74. mod(1e20,7) first saturates to
    // 2147483647, whose remainder is 1. setbit(5,1,1) turns binary 101 into 111, which is 7.
    // 946684800 is the first second of 2000; one second earlier getyear answers -1. 1719791999 is
    // 30 June 2024, 23:59:59 UTC, hence the sums 6 + 30 and 23 + 59 + 59. normalize(1/0,5)
    // replaces the value but keeps code 10.
    checkEvaluations({
        {L"round(2.5)", 0, true, 2, 0},
        {L"round(-2.5)", 0, true, -2, 0},
        {L"round(2.6)", 0, true, 3, 0},
        {L"round(-2.6)", 0, true, -3, 0},
        {L"round(2.51)", 0, true, 3, 0},
        {L"trunc(-2.7)", 0, true, -2, 0},
        {L"mod(7,3)", 0, true, 1, 0},
        {L"mod(-7,3)", 0, true, -1, 0},
        {L"mod(7.9,3.9)", 0, true, 1, 0},
        {L"mod(5,0)", 74, true, 0, 0},
        {L"mod(5,0.5)", 74, true, 0, 0},
        {L"max(2,2)", 0, true, 2, 0},
        {L"min(2,2)", 0, true, 2, 0},
        {L"max(1,3)+min(1,3)", 0, true, 4, 0},
        {L"abs(-3)", 0, true, 3, 0},
        {L"atan2(1,0)", 0, true, kPi / 2, 0},
        {L"log10(-1)", 20, true, 0, 0},
        {L"log10(1000)", 0, true, 3, 0},
        {L"log(0)", 20, true, 0, 0},
        {L"exp(0)+cos(0)+sin(0)+tan(0)+atan(0)", 0, true, 2, 0},
        {L"asin(2)", 31, true, kPi / 2, 0},
        {L"acos(-2)", 34, true, 0, 0},
        {L"pi", 0, true, kPi, 0},
        {L"e()", 0, true, 2.718281828459045, 0},
        {L"if(1>0,2,\"t\")", 0, true, 2, 0},
        {L"if(1<0,2,\"t\")", 70, false, 0, 0},
        {L"if(1,2,3)", 71, false, 0, 0},
        {L"normalize(1/0,5)", 10, true, 5, 0},
        {L"normalize(4,\"t\")", 0, true, 4, 0},
        {L"normalize(1/0,\"t\")", 88, false, 0, 0},
        {L"bit(5,0)", 0, true, 1, 0},
        {L"bit(5,1)", 0, true, 0, 0},
        {L"bit(5,32)", 103, true, 0, 0},
        {L"bit(-1,0)", 104, true, 0, 0},
        {L"bit(-1,32)", 103, true, 0, 0},
        {L"bit(5,1)==1", 0, true, 0, 1},
        {L"setbit(5,1,1)", 0, true, 7, 0},
        {L"setbit(7,0,0)", 0, true, 6, 0},
        {L"setbit(5,1,2)", 107, true, 0, 0},
        {L"getyear(946684800)", 0, true, 2000, 0},
        {L"getyear(946684799)", 0, true, -1, 0},
        {L"getyear(0)", 0, true, -1, 0},
        {L"getyear(4102394327)", 0, true, 2099, 0},
        {L"getyear(4102394328)", 0, true, -1, 0},
        {L"getmonth(1719791999)+getday(1719791999)", 0, true, 6 + 30, 0},
        {L"gethour(1719791999)+getminute(1719791999)+getsecond(1719791999)", 0, true, 23 + 59 + 59, 0},
        {L"getyear(1/0)", 10, true, -1, 0},
        {L"secondsinperiod", 62, true, 1, 0},
        {L"beginyear+1", 62, true, 2, 0},
        // Outside the 32-bit range: saturated at its bounds, never undefined.
        {L"round(3e9)", 0, true, 2147483647, 0},
        {L"round(-3e9)", 0, true, -2147483648.0, 0},
        {L"trunc(1e300)", 0, true, 2147483647, 0},
        {L"trunc(-1e300)", 0, true, -2147483648.0, 0},
        {L"round(exp(1000)-exp(1000))", 0, true, 0, 0},
        {L"mod(-2147483648,-1)", 0, true, 0, 0},
        {L"mod(1e20,7)", 0, true, 1, 0},
        {L"mod(exp(1000),2)", 0, true, 1, 0},
        {L"bit(4294967296,0)", 104, true, 0, 0},
        {L"bit(4294967295,31)", 0, true, 1, 0},
        {L"bit(exp(1000)-exp(1000),0)", 104, true, 0, 0},
        {L"bit(1,exp(1000)-exp(1000))", 103, true, 0, 0},
        {L"setbit(4294967295,31,0)", 0, true, 2147483647, 0},
        {L"setbit(0,31,1)", 0, true, 2147483648.0, 0},
        {L"getyear(1e300)+getyear(-1e300)", 0, true, -2, 0},
        {L"getday(exp(1000)-exp(1000))", 0, true, -1, 0},
        {L"sqrt(exp(1000)-exp(1000))", 0, true, nan, 0},
    });
}

// "rand" stays within 0 to 1 and changes between draws.
TEST(FormulaEvaluation, RandomNumbers) {
    XCEvaluator evaluator{XCWString(L"rand")};
    ASSERT_EQ(0, evaluator.compile());
    double first = -1;
    bool changed = false;
    for (int i = 0; i < 50; ++i) {
        double value = -1;
        int kind = -1;
        ASSERT_EQ(0, evaluator.getPolaca().evaluateDouble(value, kind));
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
        if (i == 0)
            first = value;
        // The first round compares the value with itself, so a change can show from the second
        // draw on. The formula is compiled once, which means rand has to draw at evaluation.
        changed = changed || value != first;
    }
    EXPECT_TRUE(changed);
}

TEST_F(FormulaValues, LiveVariables) {
    // D.P is 2 here and D.AE 7.5. A known variable without a value counts as 1 with code 62, so
    // [D.EMPTY]*2 is 2, while a name that isn't found gives code 1 and no value at all. 1/0+[D.P]
    // and [D.P]+1/0 both come to 3 but report 62 and 10, so the order of operands decides the
    // code.
    checkEvaluations({
        {L"[D.P]*2", 0, true, 4, 0},
        {L"[D-1.P]", 0, true, 2, 0},
        {L"[NOPE.X]", 1, false, 0, 0},
        {L"[D.NOPE]", 1, false, 0, 0},
        {L"1+[NOPE.X]", 1, false, 0, 0},
        {L"[D.EMPTY]", 62, true, 1, 0},
        {L"[D.EMPTY]*2", 62, true, 2, 0},
        {L"[D.LABEL]", 0, true, 0, 2},
        {L"[D.LABEL]==\"abc\"", 0, true, 1, 1},
        {L"[D.BARE]", 1, false, 0, 0},
        {L"1/0+[D.P]", 62, true, 3, 0},
        {L"[D.P]+1/0", 10, true, 3, 0},
        {L"[D.P]>1&&[D.AE]<8", 0, true, 1, 1},
        {L"normalize([D.EMPTY],0)", 0, true, 0, 0},
        {L"[D.EMPTY]>0||[D.P]>0", 62, true, 1, 1},
        {L"[GOBACK@2:D.P]", 0, true, 2, 0},
    });
    const FormulaOutcome label = evaluateFormula(L"[D.LABEL]+\"d\"");
    EXPECT_EQ(0, label.code);
    EXPECT_EQ(L"abcd", label.text);
    EXPECT_EQ(2, label.kind);
}

// The property mask and the colon permission refuse references (code 1).
TEST_F(FormulaValues, MaskAndColonRefuse) {
    // Under the first mask D.P passes and D.STORED is refused; under the second D.STORED passes
    // and D.AE is refused. A refused reference looks the same as an unknown one: code 1 without a
    // value.
    const auto onlyBit2 = [](XCEvaluator& e) { e.setPropertyMask(2, -1); };
    const auto onlyBit4 = [](XCEvaluator& e) { e.setPropertyMask(4, -1); };
    const auto noColon = [](XCEvaluator& e) { e.getPolaca().setColonReferences(false); };
    checkEvaluations({{L"[D.P]", 0, true, 2, 0}, {L"[D.STORED]", 1, false, 0, 0}}, onlyBit2);
    checkEvaluations({{L"[D.STORED]", 0, true, 6, 0}, {L"[D.AE]", 1, false, 0, 0}}, onlyBit4);
    checkEvaluations({{L"[GOBACK@2:D.P]", 1, false, 0, 0}, {L"[D.P]", 0, true, 2, 0}}, noColon);
    EXPECT_THROW(XCEvaluator().setPropertyMask(34, -1), std::out_of_range);
}

// Over a logged row the cells stand in for the live values; text variables
// are still read live.
TEST_F(FormulaValues, LoggedRow) {
    XCLoggerInfo info;
    info.addVariable(XCWString(L"[D.P]"));
    info.addVariable(XCWString(L"D.AE"));
    LoggerDataRecord row(XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0), 2);
    // Cell 1 stays unset, so D.AE has no value in this row and yields the substitute 1 with code
    // 62, not its live value.
    row.setDouble(0, 10.0);
    const auto overRow = [&](XCEvaluator& e) {
        e.getPolaca().setLoggerInfo(&info);
        e.getPolaca().setRow(&row);
    };
    const auto withoutRow = [&](XCEvaluator& e) { e.getPolaca().setLoggerInfo(&info); };
    checkEvaluations(
        {
            {L"[D.P]*2", 0, true, 20, 0},
            {L"[D.AE]", 62, true, 1, 0},
            {L"[D.EMPTY]", 62, true, 1, 0}, // not a column of the set
            {L"[D.LABEL]", 0, true, 0, 2},
            {L"[NOPE.X]", 1, false, 0, 0},
        },
        overRow);
    checkEvaluations({{L"[D.P]", 62, true, 1, 0}}, withoutRow);
    // Unset cells now count as 0 with code 0, so [D.P]+[D.AE] is 10 + 0. The lambdas hold info by
    // reference and pick up the change.
    info.setZeroWhenMissing(true);
    checkEvaluations({{L"[D.P]+[D.AE]", 0, true, 10, 0}}, overRow);
    checkEvaluations({{L"[D.P]", 0, true, 0, 0}}, withoutRow);
}

namespace {

// Lets a formula read every variable but the ones named.
class RefusingReadAccess : public FormulaReadAccess {
public:
    explicit RefusingReadAccess(const wchar_t* refused) : m_refused(refused) {}
    // The reference arrives without brackets, as in D.AE, and must equal the refused text exactly.
    // Refused calls are counted too, which the tests use to see how often a check is made.
    bool mayRead(const XCDriver& driver, const XCWString& reference) const override {
        ++calls;
        return std::wstring(reference.data()) != m_refused;
    }
    mutable int calls = 0;

private:
    std::wstring m_refused;
};

// Refuses its first answers, as a check that a lock not had in time fails,
// then lets every variable be read.
class AtFirstRefusingReadAccess : public FormulaReadAccess {
public:
    explicit AtFirstRefusingReadAccess(int refusals) : m_refusals(refusals) {}
    // With one refusal the counter reads 1 at the first call, which refuses, and 0 at the second,
    // which allows; from then on it stays below 0.
    bool mayRead(const XCDriver&, const XCWString&) const override { return m_refusals-- <= 0; }

private:
    mutable int m_refusals;
};

// One evaluation of the compiled program over a row (null: before the set).
struct RowOutcome {
    int code;
    double number;
};

// Sets the record set, row and scope, evaluates, and clears them again, so the evaluator keeps no
// pointer to a row or scope that goes away before it does.
RowOutcome overRow(XCEvaluator& evaluator, const XCLoggerInfo& info, const LoggerDataRecord* row,
                   XCPolacaRowScope* scope) {
    XCPolaca& polaca = evaluator.getPolaca();
    polaca.setLoggerInfo(&info);
    polaca.setRow(row);
    polaca.setRowScope(scope);
    RowOutcome out{-1, 0.0};
    int kind = -1;
    out.code = polaca.evaluateDouble(out.number, kind);
    polaca.setRowScope(nullptr);
    polaca.setRow(nullptr);
    polaca.setLoggerInfo(nullptr);
    return out;
}

} // namespace

// A pass over a record set resolves each reference once and reads every row
// through it; what it resolved serves no other set, reader, program, mask
// or registry than its own.
TEST_F(FormulaValues, RowScopeResolvesOncePerPassAndServesOnlyItsOwnSetAndReader) {
    XCLoggerInfo info;
    info.addVariable(XCWString(L"D.P"));
    info.addVariable(XCWString(L"D.AE"));
    info.addVariable(XCWString(L"E.P"));
    std::vector<LoggerDataRecord> rows;
    for (int i = 1; i <= 3; ++i) {
        rows.emplace_back(XCDateTime(2024, 3, 1, 0, i, 0, 0, 0), 3);
        rows.back().setDouble(0, 10.0 * i);
        rows.back().setDouble(1, i);
        rows.back().setDouble(2, 100.0 * i);
    }
    rows[2] = LoggerDataRecord(rows[2].date, 3);
    rows[2].setDouble(0, 30.0);

    XCEvaluator evaluator{XCWString(L"[D.P]+[D.AE]")};
    ASSERT_EQ(0, evaluator.compile());
    RefusingReadAccess everything(L"");
    evaluator.getPolaca().setReadAccess(&everything);
    {
        // Each row's cells, the references checked at the first row only.
        XCPolacaRowScope scope(info, &everything);
        // The rows add up to 10 + 1 and 20 + 2; the third has no D.AE, so 30 plus the substitute 1
        // gives 31 with code 62. The scope must therefore remember where a column is, not what it
        // held.
        const struct {
            int code;
            double number;
        } expected[] = {{0, 11.0}, {0, 22.0}, {62, 31.0}};
        for (size_t i = 0; i < rows.size(); ++i) {
            const RowOutcome out = overRow(evaluator, info, &rows[i], &scope);
            EXPECT_EQ(expected[i].code, out.code) << i;
            EXPECT_DOUBLE_EQ(expected[i].number, out.number) << i;
        }
        // Two references, one check apiece over three rows; checking at each row would make six.
        EXPECT_EQ(2, everything.calls);
        // Before the set, without a row: no value, as without a scope.
        EXPECT_EQ(62, overRow(evaluator, info, nullptr, &scope).code);

        // Another reader is checked anew, never answered by this reader's
        // resolutions.
        RefusingReadAccess withoutEnergy(L"D.AE");
        evaluator.getPolaca().setReadAccess(&withoutEnergy);
        EXPECT_EQ(1, overRow(evaluator, info, &rows[0], &scope).code);
        evaluator.getPolaca().setReadAccess(&everything);

        // Another set reads its own columns.
        XCLoggerInfo swapped;
        // As many columns as before but in another order, so comparing column counts wouldn't
        // reveal the change. Read by its own columns, the row gives 50 + 4 = 54; with the old
        // positions it would give 4 + 999 = 1003.
        swapped.addVariable(XCWString(L"D.AE"));
        swapped.addVariable(XCWString(L"D.STORED"));
        swapped.addVariable(XCWString(L"D.P"));
        LoggerDataRecord row(rows[0].date, 3);
        row.setDouble(0, 4.0);
        row.setDouble(1, 999.0);
        row.setDouble(2, 50.0);
        EXPECT_DOUBLE_EQ(54.0, overRow(evaluator, swapped, &row, &scope).number);

        // So does the next pass over a set of as many columns.
        XCPolacaRowScope next(swapped, &everything);
        EXPECT_DOUBLE_EQ(11.0, overRow(evaluator, info, &rows[0], &scope).number);
        EXPECT_DOUBLE_EQ(54.0, overRow(evaluator, swapped, &row, &next).number);

        // Another mask refuses what the old one let through.
        evaluator.getPolaca().setPropertyMask(XCVSFlagSet().set(4));
        // The references were resolved in this scope under the old mask; D.AE doesn't pass the new
        // one, so the earlier resolutions can't be reused.
        EXPECT_EQ(1, overRow(evaluator, info, &rows[0], &scope).code);
    }
    {
        // A refusal holds for its row alone.
        XCEvaluator sum{XCWString(L"[D.P]+[D.AE]")};
        ASSERT_EQ(0, sum.compile());
        // The first check is refused, so the first row fails with code 1. If the scope kept that
        // refusal, the second row could not reach 20 + 2 = 22.
        AtFirstRefusingReadAccess once(1);
        sum.getPolaca().setReadAccess(&once);
        XCPolacaRowScope scope(info, &once);
        EXPECT_EQ(1, overRow(sum, info, &rows[0], &scope).code);
        EXPECT_DOUBLE_EQ(22.0, overRow(sum, info, &rows[1], &scope).number);
    }
    {
        // Another program at the same positions reads its own references.
        XCEvaluator other{XCWString(L"[D.P]-[D.AE]")};
        ASSERT_EQ(0, other.compile());
        XCPolacaRowScope scope(info);
        EXPECT_DOUBLE_EQ(9.0, overRow(other, info, &rows[0], &scope).number);
        other.reset();
        // The operator keeps its place while the two references trade theirs: 10 - 1 = 9 becomes 1
        // - 10 = -9. Resolutions found by position alone would give 9 again.
        other.setExpression(XCWString(L"[D.AE]-[D.P]"));
        ASSERT_EQ(0, other.compile());
        EXPECT_DOUBLE_EQ(-9.0, overRow(other, info, &rows[0], &scope).number);
    }
    {
        // A driver that leaves (a reload) is no longer read within the
        // same pass.
        std::unique_ptr<TestDriver> e(new TestDriver(GivenTable{new FormulaVars()}));
        e->setName(L"E");
        e->setId(L"E-1");
        e->registerName();
        XCEvaluator fromE{XCWString(L"[E.P]-[D.P]")};
        ASSERT_EQ(0, fromE.compile());
        XCPolacaRowScope scope(info);
        EXPECT_DOUBLE_EQ(90.0, overRow(fromE, info, &rows[0], &scope).number);
        // Destroys the driver. The second row still has a cell for E.P, yet the scope may not
        // answer from its earlier resolution, which belongs to a driver that is gone.
        e.reset();
        EXPECT_EQ(1, overRow(fromE, info, &rows[1], &scope).code);
    }
}

// evaluateDouble: DBL_MIN without a value, a text parsed as a number.
TEST_F(FormulaValues, EvaluateDouble) {
    // DBL_MIN, the smallest positive normal double and not a negative one, marks the lack of a
    // value, together with kind -1.
    const struct {
        const wchar_t* text;
        int code;
        double value;
        int kind;
    } cases[] = {{L"[NOPE.X]", 1, DBL_MIN, -1},
                 {L"\"12.5\"", 0, 12.5, 2},
                 {L"[D.P]<3", 0, 1.0, 1},
                 {L"1&&1", 59, DBL_MIN, -1}};
    for (const auto& c : cases) {
        XCEvaluator evaluator{XCWString(c.text)};
        ASSERT_NE(-1, evaluator.compile());
        double value = 0;
        int kind = -5;
        EXPECT_EQ(c.code, evaluator.getPolaca().evaluateDouble(value, kind)) << formulaName(c.text);
        EXPECT_EQ(c.value, value) << formulaName(c.text);
        EXPECT_EQ(c.kind, kind) << formulaName(c.text);
    }
}

// A compiled formula follows the live value from one evaluation to the
// next.
TEST_F(FormulaValues, EvaluatesRepeatedly) {
    XCEvaluator evaluator{XCWString(L"[D.P]*10")};
    ASSERT_EQ(0, evaluator.compile());
    for (double v : {1.0, 2.5, -4.0}) {
        // The new value is written to the variable behind D.P after compiling, so the program must
        // fetch it at each evaluation rather than keep the first.
        setValue(device, kFormulaCodePower, v);
        double out = 0;
        int kind = -1;
        EXPECT_EQ(0, evaluator.getPolaca().evaluateDouble(out, kind));
        EXPECT_DOUBLE_EQ(v * 10, out);
    }
}

// A formula that arrives with a request reads only what its user may see;
// without an access check every variable is read.
TEST_F(FormulaValues, ReadAccessOfAUser) {
    RefusingReadAccess access(L"D.AE");
    const auto asUser = [&](XCEvaluator& e) { e.getPolaca().setReadAccess(&access); };
    checkEvaluations({{L"[D.P]+1", 0, true, 3, 0}, {L"[D.P]+[D.AE]", 1, false, 0, 0}}, asUser);
    // One check for the first formula and two for the second, as the refused D.AE is asked about
    // too.
    EXPECT_EQ(3, access.calls);
    checkEvaluations({{L"[D.P]+[D.AE]", 0, true, 9.5, 0}});

    // Named formulas read with the same user.
    XmlDocument document;
    ASSERT_TRUE(document.parse("<f><formule><name>energy</name><text>[D.AE]</text></formule></f>"));
    // Reached through a name, the refusal keeps code 1 but the name gets the substitute 1; the
    // direct reference above had no value.
    checkEvaluations({{L"energy", 1, true, 1, 0}}, [&](XCEvaluator& e) {
        e.getPolaca().setReadAccess(&access);
        e.getPolaca().setFormulaDocument(&document);
    });
}

// Identifiers are named formulas of a formula document.
TEST_F(FormulaValues, NamedFormulas) {
    XmlDocument document;
    ASSERT_TRUE(document.parse("<formulas>"
                               "<formule><name>a</name><text>2*b</text></formule>"
                               "<formule><name>b</name><text>[D.P]+1</text></formule>"
                               "<formule><name>bad</name><text>1+</text></formule>"
                               "<formule><name>self</name><text>self+1</text></formule>"
                               "<formule><name>gone</name><text>[NOPE.X]</text></formule>"
                               "<formule><name>empty</name><text>[D.EMPTY]</text></formule>"
                               "<formule><name>test</name><text>[D.P]&gt;1</text></formule>"
                               "</formulas>"));
    const auto withDocument = [&](XCEvaluator& e) { e.getPolaca().setFormulaDocument(&document); };
    // a is 2*b and b is 2 + 1, so a is 6 and a+1 is 7. For self the innermost name yields the
    // substitute 1 and the 32 levels above add 1 each, which makes 33 under code 40. A name whose
    // formula fails also yields 1, so empty*3 is 3.
    checkEvaluations(
        {
            {L"a+1", 0, true, 7, 0},
            {L"bad", 43, true, 1, 0},
            {L"self", 40, true, 33, 0}, // 32 levels deep, then unresolved
            {L"missing", 40, true, 1, 0},
            {L"gone", 1, true, 1, 0},
            {L"empty*3", 62, true, 3, 0},
            {L"test", 0, true, 1, 0}, // a boolean named formula yields a number
        },
        withDocument);

    XCEvaluator evaluator{XCWString(L"gone+missing+gone")};
    evaluator.getPolaca().setFormulaDocument(&document);
    ASSERT_EQ(0, evaluator.compile());
    XCVSValue* value = nullptr;
    int kind = -1;
    EXPECT_EQ(1, evaluator.getPolaca().evaluate(value, kind));
    delete value;
    // Two entries for three failures: a name is listed once, in order of first use.
    ASSERT_EQ(2u, evaluator.getPolaca().getUnresolved().size());
    EXPECT_EQ(L"gone", w(evaluator.getPolaca().getUnresolved()[0].getText()));
    EXPECT_EQ(L"missing", w(evaluator.getPolaca().getUnresolved()[1].getText()));
}

// Named formulas that name each other twice over would double their work at
// every level; one evaluation stops after a fixed number of them.
TEST(FormulaEvaluation, NamedFormulaWorkIsBounded) {
    XmlDocument document;
    ASSERT_TRUE(document.parse("<f><formule><name>x</name><text>y+y</text></formule>"
                               "<formule><name>y</name><text>x*x</text></formule></f>"));
    XCEvaluator evaluator{XCWString(L"x")};
    evaluator.getPolaca().setFormulaDocument(&document);
    ASSERT_EQ(0, evaluator.compile());
    // Each level doubles the calls, so a depth limit of 32 alone could let about 2^32 of them
    // through. The second round must end as the first did.
    for (int round = 0; round < 2; ++round) {
        XCVSValue* value = nullptr;
        int kind = -1;
        EXPECT_EQ(40, evaluator.getPolaca().evaluate(value, kind));
        EXPECT_NE(nullptr, value);
        delete value;
        ASSERT_EQ(2u, evaluator.getPolaca().getUnresolved().size());
    }
}

TEST(FormulaSets, CirclesMissingNamesAndSyntax) {
    const auto names = [](std::initializer_list<const wchar_t*> list) {
        std::vector<XCWString> out;
        for (const wchar_t* t : list)
            out.push_back(XCWString(t));
        return out;
    };
    // The answers are 1 for a circle, 2 for a name that isn't in the set and 3 for a syntax error;
    // -1 as the count checks the whole set.
    EXPECT_EQ(1, checkFormulaSet(names({L"A", L"B"}), names({L"B+1", L"A*2"}), -1));
    EXPECT_EQ(2, checkFormulaSet(names({L"A"}), names({L"C"}), -1));
    // B and C both use D, which is shared use and not a circle, so D may be reached twice.
    EXPECT_EQ(0, checkFormulaSet(names({L"A", L"B", L"C", L"D"}), names({L"B+C", L"D", L"D", L"1"}), -1));
    EXPECT_EQ(3, checkFormulaSet(names({L"A", L"B"}), names({L"B", L"1+"}), -1));
    EXPECT_EQ(1, checkFormulaSet(names({L"A"}), names({L"A"}), -1));
    // Only the first count names are checked.
    EXPECT_EQ(0, checkFormulaSet(names({L"A", L"B"}), names({L"1", L"X"}), 1));
    EXPECT_EQ(2, checkFormulaSet(names({L"A", L"B"}), names({L"1", L"X"}), 2));
}

TEST(FormulaSets, ErrorTextIds) {
    // Codes 1, 39 and 61 map to 32555 plus the code, but 62, 65 and 107 have ids outside that sum.
    // 0 and 108 share 32617, the id the sum would have given 62.
    const int cases[][2] = {{1, 32556},   {61, 32616}, {62, 32740}, {65, 33934},
                            {107, 35767}, {0, 32617},  {39, 32594}, {108, 32617}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], formulaErrorTextId(c[0])) << c[0];
    XCWString text;
    formulaErrorText(10, text);
    EXPECT_EQ(L"IDS_32565", w(text));
}
