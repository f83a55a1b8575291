#pragma once

#include "foundation/text/XCStringT.h"

class XCEvaluator;

// Naming a configured formula that cannot work: the one line that says
// which file, which owner (a group's variable, a zone's, a discriminator's
// condition, an event), which formula and why, and the one line that says
// when it works again.
//
// The lines read
//   "<file>: <owner>: formula '<formula>' cannot work: <why>; <consequence>"
//   "<file>: <owner>: formula '<formula>' works now"
// ("<file>: " left out when the owner came from no file).

// Where the compiler of the evaluator stopped, after a failed compile:
// "its syntax breaks at character N, at '<text from there>'", or "... at
// its end".
XCWString formulaSyntaxProblem(const XCEvaluator& evaluator);

// Why a live formula text cannot be evaluated as it stands: it is empty,
// its syntax breaks (formulaSyntaxProblem), it names something that is no
// function (a live formula has no named formulas to resolve it), or it
// reads a variable no device has ("no device has the variable
// '<reference>'", the first such). Empty when none of these holds.
// qualifiedReferences as the evaluator's setAllowQualifiedReferences.
XCWString formulaTextProblem(const XCWString& text, bool qualifiedReferences = true);

// formulaTextProblem without the references: what the text alone says.
XCWString formulaCompileProblem(const XCWString& text);

// formulaTextProblem for a live formula whose compile failed (code -1) or
// whose evaluation answered a refused reference (1) or an unresolved name
// (40); empty for any other code, which says nothing about the formula
// itself (a variable without a value, a division by zero, ...).
XCWString formulaEvaluationProblem(const XCWString& text, int code);

// Write the lines above through the sink.
void reportFormulaProblem(const XCWString& file, const XCWString& owner, const XCWString& formula,
                          const XCWString& why, const wchar_t* consequence);
void reportFormulaWorks(const XCWString& file, const XCWString& owner, const XCWString& formula);

// A setting of the same owner that cannot work as written (a gate naming a
// discriminator or condition that does not exist), in a line of the same
// form:
//   "<file>: <owner>: <setting> '<value>' cannot work: <why>; <consequence>"
void reportSettingProblem(const XCWString& file, const XCWString& owner, const wchar_t* setting,
                          const XCWString& value, const XCWString& why, const wchar_t* consequence);
// Any other line about a configured owner, through the same sink, so that
// it comes at every load as the formula lines do: "<file>: <owner>: <text>".
void reportOwnerLine(const XCWString& file, const XCWString& owner, const XCWString& text);

// The state of one configured formula between its checks: a problem is
// named once while it stays the same (a thread that retries the formula
// checks it at every try), a different problem once more, and the end of a
// named problem once. Not thread-safe: its owner serialises the checks.
class FormulaProblemWatch {
public:
    // why empty: the formula works. True when a line was written.
    bool update(const XCWString& file, const XCWString& owner, const XCWString& formula, const XCWString& why,
                const wchar_t* consequence);
    bool hasProblem() const { return !m_named.isEmpty(); }
    const XCWString& problem() const { return m_named; }

private:
    XCWString m_named;
};

// Where the lines go: the log by default. The daemon installs a sink that
// also prints them where it prints its other lines, once its log is quiet.
// Null restores the default.
using FormulaLineSink = void (*)(const XCWString& line);
void setFormulaLineSink(FormulaLineSink sink);
