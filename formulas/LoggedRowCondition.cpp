/*
 * Compiles a condition once and evaluates it for many rows by lending the row to the compiled
 * formula for the length of one call. The record sets reach it through the compiler function
 * installed at the end, which must happen before they compile their conditions.
 */
#include "formulas/LoggedRowCondition.h"

#include "foundation/time/XCDateTime.h"
#include "formulas/XCEvaluator.h"
#include "formulas/XCPolaca.h"
#include "formulas/XCToken.h"

std::unique_ptr<RecordCondition> LoggedRowCondition::compile(const XCWString& text) {
    std::unique_ptr<XCEvaluator> evaluator(new XCEvaluator(text));
    if (evaluator->compile() == -1)
        return nullptr;
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<RecordCondition>(new LoggedRowCondition(std::move(evaluator)));
}

LoggedRowCondition::LoggedRowCondition(std::unique_ptr<XCEvaluator> evaluator)
    : m_evaluator(std::move(evaluator)) {}

// Defined here because the header only declares XCEvaluator, and destroying the unique_ptr needs
// the full type.
LoggedRowCondition::~LoggedRowCondition() = default;

std::vector<XCWString> LoggedRowCondition::variableReferences() const {
    std::vector<XCToken> tokens;
    m_evaluator->getPolaca().listVariableReferences(tokens);
    std::vector<XCWString> out;
    for (const XCToken& token : tokens)
        out.push_back(token.getText());
    return out;
}

// The context lives in the shared compiled formula, so one object must not evaluate two rows at
// the same time.
int LoggedRowCondition::evaluate(const XCLoggerInfo* info, const LoggerDataRecord* row,
                                 const XCDateTime& from, const XCDateTime& to, double& result) {
    XCPolaca& polaca = m_evaluator->getPolaca();
    polaca.setLoggerInfo(info);
    polaca.setRow(row);
    polaca.setPeriod(from, to);
    int kind = 0;
    const int code = polaca.evaluateDouble(result, kind);
    // The pointers belong to the caller and may not outlive this call, so they are cleared before
    // returning, whatever the code was.
    polaca.setLoggerInfo(nullptr);
    polaca.setRow(nullptr);
    polaca.setPeriod(XCDateTime(), XCDateTime());
    return code;
}

void installLoggedRowConditions() {
    installRecordConditionCompiler(&LoggedRowCondition::compile);
}
