#pragma once

#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"

class LoggerDataRecord;
class XCDateTime;
class XCLoggerInfo;

// A compiled condition formula evaluated over logged rows: what the
// discriminator columns of a record set need of the formula language. The
// formula layer, above the record sets, installs the compiler at start-up
// (installRecordConditionCompiler); without one no condition compiles and
// condition columns stay empty.
class RecordCondition {
public:
    virtual ~RecordCondition() = default;
    // The variable references of the formula, in formula order.
    virtual std::vector<XCWString> variableReferences() const = 0;
    // Evaluates the formula. With an info and a row, a reference equal to a
    // variable of the info reads that row's cell; [from, to) is the period
    // the evaluation stands for. 0 with the result, or the formula's error
    // code. The record context is dropped again before returning.
    virtual int evaluate(const XCLoggerInfo* info, const LoggerDataRecord* row, const XCDateTime& from,
                         const XCDateTime& to, double& result) = 0;
};

// Compiles a formula text; null on a syntax error.
typedef std::unique_ptr<RecordCondition> (*RecordConditionCompiler)(const XCWString& text);

// Installs the compiler (null removes it). Process-wide.
void installRecordConditionCompiler(RecordConditionCompiler compiler);
// The installed compiler's condition; null without a compiler or on a
// syntax error.
std::unique_ptr<RecordCondition> compileRecordCondition(const XCWString& text);
