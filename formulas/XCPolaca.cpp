/*
 * Turns tokens into a postfix program and runs that program on a stack of operands. Tokens arrive
 * one at a time through emit(), which sends operands straight to the program and holds operators
 * on m_stack until precedence, a comma, a bracket or the end releases them. evaluate() then reuses
 * m_stack for operands, so compiling must be finished before it starts. Variables are read live or
 * from a logger row, and named formulas are compiled and run by a nested evaluator. A result can
 * come with a non-zero code: doubtful operands carry an invalid flag and evaluation goes on where
 * it can.
 */
#include "formulas/XCPolaca.h"

#include <atomic>
#include <cfloat>
#include <cwchar>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/XCDriverVariable.h"
#include "formulas/FormulaReadAccess.h"
#include "formulas/SunEvent.h"
#include "formulas/XCEvaluator.h"
#include "foundation/text/Rounding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValueDOUBLE.h"
#include "model/values/XCVSValueWCHAR.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVariable.h"

namespace {

// Precedences of the codes 3 to 89.
int polacaPrecedenceOf(int32_t code) {
    // The -1 here and at the end marks codes that are not part of the operator scheme.
    if (code < XCToken::CodePlus || code > XCToken::CodeSetbit)
        return -1;
    // Functions and value keywords bind tightest, so the next operator to arrive moves them into
    // the program before it is stacked itself.
    if ((code >= XCToken::CodeSqrt && code <= XCToken::CodeLog10) || code == XCToken::CodeAtan2 ||
        code >= XCToken::CodePi)
        return 8;
    switch (code) {
    // The signs rank above the power operator, so -2^2 compiles to 2, negate, 2, power and gives
    // 4, not -4.
    case XCToken::CodeNegate:
    case XCToken::CodeNot:
        return 7;
    case XCToken::CodePower:
        return 6;
    case XCToken::CodeTimes:
    case XCToken::CodeDivide:
        return 5;
    case XCToken::CodePlus:
    case XCToken::CodeMinus:
        return 4;
    // An open bracket ranks below the real operators, which start at 2. That stops the popping
    // loop in pushOperator() at the bracket and keeps operators outside it from being released
    // early.
    case XCToken::CodeOpen:
    case XCToken::CodeComma:
        return 1;
    case XCToken::CodeClose:
        return 0;
    default:
        break;
    }
    if (code >= XCToken::CodeLess && code <= XCToken::CodeNotEqual)
        return 3;
    if (code == XCToken::CodeAnd || code == XCToken::CodeOr)
        return 2;
    return -1;
}

// Brackets and commas are steered by emit() before it asks this; run() uses the same test to
// decide what goes to operate(), so both must agree on what an operator is.
bool polacaIsOperatorCode(int32_t code) {
    return (code >= XCToken::CodePlus && code <= XCToken::CodeNegate) ||
           (code >= XCToken::CodeSqrt && code <= XCToken::CodeLog10) ||
           (code >= XCToken::CodeLess && code <= XCToken::CodeAtan2) ||
           (code >= XCToken::CodePi && code <= XCToken::CodeSetbit);
}

// A null value counts as not text, so callers may ask before they know whether they got a value.
bool isTextValue(const XCVSValue* value) {
    return value && (value->getType() & XCVSValue::FamilyMask) == XCVSValue::FamilyText;
}

// The copy has the source's own type, and the caller owns it.
XCVSValue* copyOfValue(const XCVSValue& source) {
    XCVSValue* copy = XCVSValue::cloneEmpty(&source);
    copy->assign(source);
    return copy;
}

// The C library's generator is shared by the whole process; one lock keeps
// evaluations on several threads from using it at once.
std::mutex& formulaRandomLock() {
    // A function-local static is initialised once even when several threads arrive together, so
    // the lock itself needs no setup.
    static std::mutex lock;
    return lock;
}

// A version no program had before, in the whole process: a row scope made
// for a program that was changed or destroyed never matches another.
uint64_t newProgramVersion() {
    static std::atomic<uint64_t> last{0};
    // fetch_add returns the old count, so the first version is 1 and two threads cannot draw the
    // same number.
    return last.fetch_add(1) + 1;
}

} // namespace

// ---- construction ----

XCPolaca::XCPolaca()
    : m_document(nullptr), m_loggerInfo(nullptr), m_row(nullptr), m_colonReferences(true),
      m_readAccess(nullptr), m_rowScope(nullptr), m_version(newProgramVersion()), m_namedDepth(0),
      m_namedEvaluations(0), m_namedCounter(nullptr) {
    // All bits set means that a variable with at least one flag passes the mask test in
    // checkReference().
    m_propertyMask.set();
}

// The delegated constructor gives the members that the assignment leaves alone their defaults, so
// a copy starts without row, logger info, read access or row scope.
XCPolaca::XCPolaca(const XCPolaca& other) : XCPolaca() {
    *this = other;
}

// Only program, stack, mask and document are taken over. The evaluation context of the target
// stays, and the copied program gets a version of its own, so a row scope filled for the source
// does not match it.
XCPolaca& XCPolaca::operator=(const XCPolaca& other) {
    if (this == &other)
        return *this;
    m_program = other.m_program;
    m_stack = other.m_stack;
    m_propertyMask = other.m_propertyMask;
    m_document = other.m_document;
    programChanged();
    return *this;
}

XCPolaca::~XCPolaca() = default;

void XCPolaca::reset() {
    m_program.clear();
    m_stack.clear();
    m_document = nullptr;
    m_loggerInfo = nullptr;
    m_row = nullptr;
    m_readAccess = nullptr;
    m_propertyMask.set();
    m_colonReferences = true;
    m_rowScope = nullptr;
    programChanged();
}

// Must follow each change that could alter what a program position refers to or whether its
// variable is accepted, because resolveVariableAt() trusts its stored columns as long as the
// version is the same.
void XCPolaca::programChanged() {
    m_version = newProgramVersion();
}

// The mask decides which variables are refused, and a stored column implies that the check was
// passed. The new version forces the check to be made again.
void XCPolaca::setPropertyMask(const XCVSFlagSet& mask) {
    m_propertyMask = mask;
    programChanged();
}

