#pragma once

#include <cstdint>
#include <vector>

#include "foundation/time/XCDateTime.h"
#include "formulas/XCToken.h"
#include "model/values/XCVSFlagSet.h"

class FormulaReadAccess;
class LoggerDataRecord;
class XCLoggerInfo;
class XCVSValue;
class XmlDocument;

// A compiled formula: the program in postfix order that XCEvaluator::compile
// builds, and the stack machine that evaluates it.
//
// Evaluation yields a result code, a value and its kind (0 number,
// 1 boolean, 2 text). Code 0 is success; 62 says the result depends on a
// missing value (a variable without value, a period keyword without period,
// a day without sunrise or sunset); 1 a refused variable reference; 40 an
// unresolved named formula; 41 and 42 an empty or broken program; 43 a named
// formula that does not compile; the other codes belong to the operators and
// functions (a too-few, a bad-operand and a value-problem code each, listed
// by formulaErrorText). A value problem (division by zero, square root of a
// negative number, ...) substitutes 1.0 for the offending argument, marks
// the result invalid, remembers its code and goes on, so the result still
// carries a value; structural problems stop at once without a value.
//
// Variable references bind anew at every evaluation: against the live values
// of the drivers, or, while a logger info is set, against one row of a
// logged record set. Without a read access every variable that exists and
// shares a property flag with the mask may be read.
//
// One object is evaluated by one thread at a time; the owner serialises it.
class XCPolaca {
public:
    // Deepest nesting of named formulas one evaluation follows, and how many
    // named formulas one evaluation evaluates in all (a formula that names
    // another twice doubles the work at every level). Past either the name
    // counts as unresolved (40).
    static const int kMaxNamedFormulaDepth = 32;
    static const int kMaxNamedFormulaEvaluations = 1024;
    // The code of a result that depends on a missing value.
    static const int kCodeMissingValue = 62;

    XCPolaca();
    XCPolaca(const XCPolaca& other);
    XCPolaca& operator=(const XCPolaca& other);
    virtual ~XCPolaca();

    // Empties program and stack, drops the formula document, the logger
    // info, the row and the read access, restores the property mask to all
    // bits and allows ':' references. The unresolved names and the period
    // stay.
    void reset();

    // ---- compiling ----

    // Appends operands to the program, stacks operators by precedence, and
    // releases them at ")", "," and the end of the text.
    void emit(const XCToken& token);
    // -1 for an empty or unfinished program, 1 when the last operation is a
    // comparison or a logical operator, 0 otherwise.
    int resultKind() const;
    // Precedence of an operator or keyword code; -1 for anything else.
    static int operatorPrecedence(int32_t code);

    const std::vector<XCToken>& getProgram() const { return m_program; }
    // Copies of the variable references of the program, in program order,
    // duplicates included.
    void listVariableReferences(std::vector<XCToken>& out) const;
    // The distinct identifier texts of the program, in program order.
    void collectFormulaNames(std::vector<XCWString>& out) const;
    // The program is one variable reference.
    bool isSingleVariableReference() const;

    // ---- evaluating ----

    // The result value is new and the caller's, or null.
    int evaluate(XCVSValue*& result, int& resultKind);
    // The result as a double; DBL_MIN when there is no value.
    int evaluateDouble(double& result, int& resultKind);

    // 0 with a value or none, 1 refused, 62 without value.
    int resolveVariable(const XCToken& reference, XCVSValue*& value);
    // The code of the named formula's evaluation, 40 or 43.
    int evaluateNamedFormula(const XCWString& name, XCVSValue*& value);
    void addUnresolved(const XCToken& token);
    const std::vector<XCToken>& getUnresolved() const { return m_unresolved; }

    void setPropertyMask(const XCVSFlagSet& mask) { m_propertyMask = mask; }
    const XCVSFlagSet& getPropertyMask() const { return m_propertyMask; }
    void setColonReferences(bool allowed) { m_colonReferences = allowed; }
    bool getColonReferences() const { return m_colonReferences; }
    void setFormulaDocument(const XmlDocument* document) { m_document = document; }
    void setLoggerInfo(const XCLoggerInfo* info) { m_loggerInfo = info; }
    void setRow(const LoggerDataRecord* row) { m_row = row; }
    // UTC dates read by the period keywords; invalid dates mean no period.
    void setPeriod(const XCDateTime& begin, const XCDateTime& end) {
        m_periodBegin = begin;
        m_periodEnd = end;
    }
    // Binds every reference with the given access check; null binds without
    // one. Not owned: it must outlive the evaluations.
    void setReadAccess(const FormulaReadAccess* access) { m_readAccess = access; }

    // The sun's rise or set for the current UTC date at a place (longitude
    // east, latitude north, in degrees), as a local date-time. 1 with a
    // time; -2 when the sun does not rise that day, -1 when it does not set.
    static int computeSunrise(double longitude, double latitude, XCDateTime& local);
    static int computeSunset(double longitude, double latitude, XCDateTime& local);

private:
    friend class XCPolacaMachine;

    void pushOperator(const XCToken& token);
    void closeParenthesis();
    void closeArgument();
    void flushStack();

    std::vector<XCToken> m_program;
    std::vector<XCToken> m_stack;
    std::vector<XCToken> m_unresolved;
    const XmlDocument* m_document;
    const XCLoggerInfo* m_loggerInfo;
    const LoggerDataRecord* m_row;
    XCDateTime m_periodBegin;
    XCDateTime m_periodEnd;
    bool m_colonReferences;
    XCVSFlagSet m_propertyMask;
    const FormulaReadAccess* m_readAccess;
    // How deep this object sits in a chain of named formulas, and the count
    // of named formulas evaluated by the outermost evaluation (its own
    // counter, or the outermost's while nested).
    int m_namedDepth;
    int m_namedEvaluations;
    int* m_namedCounter;
};
