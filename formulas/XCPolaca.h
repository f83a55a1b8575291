#pragma once

#include <cstdint>
#include <vector>

#include "foundation/time/XCDateTime.h"
#include "formulas/XCToken.h"
#include "model/values/XCVSFlagSet.h"

class FormulaReadAccess;
class LoggerDataRecord;
class XCDriverVariable;
class XCLoggerInfo;
class XCVSValue;
struct VariableInfo;
class XmlDocument;

// The variable references of one program resolved for the rows of one
// logged record set: that each reference may be read (bound, described,
// allowed by the read access, sharing a flag with the property mask, within
// the colon rule) and which column of the set holds it; a reference refused
// is checked again at the next row. The caller opens a
// scope for one pass over one set, for one reader, and hands it to the
// XCPolaca for the evaluations of that pass (XCPolaca::setRowScope); the
// first row resolves each reference and the others reuse it. A scope never
// outlives its pass: a new set, reader or answer opens a new one. What it
// holds is dropped as soon as the program, its mask or colon rule change,
// when a driver enters or leaves the registry (a reload), and it is not used
// for an evaluation over another set or with another read access than its
// own. The set's description and the read access must outlive the scope and
// the set's columns stay as they are meanwhile.
class XCPolacaRowScope {
public:
    explicit XCPolacaRowScope(const XCLoggerInfo& info, const FormulaReadAccess* access = nullptr)
        : m_info(info), m_access(access) {}
    XCPolacaRowScope(const XCPolacaRowScope&) = delete;
    XCPolacaRowScope& operator=(const XCPolacaRowScope&) = delete;

private:
    friend class XCPolaca;

    struct Resolution {
        enum State : uint8_t {
            Unresolved, // not looked at yet, or refused at the last row
            Live,       // read as without a scope at every row (a text)
            Column      // the set's column (-1: not a column of the set)
        };
        State state = Unresolved;
        int column = -1;
    };

    const XCLoggerInfo& m_info;
    const FormulaReadAccess* m_access;
    // What the resolutions were made for: the program's version, the
    // registry's count of changes and the set's column count.
    uint64_t m_program = 0;
    uint64_t m_registry = 0;
    int m_columns = -1;
    // By position in the program.
    std::vector<Resolution> m_resolutions;
};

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
// shares a property flag with the mask may be read. Over the rows of one set
// a row scope (XCPolacaRowScope) resolves each reference once for the pass.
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

    void setPropertyMask(const XCVSFlagSet& mask);
    const XCVSFlagSet& getPropertyMask() const { return m_propertyMask; }
    void setColonReferences(bool allowed);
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
    // The scope of the pass the row evaluations belong to; null for none.
    // Not owned. It serves only evaluations over a row (or the readings
    // before the set) of its own set with its own read access; live
    // evaluations never use it.
    void setRowScope(XCPolacaRowScope* scope) { m_rowScope = scope; }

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
    // The program, its mask or colon rule changed: resolutions made for the
    // old one no longer hold.
    void programChanged();
    // The reference at a position of the program, through the row scope
    // when it serves this evaluation.
    int resolveVariableAt(size_t position, const XCToken& reference, XCVSValue*& value);
    // The checks every reference passes before it is read: 0, or 1 refused.
    int checkReference(const XCToken& reference, XCDriverVariable& variable, VariableInfo& info) const;
    // The column of the logger info whose reference is the text; -1 none.
    int columnOf(const XCWString& text) const;
    // A number read from a column of the row (or without a row, before
    // the set); column -1 is not a column of the set.
    int rowValue(int column, XCVSValue*& value) const;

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
    XCPolacaRowScope* m_rowScope;
    // Process-wide unique per program, mask and colon rule.
    uint64_t m_version;
    // How deep this object sits in a chain of named formulas, and the count
    // of named formulas evaluated by the outermost evaluation (its own
    // counter, or the outermost's while nested).
    int m_namedDepth;
    int m_namedEvaluations;
    int* m_namedCounter;
};