void XCPolaca::setColonReferences(bool allowed) {
    m_colonReferences = allowed;
    programChanged();
}

// ---- compiling ----

int XCPolaca::operatorPrecedence(int32_t code) {
    return polacaPrecedenceOf(code);
}

// Puts the program in postfix order with the operator stack. For 1 + 2 * 3 the operands go out at
// once, the times stays above the plus because it binds tighter, and the final flush gives 1 2 3 *
// +. A code that is none of the listed ones, such as the end, releases whatever is still held.
void XCPolaca::emit(const XCToken& token) {
    programChanged();
    const int32_t code = token.getCode();
    if (code == XCToken::CodeLiteral || code == XCToken::CodeIdentifier || code == XCToken::CodeVariable)
        m_program.push_back(token);
    else if (code == XCToken::CodeOpen)
        m_stack.push_back(token);
    else if (code == XCToken::CodeClose)
        closeParenthesis();
    else if (code == XCToken::CodeComma)
        closeArgument();
    else if (polacaIsOperatorCode(code))
        pushOperator(token);
    else
        flushStack();
}

void XCPolaca::pushOperator(const XCToken& token) {
    const int precedence = operatorPrecedence(token.getCode());
    // Popping on equal precedence makes operators group from the left: in 8 - 3 - 2 the second
    // minus releases the first, giving 8 3 - 2 -, which is 3. The test for an empty stack has to
    // come first.
    while (!m_stack.empty() && operatorPrecedence(m_stack.back().getCode()) >= precedence) {
        m_program.push_back(m_stack.back());
        m_stack.pop_back();
    }
    m_stack.push_back(token);
}

// Releases the operators of the bracket and then drops the bracket itself. A function in front of
// it stays stacked and is released by the next operator, so f(1, 2) + 3 becomes 1 2 f 3 +.
void XCPolaca::closeParenthesis() {
    while (!m_stack.empty() && m_stack.back().getCode() != XCToken::CodeOpen) {
        m_program.push_back(m_stack.back());
        m_stack.pop_back();
    }
    if (!m_stack.empty())
        m_stack.pop_back();
}

// The bracket stays on the stack because more arguments or the closing bracket follow. Releasing
// here keeps the arguments in order: a value keyword k in f(k, 2) is held as an operator, and
// without this step it would reach the program after the 2.
void XCPolaca::closeArgument() {
    while (!m_stack.empty() && m_stack.back().getCode() != XCToken::CodeOpen) {
        m_program.push_back(m_stack.back());
        m_stack.pop_back();
    }
}

void XCPolaca::flushStack() {
    while (!m_stack.empty()) {
        m_program.push_back(m_stack.back());
        m_stack.pop_back();
    }
}

// Judges by the last token alone, since in postfix order that is the operation applied last: a < b
// ends with the comparison and gives 1, a + b gives 0. An empty program or one ending in an error,
// end or bracket-like code gives -1.
int XCPolaca::resultKind() const {
    if (m_program.empty())
        return -1;
    const int32_t code = m_program.back().getCode();
    if (code == XCToken::CodeError || code == XCToken::CodeNone || code == XCToken::CodeEnd ||
        (code >= XCToken::CodeComma && code <= XCToken::CodeMinusMinus))
        return -1;
    if (code >= XCToken::CodeLess && code <= XCToken::CodeNot)
        return 1;
    return 0;
}

// Keeps program order and repeats: a variable used twice is listed twice.
void XCPolaca::listVariableReferences(std::vector<XCToken>& out) const {
    out.clear();
    for (const XCToken& token : m_program)
        if (token.getCode() == XCToken::CodeVariable)
            out.push_back(token);
}

// Gives each name once, in the order of first use. Only names in this program are listed; those
// inside the named formulas are not followed.
void XCPolaca::collectFormulaNames(std::vector<XCWString>& out) const {
    out.clear();
    for (const XCToken& token : m_program) {
        if (token.getCode() != XCToken::CodeIdentifier)
            continue;
        bool known = false;
        for (const XCWString& name : out)
            known = known || name == token.getText();
        if (!known)
            out.push_back(token.getText());
    }
}

// Brackets leave no trace in the program, so a bracketed variable still counts, while one with a
// sign in front has two tokens and does not.
bool XCPolaca::isSingleVariableReference() const {
    return m_program.size() == 1 && m_program[0].getCode() == XCToken::CodeVariable;
}

// ---- variables and named formulas ----

int XCPolaca::checkReference(const XCToken& reference, XCDriverVariable& variable, VariableInfo& info) const {
    variable.setReference(reference.getText());
    if (!variable.bind() || !variable.getInfo(info))
        return 1;
    if (m_readAccess && !m_readAccess->mayRead(*variable.getDriver(), reference.getText()))
        return 1;
    // One shared bit between the variable's flags and the mask is enough; a variable without flags
    // is refused under any mask.
    if ((info.flags & m_propertyMask).none())
        return 1;
    const XCWString& text = reference.getText();
    if (!m_colonReferences && text.data() && std::wcschr(text.data(), L':'))
        return 1;
    return 0;
}

// Gives the position of the first logger variable with this reference, counted from 0, or -1. The
// position is used directly as the cell index in the row, so it must follow the logger's own
// order. m_loggerInfo must be set.
int XCPolaca::columnOf(const XCWString& text) const {
    int column = 0;
    for (auto it = m_loggerInfo->variablesBegin(); it != m_loggerInfo->variablesEnd(); ++it, ++column)
        if ((*it)->getReference() == text)
            return column;
    return -1;
}

// Leaves value as it was when there is nothing to read, so callers set it to null first. A null
// value becomes an invalid operand in pushVariable(), with return code 0 as well as with 62; only
// a logger that asks for zeros turns a missing cell into a valid 0.
int XCPolaca::rowValue(int column, XCVSValue*& value) const {
    if (!m_row) {
        if (m_loggerInfo->zeroWhenMissing())
            value = new XCVSValueDOUBLE(0.0);
        return 0;
    }
    // The logger does not record this variable, so even a logger that asks for zeros supplies none
    // while a row is present.
    if (column < 0)
        return 0;
    const LoggerDataRecord::Cell* cell = m_row->cell(column);
    if (cell && cell->isSet) {
        value = new XCVSValueDOUBLE(cell->value.getDouble());
        return 0;
    }
    if (m_loggerInfo->zeroWhenMissing()) {
        value = new XCVSValueDOUBLE(0.0);
        return 0;
    }
    return 62;
}

