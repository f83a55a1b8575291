#pragma once

#include <memory>

#include "datafiles/recordsets/RecordCondition.h"

class XCEvaluator;

// A condition of a discriminator column: a compiled formula evaluated over
// one row of a logged record set (XCPolaca's record context).
class LoggedRowCondition : public RecordCondition {
public:
    // Null when the text does not compile.
    static std::unique_ptr<RecordCondition> compile(const XCWString& text);

    ~LoggedRowCondition() override;
    std::vector<XCWString> variableReferences() const override;
    int evaluate(const XCLoggerInfo* info, const LoggerDataRecord* row, const XCDateTime& from,
                 const XCDateTime& to, double& result) override;

private:
    explicit LoggedRowCondition(std::unique_ptr<XCEvaluator> evaluator);

    std::unique_ptr<XCEvaluator> m_evaluator;
};

// Makes the record sets compile their condition columns with
// LoggedRowCondition; the engine calls it at start-up.
void installLoggedRowConditions();