// Returns 1 for a refused reference, which ends the evaluation, and otherwise 0 or 62 with value
// null if there is none. The caller owns the value.
int XCPolaca::resolveVariable(const XCToken& reference, XCVSValue*& value) {
    value = nullptr;
    XCDriverVariable variable;
    VariableInfo info;
    if (checkReference(reference, variable, info) != 0)
        return 1;

    // Texts are read live even during a pass over logger rows, since rowValue() delivers only
    // doubles.
    if ((info.type & XCVSValue::FamilyMask) == XCVSValue::FamilyText) {
        if (!variable.getStatus())
            return 62;
        XCValue live;
        variable.getValue(live);
        value = new XCVSValueWCHAR(XCWString(live.getWString()));
        return 0;
    }
    // With neither row nor logger the formula works on present values, and an empty value counts
    // as missing rather than as 0.
    if (!m_row && !m_loggerInfo) {
        XCValue live;
        if (!variable.getStatus() || !variable.getValue(live) || live.getType() == XCValue::TypeEmpty)
            return 62;
        value = new XCVSValueDOUBLE(live.getDouble());
        return 0;
    }
    // A row without logger info cannot be matched to columns, so the operand is left without a
    // value.
    if (!m_loggerInfo)
        return 0;
    return rowValue(m_row ? columnOf(reference.getText()) : -1, value);
}

// Saves binding and searching for each row: the first row of a pass settles, per program position,
// whether the variable is a column or is read live, and later rows go straight to the cell.
// Without a row scope made for the same logger and the same read access it falls back to
// resolveVariable().
int XCPolaca::resolveVariableAt(size_t position, const XCToken& reference, XCVSValue*& value) {
    XCPolacaRowScope* scope = m_rowScope;
    if (!scope || !m_loggerInfo || m_loggerInfo != &scope->m_info || m_readAccess != scope->m_access)
        return resolveVariable(reference, value);
    value = nullptr;
    // Read before any variable is bound, so a registry change that happens during the binding
    // leaves an older number in the scope and causes a fresh start at the next call.
    const uint64_t registry = driverRegistryChanges();
    if (scope->m_program != m_version || scope->m_registry != registry ||
        scope->m_columns != m_loggerInfo->variableCount()) {
        // One entry per program token, including those that are not variables, so the position in
        // the program can serve as the index.
        scope->m_resolutions.assign(m_program.size(), XCPolacaRowScope::Resolution());
        scope->m_program = m_version;
        scope->m_registry = registry;
        scope->m_columns = m_loggerInfo->variableCount();
    }
    XCPolacaRowScope::Resolution& resolution = scope->m_resolutions[position];
    if (resolution.state == XCPolacaRowScope::Resolution::Unresolved) {
        // A refusal is not kept: one that a lock not had in time caused
        // would otherwise cost the rest of the pass its values.
        XCDriverVariable variable;
        VariableInfo info;
        if (checkReference(reference, variable, info) != 0)
            return 1;
        if ((info.type & XCVSValue::FamilyMask) == XCVSValue::FamilyText) {
            resolution.state = XCPolacaRowScope::Resolution::Live;
        } else {
            // A column of -1 is stored too: rowValue() treats it as not recorded, and the search
            // is not repeated for the next row.
            resolution.state = XCPolacaRowScope::Resolution::Column;
            resolution.column = columnOf(reference.getText());
        }
    }
    if (resolution.state == XCPolacaRowScope::Resolution::Column)
        return rowValue(resolution.column, value);
    // Live variables go through the complete check each time; only the fact that they are live is
    // remembered.
    return resolveVariable(reference, value);
}

// Looks the formula up in the document, compiles it and runs it in the same context. Returns 40
// when it cannot be found or a limit is reached, 43 when its text does not compile, and otherwise
// the code of its own evaluation, where value may be set even if that code is not 0.
int XCPolaca::evaluateNamedFormula(const XCWString& name, XCVSValue*& value) {
    value = nullptr;
    // Nested evaluations count in the outermost XCPolaca. Depth alone would not bound the work: a
    // formula naming itself twice doubles the number of evaluations at each level, and the shared
    // count stops that.
    int& evaluations = m_namedCounter ? *m_namedCounter : m_namedEvaluations;
    if (!m_document || m_namedDepth >= kMaxNamedFormulaDepth || evaluations >= kMaxNamedFormulaEvaluations)
        return 40;
    ++evaluations;
    XCWString path(L"/formule?name=");
    path.append(name);
    path.appendChars(L"?");
    const XmlNode* node = m_document->findNode(path.data());
    const XmlNode* textNode = node ? node->findNode(L"/text") : nullptr;
    if (!textNode)
        return 40;
    XCEvaluator nested(textNode->getText());
    // The nested formula gets the same mask, so it cannot reach a variable that the outer formula
    // would be refused.
    nested.setPropertyMask(m_propertyMask);
    if (nested.compile() == -1)
        return 43;
    XCPolaca& inner = nested.getPolaca();
    inner.m_document = m_document;
    inner.m_loggerInfo = m_loggerInfo;
    inner.m_row = m_row;
    inner.m_periodBegin = m_periodBegin;
    inner.m_periodEnd = m_periodEnd;
    inner.m_readAccess = m_readAccess;
    inner.m_namedDepth = m_namedDepth + 1;
    // The pointer leads to a counter that outlives the nested evaluator, which is gone when this
    // call returns.
    inner.m_namedCounter = &evaluations;
    int kind = 0;
    const int code = inner.evaluate(value, kind);
    // Names missing further down are reported by the outermost formula too, and they make
    // problem() answer 40 there.
    for (const XCToken& token : inner.m_unresolved)
        addUnresolved(token);
    return code;
}

// Keeps the first of equal tokens, so a name used several times is reported once.
void XCPolaca::addUnresolved(const XCToken& token) {
    for (const XCToken& known : m_unresolved)
        if (known.sameAs(token))
            return;
    m_unresolved.push_back(token);
}

// ---- the machine ----

// One evaluation of a program: the operand stack of the XCPolaca, the
// pending code and the operators and functions.
class XCPolacaMachine {
public:
    explicit XCPolacaMachine(XCPolaca& polaca) : m_p(polaca), m_stack(polaca.m_stack) {}

    int run(XCVSValue*& result, int& resultKind);

private:
    // Stop codes are not negative, so -1 cannot be taken for one of them.
    static const int kGoOn = -1;

    // The i-th of the n operands on top (0 the leftmost).
    XCToken& arg(int n, int i) { return m_stack[m_stack.size() - static_cast<size_t>(n - i)]; }
    // An operand without a value reads as 0.0; operators that care test with hasKind() first.
    double number(int n, int i) {
        double out = 0.0;
        const XCVSValue* value = arg(n, i).getValue();
        return value ? value->getDouble(out) : out;
    }
    bool anyInvalid(int n) {
        bool invalid = false;
        for (int i = 0; i < n; ++i)
            invalid = invalid || arg(n, i).isInvalid();
        return invalid;
    }
    bool hasKind(int n, int i, int kind) { return arg(n, i).getKind() == kind && arg(n, i).getValue(); }
    // kGoOn when there are n operands of the kind, else the code to stop with.
    int checkOperands(int n, int kind, int tooFew, int bad) {
        // The count must be tested before the kinds, because arg() would index below the start of
        // the stack if there were fewer than n operands.
        if (static_cast<int>(m_stack.size()) < n)
            return tooFew;
        for (int i = 0; i < n; ++i)
            if (!hasKind(n, i, kind))
                return bad;
        return kGoOn;
    }
    // The new token takes over the value. Callers may read the old operands in the argument list,
    // because arguments are worked out before the stack shrinks.
    void replace(int n, XCVSValue* value, int kind, bool invalid) {
        m_stack.resize(m_stack.size() - static_cast<size_t>(n));
        m_stack.emplace_back();
        m_stack.back().set(XCWString(), value, 0, XCToken::CodeLiteral, kind, invalid);
    }
    // The result takes the place of the leftmost operand, in its number
    // when that is a double: no new value at every operation of every row
    // (a result is handed out as a copy, so the number is all it keeps).
    void replaceNumber(int n, double value, int kind, bool invalid) {
        XCVSValue* held = n > 0 ? arg(n, 0).getValue() : nullptr;
        // With n of 0 there is no operand to reuse, so this branch is taken and the n - 1 further
        // down is at least 0.
        if (held == nullptr || held->getType() != XCVSValue::TypeDOUBLE) {
            replace(n, new XCVSValueDOUBLE(value), kind, invalid);
            return;
        }
        *held = value;
        m_stack.resize(m_stack.size() - static_cast<size_t>(n - 1));
        m_stack.back().set(XCWString(), m_stack.back().releaseValue(), 0, XCToken::CodeLiteral, kind,
                           invalid);
    }
    void pushNumber(double value, bool invalid) { replaceNumber(0, value, XCToken::KindNumber, invalid); }
    // A value problem: kGoOn after noting the code, or 40 while unresolved
    // names are pending.
    int problem(int code) {
        if (!m_p.m_unresolved.empty())
            return 40;
        m_pending = code;
        return kGoOn;
    }

    int operate(const XCToken& token);
    int arithmetic(int32_t code);
    int comparison(int32_t code);
    int logical(int32_t code);
    int oneArgumentMaths(int32_t code);
    int twoArgumentMaths(int32_t code);
    int presentTime(int32_t code);
    int period(int32_t code);
    int unixTimePart(int32_t code);
    int choice();
    int normalize();
    int bits(int32_t code);
    int sun(int32_t code);
    void pushVariable(const XCToken& token, XCVSValue* value);

    XCPolaca& m_p;
    std::vector<XCToken>& m_stack;
    // The code of the latest value problem, returned together with the result unless a later step
    // clears or replaces it.
    int m_pending = 0;
};

// Works through the program from left to right. The caller owns the result, which stays null when
// an operator or a refused variable stops the run. For 7 / 0 it returns code 10 and still hands
// out 7, the value computed with the substitute divisor.
int XCPolacaMachine::run(XCVSValue*& result, int& resultKind) {
    result = nullptr;
    resultKind = -1;
    m_stack.clear();
    m_p.m_unresolved.clear();
    m_pending = 0;
    const std::vector<XCToken>& program = m_p.m_program;
    for (size_t position = 0; position < program.size(); ++position) {
        const XCToken& token = program[position];
        const int32_t code = token.getCode();
        if (code == XCToken::CodeLiteral) {
            // The operand is its value; its text is not copied.
            m_stack.emplace_back();
            // The literal has to be copied because replaceNumber() writes results into the
            // operand's own value. Sharing it would change the constant in the program for the
            // next evaluation.
            m_stack.back().set(XCWString(), token.getValue() ? copyOfValue(*token.getValue()) : nullptr,
                               token.getPosition(), code, token.getKind(), token.isInvalid());
        } else if (code == XCToken::CodeIdentifier) {
            XCVSValue* value = nullptr;
            const int named = m_p.evaluateNamedFormula(token.getText(), value);
            // Only text and number are told apart here, so a true or false result of a named
            // formula enters as the number 1 or 0 and not as KindBoolean.
            const int kind = isTextValue(value) ? XCToken::KindText : XCToken::KindNumber;
            // A substitute of 1 keeps the stack complete, so the rest of the program can run and
            // further missing names are collected in the same pass.
            if (!value)
                value = new XCVSValueDOUBLE(1.0);
            const bool invalid = named != 0 && named != 1 && named != 40;
            replace(0, value, kind, invalid);
            // A missing value is carried by the invalid flag alone. A choice or a fallback can
            // then discard it, and if it survives to the end the run returns 62.
            if (named == 62) {
                m_pending = 0;
            } else if (named == 1 || named == 40) {
                // Not marked invalid: the entry in m_unresolved is what makes the whole evaluation
                // end with a code other than 0.
                m_p.addUnresolved(token);
                m_pending = named;
            } else if (named != 0) {
                m_pending = named;
            }
        } else if (code == XCToken::CodeVariable) {
            XCVSValue* value = nullptr;
            if (m_p.resolveVariableAt(position, token, value) == 1) {
                delete value;
                return 1;
            }
            pushVariable(token, value);
        } else if (polacaIsOperatorCode(code)) {
            const int stop = operate(token);
            if (stop != kGoOn)
                return stop;
        }
    }
    if (!m_p.m_unresolved.empty()) {
        // With names unresolved, a value is handed out only if the program came down to exactly
        // one operand.
        if (m_stack.size() == 1 && m_stack[0].getValue()) {
            result = copyOfValue(*m_stack[0].getValue());
            resultKind = m_stack[0].getKind();
        }
        return m_pending != 0 ? m_pending : 40;
    }
    if (m_stack.empty())
        return 41;
    const XCToken& top = m_stack.back();
    if (top.getCode() != XCToken::CodeLiteral || !top.getValue())
        return 42;
    result = copyOfValue(*top.getValue());
    resultKind = top.getKind();
    // Covers invalid operands that left no code of their own, such as a variable missing from the
    // row.
    if (top.isInvalid() && m_pending == 0)
        return 62;
    return m_pending;
}

void XCPolacaMachine::pushVariable(const XCToken& token, XCVSValue* value) {
    if (value)
        replace(0, value, isTextValue(value) ? XCToken::KindText : XCToken::KindNumber, false);
    else
        pushNumber(1.0, true);
    // A variable drops the code noted before it, while invalid flags stay on their operands. With
    // a variable v that has a value, 1 / 0 + v therefore ends with 62, and v + 1 / 0 ends with 10.
    m_pending = 0;
}

// Sends each code to the method that knows its operands. The ranges do not overlap, and a code
// that none of them takes leaves the stack as it is.
int XCPolacaMachine::operate(const XCToken& token) {
    const int32_t code = token.getCode();
    if (code >= XCToken::CodePlus && code <= XCToken::CodeNegate)
        return arithmetic(code);
    if (code >= XCToken::CodeLess && code <= XCToken::CodeNotEqual)
        return comparison(code);
    if (code == XCToken::CodeAnd || code == XCToken::CodeOr || code == XCToken::CodeNot)
        return logical(code);
    if ((code >= XCToken::CodeSqrt && code <= XCToken::CodeLog10) || code == 45 || code == 46 || code == 51)
        return oneArgumentMaths(code);
    if (code == XCToken::CodeAtan2 || (code >= 48 && code <= 50))
        return twoArgumentMaths(code);
    switch (code) {
    case 37:
        pushNumber(3.141592653589793, false);
        return kGoOn;
    case 38:
        pushNumber(2.718281828459045, false);
        return kGoOn;
    case 52: {
        int r;
        {
            std::lock_guard<std::mutex> hold(formulaRandomLock());
            r = std::rand();
        }
        // The divisor is 2^31 - 1; where RAND_MAX has that value, the result runs from 0 to 1 with
        // both ends possible. The lock is already released here.
        pushNumber(r / 2147483647.0, false);
        return kGoOn;
    }
    case 47:
        return choice();
    case 81:
        return normalize();
    case 88:
    case 89:
        return bits(code);
    default:
        break;
    }
    if ((code >= 39 && code <= 44) || code == 69)
        return presentTime(code);
    if (code >= 53 && code <= 68)
        return period(code);
    if (code >= 70 && code <= 80)
        return sun(code);
    if (code >= 82 && code <= 87)
        return unixTimePart(code);
    return kGoOn;
}

int XCPolacaMachine::arithmetic(int32_t code) {
    if (code == XCToken::CodeNegate) {
        const int check = checkOperands(1, XCToken::KindNumber, 13, 14);
        if (check != kGoOn)
            return check;
        replaceNumber(1, -number(1, 0), XCToken::KindNumber, anyInvalid(1));
        return kGoOn;
    }
    // Both tables are indexed by the distance from CodePlus, so they depend on the order of the
    // five two-operand codes in XCToken.
    static const int kTooFew[] = {2, 4, 6, 8, 11};
    static const int kBad[] = {3, 5, 7, 9, 12};
    const int index = code - XCToken::CodePlus;
    if (m_stack.size() < 2)
        return kTooFew[index];
    // Plus joins two texts. A text with a number is not converted and ends with code 3.
    if (code == XCToken::CodePlus && hasKind(2, 0, XCToken::KindText) && hasKind(2, 1, XCToken::KindText)) {
        XCWString left;
        XCWString right;
        arg(2, 0).getValue()->toWText(left);
        arg(2, 1).getValue()->toWText(right);
        left.append(right);
        replace(2, new XCVSValueWCHAR(left), XCToken::KindText, anyInvalid(2));
        return kGoOn;
    }
    if (!hasKind(2, 0, XCToken::KindNumber) || !hasKind(2, 1, XCToken::KindNumber))
        return kBad[index];
    const double a = number(2, 0);
    double b = number(2, 1);
    bool invalid = anyInvalid(2);
    double result = 0.0;
    switch (code) {
    case XCToken::CodePlus:
        result = a + b;
        break;
    case XCToken::CodeMinus:
        result = a - b;
        break;
    case XCToken::CodeTimes:
        result = a * b;
        break;
    case XCToken::CodeDivide:
        // Notes code 10 and divides by 1 instead, so the evaluation can go on; the invalid flag
        // marks what is built on the result.
        if (b == 0.0) {
            if (problem(10) != kGoOn)
                return 40;
            b = 1.0;
            invalid = true;
        }
        result = a / b;
        break;
    default:
        result = std::pow(a, b);
        break;
    }
    replaceNumber(2, result, XCToken::KindNumber, invalid);
    return kGoOn;
}

int XCPolacaMachine::comparison(int32_t code) {
    static const int kTooFew[] = {46, 48, 50, 52, 54, 56};
    const int index = code - XCToken::CodeLess;
    const int tooFew = kTooFew[index];
    // Each comparison has a pair of neighbouring codes: too few operands, then wrong kinds. For
    // CodeLess these are 46 and 47.
    const int bad = tooFew + 1;
    if (m_stack.size() < 2)
        return tooFew;
    const int kind = arg(2, 0).getKind();
    const bool equality = code == XCToken::CodeEqual || code == XCToken::CodeNotEqual;
    // Equality works on operands of any one of the three kinds, as long as both have the same; the
    // ordering comparisons take numbers only.
    const bool kindAllowed = equality ? (kind >= 0 && kind <= 2) : kind == XCToken::KindNumber;
    if (!kindAllowed || !hasKind(2, 0, kind) || !hasKind(2, 1, kind))
        return bad;
    bool truth = false;
    if (kind == XCToken::KindText) {
        XCWString left;
        XCWString right;
        arg(2, 0).getValue()->toWText(left);
        arg(2, 1).getValue()->toWText(right);
        truth = left == right;
        if (code == XCToken::CodeNotEqual)
            truth = !truth;
    } else {
        const double a = number(2, 0);
        const double b = number(2, 1);
        switch (code) {
        case XCToken::CodeLess:
            truth = a < b;
            break;
        case XCToken::CodeGreater:
            truth = a > b;
            break;
        case XCToken::CodeLessEqual:
            truth = a <= b;
            break;
        case XCToken::CodeGreaterEqual:
            truth = a >= b;
            break;
        case XCToken::CodeEqual:
            truth = a == b;
            break;
        default:
            truth = a != b;
            break;
        }
    }
    replaceNumber(2, truth ? 1.0 : 0.0, XCToken::KindBoolean, anyInvalid(2));
    return kGoOn;
}

// Both sides were evaluated before this operator is reached, so there is no shortcut: an invalid
// right side makes the result invalid even if the left side already decides it.
int XCPolacaMachine::logical(int32_t code) {
    if (code == XCToken::CodeNot) {
        const int check = checkOperands(1, XCToken::KindBoolean, 44, 45);
        if (check != kGoOn)
            return check;
        replaceNumber(1, number(1, 0) == 0.0 ? 1.0 : 0.0, XCToken::KindBoolean, anyInvalid(1));
        return kGoOn;
    }
    const bool isAnd = code == XCToken::CodeAnd;
    const int check = checkOperands(2, XCToken::KindBoolean, isAnd ? 58 : 60, isAnd ? 59 : 61);
    if (check != kGoOn)
        return check;
    const bool a = number(2, 0) == 1.0;
    const bool b = number(2, 1) == 1.0;
    const bool truth = isAnd ? (a && b) : (a || b);
    replaceNumber(2, truth ? 1.0 : 0.0, XCToken::KindBoolean, anyInvalid(2));
    return kGoOn;
}

int XCPolacaMachine::oneArgumentMaths(int32_t code) {
    struct Entry {
        int32_t code;
        int tooFew;
        int bad;
        int problemCode;
    };
    static const Entry kEntries[] = {{11, 15, 16, 17}, {12, 18, 19, 20}, {13, 21, 22, 0},  {14, 23, 24, 0},
                                     {15, 25, 26, 0},  {16, 27, 28, 0},  {17, 29, 30, 31}, {18, 32, 33, 34},
                                     {19, 35, 36, 0},  {20, 37, 38, 20}, {45, 65, 66, 0},  {46, 67, 68, 0},
                                     {51, 79, 80, 0}};
    // The entry found is used straight away, so each code that operate() sends here needs a row in
    // the table. A problem code of 0 belongs to functions without a limited range.
    const Entry* entry = nullptr;
    for (const Entry& e : kEntries)
        if (e.code == code)
            entry = &e;
    const int check = checkOperands(1, XCToken::KindNumber, entry->tooFew, entry->bad);
    if (check != kGoOn)
        return check;
    double x = number(1, 0);
    bool invalid = anyInvalid(1);
    bool outside = false;
    if (code == 11)
        outside = x < 0;
    else if (code == 12 || code == 20)
        outside = x <= 0;
    else if (code == 17 || code == 18)
        outside = x < -1 || x > 1;
    // The argument is replaced by 1, which lies in the range of all the limited functions. The
    // square root of -4 thus notes 17 and continues with an invalid 1.
    if (outside) {
        if (problem(entry->problemCode) != kGoOn)
            return 40;
        x = 1.0;
        invalid = true;
    }
    double result = 0.0;
    switch (code) {
    case 11:
        result = std::sqrt(x);
        break;
    case 12:
        result = std::log(x);
        break;
    case 13:
        result = std::exp(x);
        break;
    case 14:
        result = std::sin(x);
        break;
    case 15:
        result = std::cos(x);
        break;
    case 16:
        result = std::tan(x);
        break;
    case 17:
        result = std::asin(x);
        break;
    case 18:
        result = std::acos(x);
        break;
    case 19:
        result = std::atan(x);
        break;
    case 20:
        result = std::log10(x);
        break;
    case 45:
        // Halves toward zero; beyond the 32-bit range the result stays at
        // its bounds.
        result = roundToInt(x);
        break;
    case 46:
        result = truncateToInt(x);
        break;
    default:
        result = std::fabs(x);
        break;
    }
    replaceNumber(1, result, XCToken::KindNumber, invalid);
    return kGoOn;
}

int XCPolacaMachine::twoArgumentMaths(int32_t code) {
    int tooFew = 63;
    int bad = 64;
    if (code == 48) {
        tooFew = 72;
        bad = 73;
    } else if (code == 49) {
        tooFew = 75;
        bad = 76;
    } else if (code == 50) {
        tooFew = 77;
        bad = 78;
    }
    const int check = checkOperands(2, XCToken::KindNumber, tooFew, bad);
    if (check != kGoOn)
        return check;
    const double a = number(2, 0);
    const double b = number(2, 1);
    bool invalid = anyInvalid(2);
    double result = 0.0;
    if (code == XCToken::CodeAtan2) {
        result = std::atan2(a, b);
    } else if (code == 48) {
        // Both truncated to 32-bit integers (saturating); the remainder is
        // taken in 64 bits, so the smallest integer modulo -1 is 0.
        const int64_t dividend = truncateToInt(a);
        int64_t divisor = truncateToInt(b);
        // A divisor such as 0.5 also ends up here, as it truncates to 0. The substitute 1 gives
        // the remainder 0.
        if (divisor == 0) {
            if (problem(74) != kGoOn)
                return 40;
            divisor = 1;
            invalid = true;
        }
        result = static_cast<double>(dividend % divisor);
    } else if (code == 49) {
        result = a > b ? a : b;
    } else {
        result = b > a ? a : b;
    }
    replaceNumber(2, result, XCToken::KindNumber, invalid);
    return kGoOn;
}

int XCPolacaMachine::presentTime(int32_t code) {
    // The engine's time zone, as every other time keyword; "dayofweek"
    // counts from 0 on Sunday.
    XCDateTime now;
    now.setToNowLocal();
    double value = 0.0;
    switch (code) {
    case 39:
        value = now.getSecond();
        break;
    case 40:
        value = now.getMinute();
        break;
    case 41:
        value = now.getHour();
        break;
    case 42:
        value = now.getDay();
        break;
    case 43:
        value = now.getMonth();
        break;
    case 44:
        value = now.getYear();
        break;
    default:
        value = now.getDayOfWeek() - 1;
        break;
    }
    pushNumber(value, false);
    return kGoOn;
}

// Codes 53 to 56 give the length of the period and need both ends; 57 to 62 take a part of the
// beginning and 63 to 68 the same part of the end, each needing only its own end.
int XCPolacaMachine::period(int32_t code) {
    const XCDateTime& begin = m_p.m_periodBegin;
    const XCDateTime& end = m_p.m_periodEnd;
    bool usable = false;
    if (code <= 56)
        usable = begin.isValid() && end.isValid();
    else if (code <= 62)
        usable = begin.isValid();
    else
        usable = end.isValid();
    XCDateTime local;
    if (usable && code >= 57) {
        // The bounds are held in UTC and the parts are wanted in local time. The length needs no
        // conversion.
        local = XCDateTime::utcToLocal(code <= 62 ? begin : end);
        usable = local.isValid();
    }
    if (!usable) {
        // No operand is taken from the stack, but one must be left there for the operators that
        // follow, hence the invalid 1.
        pushNumber(1.0, true);
        m_pending = 62;
        return kGoOn;
    }
    double value = 0.0;
    if (code <= 56) {
        const int64_t seconds = (end - begin).getTotalSeconds();
        static const int64_t kDivisors[] = {1, 60, 3600, 86400};
        // Integer division counts complete units: 5400 seconds are 90 minutes, 1 hour and 0 days.
        value = static_cast<double>(seconds / kDivisors[code - 53]);
    } else {
        // Beginning and end share the six cases: code 65 gives (65 - 57) % 6 = 2, the hour of the
        // end.
        switch ((code - 57) % 6) {
        case 0:
            value = local.getSecond();
            break;
        case 1:
            value = local.getMinute();
            break;
        case 2:
            value = local.getHour();
            break;
        case 3:
            value = local.getDay();
            break;
        case 4:
            value = local.getMonth();
            break;
        default:
            value = local.getYear();
            break;
        }
    }
    pushNumber(value, false);
    return kGoOn;
}

int XCPolacaMachine::unixTimePart(int32_t code) {
    // The error codes come in pairs per function: 82 uses 89 and 90, 87 uses 99 and 100.
    const int tooFew = 89 + 2 * (code - 82);
    const int check = checkOperands(1, XCToken::KindNumber, tooFew, tooFew + 1);
    if (check != kGoOn)
        return check;
    double t = number(1, 0);
    if (t > 4102394327.0)
        t = -1.0;
    const XCDateTime date(t);
    // Stays the result if the number does not give a valid date, so the formula can test for -1
    // itself.
    double value = -1.0;
    if (date.isValid()) {
        switch (code) {
        case 82:
            value = date.getSecond();
            break;
        case 83:
            value = date.getMinute();
            break;
        case 84:
            value = date.getHour();
            break;
        case 85:
            value = date.getDay();
            break;
        case 86:
            value = date.getMonth();
            break;
        default:
            value = date.getYear();
            break;
        }
    }
    replaceNumber(1, value, XCToken::KindNumber, false);
    return kGoOn;
}

// Picks the second or third operand by the first. Both were computed already, but only the chosen
// one has to be a number, and only its flag and that of the condition count.
int XCPolacaMachine::choice() {
    if (m_stack.size() < 3)
        return 69;
    if (!hasKind(3, 0, XCToken::KindBoolean))
        return 71;
    const bool truth = number(3, 0) == 1.0;
    const int chosen = truth ? 1 : 2;
    if (!hasKind(3, chosen, XCToken::KindNumber))
        return 70;
    const bool invalid = arg(3, chosen).isInvalid() || arg(3, 0).isInvalid();
    replaceNumber(3, number(3, chosen), XCToken::KindNumber, invalid);
    // A problem in the branch not taken must not be reported. With b = 0, choosing between 0 and 6
    // / b on b == 0 first notes code 10 for the division, then takes the valid 0 and ends with
    // code 0.
    if (!invalid)
        m_pending = 0;
    return kGoOn;
}

// Gives the first operand if it is valid, else the second. For a variable missing from the row and
// 5 the result is a valid 5. The second operand's kind is looked at only when it is needed, and
// m_pending is left alone.
int XCPolacaMachine::normalize() {
    if (m_stack.size() < 2)
        return 87;
    if (!hasKind(2, 0, XCToken::KindNumber))
        return 88;
    if (!arg(2, 0).isInvalid()) {
        replaceNumber(2, number(2, 0), XCToken::KindNumber, false);
        return kGoOn;
    }
    if (!hasKind(2, 1, XCToken::KindNumber))
        return 88;
    const bool invalid = arg(2, 1).isInvalid();
    replaceNumber(2, number(2, 1), XCToken::KindNumber, invalid);
    return kGoOn;
}

// Code 88 reads one bit of a 32-bit word, and code 89 returns the word with that bit set or
// cleared. For word 10 and bit 1 the mask is 2: reading gives 1, and clearing gives 8.
int XCPolacaMachine::bits(int32_t code) {
    const bool set = code == 89;
    const int n = set ? 3 : 2;
    const int check = checkOperands(n, XCToken::KindNumber, set ? 105 : 101, set ? 106 : 102);
    if (check != kGoOn)
        return check;
    double x = number(n, 0);
    double bit = number(n, 1);
    double v = set ? number(n, 2) : 0.0;
    bool invalid = anyInvalid(n);
    int failure = 0;
    // Written as negated ranges so that NaN fails too. The test has to precede the conversions
    // below, because converting a double outside the range of uint32_t is undefined.
    if (!(bit >= 0.0 && bit < 32.0))
        failure = 103;
    else if (!(x >= 0.0 && x <= 4294967295.0))
        failure = 104;
    else if (set && v != 0.0 && v != 1.0)
        failure = 107;
    if (failure) {
        m_pending = failure;
        invalid = true;
        // Zeros keep the conversions in range after a failure, and the result is then an invalid
        // 0.
        x = bit = v = 0.0;
    }
    const uint32_t mask = static_cast<uint32_t>(std::pow(2.0, bit));
    const uint32_t word = static_cast<uint32_t>(x);
    double result = 0.0;
    if (!set)
        result = (mask & word) != 0 ? 1.0 : 0.0;
    else if (failure)
        result = 0.0;
    else
        result = v == 1.0 ? (word | mask) : (word & (4294967295u - mask));
    replaceNumber(n, result, XCToken::KindNumber, invalid);
    return kGoOn;
}

// Takes longitude, then latitude. Codes 78 to 80 give the length of the day, the others the time
// of sunrise or sunset, either as decimal hours or as a single part of the clock time.
int XCPolacaMachine::sun(int32_t code) {
    int tooFew = 81;
    if (code == 71 || (code >= 75 && code <= 77))
        tooFew = 83;
    else if (code >= 78)
        tooFew = 85;
    const int check = checkOperands(2, XCToken::KindNumber, tooFew, tooFew + 1);
    if (check != kGoOn)
        return check;
    const double longitude = number(2, 0);
    const double latitude = number(2, 1);
    const bool invalid = anyInvalid(2);
    XCDateTime rise;
    XCDateTime set;
    double value = 0.0;
    if (code >= 78) {
        const int riseStatus = XCPolaca::computeSunrise(longitude, latitude, rise);
        const int setStatus = XCPolaca::computeSunset(longitude, latitude, set);
        double hours = 0.0;
        // A day without sunrise or sunset still has a length, 0 or 24 hours, so these codes give a
        // value where the clock times cannot.
        if (riseStatus == SunNeverRises)
            hours = 0.0;
        else if (riseStatus == SunNeverSets)
            hours = 24.0;
        if (setStatus == SunNeverRises)
            hours = 0.0;
        else if (setStatus == SunNeverSets)
            hours = 24.0;
        if (riseStatus == SunEventFound && setStatus == SunEventFound)
            hours = (set.getHour() - rise.getHour()) + (set.getMinute() - rise.getMinute()) / 60.0 +
                    (set.getSecond() - rise.getSecond()) / 3600.0;
        value = code == 78 ? hours : code == 79 ? hours * 60.0 : std::trunc(hours * 3600.0);
    } else {
        const bool rising = code == 70 || (code >= 72 && code <= 74);
        XCDateTime& local = rising ? rise : set;
        const int status = rising ? XCPolaca::computeSunrise(longitude, latitude, local)
                                  : XCPolaca::computeSunset(longitude, latitude, local);
        // With no event there is no clock time to give, so the run stops here without a result
        // instead of going on with a substitute.
        if (status != SunEventFound)
            return 62;
        // 0 stands for decimal hours, 1 to 3 for hour, minute and second: code 76 gives (76 - 72)
        // % 3 + 1 = 2, the minute of the sunset. As decimal hours, 6:30:00 is 6.5.
        const int form = code <= 71 ? 0 : (code - 72) % 3 + 1;
        if (form == 0)
            value = local.getHour() + local.getMinute() / 60.0 + local.getSecond() / 3600.0;
        else
            value = form == 1 ? local.getHour() : form == 2 ? local.getMinute() : local.getSecond();
    }
    replaceNumber(2, value, XCToken::KindNumber, invalid);
    return kGoOn;
}

// ---- evaluation entry points ----

int XCPolaca::evaluate(XCVSValue*& result, int& resultKind) {
    // Only the outermost evaluation starts the count again. A nested one has m_namedCounter set
    // and must go on counting where its caller was.
    if (!m_namedCounter)
        m_namedEvaluations = 0;
    XCPolacaMachine machine(*this);
    return machine.run(result, resultKind);
}

// Sets result in both cases, so the return code has to be looked at as well: a value that came
// with a problem is passed on as it is.
int XCPolaca::evaluateDouble(double& result, int& resultKind) {
    XCVSValue* value = nullptr;
    const int code = evaluate(value, resultKind);
    if (value) {
        value->getDouble(result);
        delete value;
    } else {
        // DBL_MIN is the smallest positive normal double, not a large negative number; here it
        // stands for no value.
        result = DBL_MIN;
    }
    return code;
}

namespace {

// Computes the event for today's date in UTC and converts it to local time. local is emptied
// first, so a failure does not leave an older time in it.
int sunEventLocal(double longitude, double latitude, bool rising, XCDateTime& local) {
    XCDateTime today;
    today.setToNowUtc();
    local = XCDateTime();
    if (!today.isValid())
        return SunNeverRises;
    double hours = 0.0;
    const int status = computeSunEventUtcHours(today.getDayOfYear(), longitude, latitude, rising, hours);
    if (status != SunEventFound)
        return status;
    // Each step keeps the whole part and passes on the rest: 6.5625 hours give hour 6, then 33.75
    // minutes, so minute 33 and second 45. Fractions of a second are dropped.
    const int hour = static_cast<int>(hours);
    const double minutes = (hours - hour) * 60.0;
    const int minute = static_cast<int>(minutes);
    const int second = static_cast<int>((minutes - minute) * 60.0);
    XCDateTime utc;
    utc.set(today.getYear(), today.getMonth(), today.getDay(), hour, minute, second, 0, 0);
    local = XCDateTime::utcToLocal(utc);
    // A time that cannot be converted is reported like a day without sunrise, so SunEventFound
    // comes only with a valid local time.
    return local.isValid() ? SunEventFound : SunNeverRises;
}

} // namespace

int XCPolaca::computeSunrise(double longitude, double latitude, XCDateTime& local) {
    return sunEventLocal(longitude, latitude, true, local);
}

int XCPolaca::computeSunset(double longitude, double latitude, XCDateTime& local) {
    return sunEventLocal(longitude, latitude, false, local);
}
