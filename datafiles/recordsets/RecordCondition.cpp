#include "datafiles/recordsets/RecordCondition.h"

#include <atomic>

namespace {

std::atomic<RecordConditionCompiler> g_recordConditionCompiler{nullptr};

} // namespace

void installRecordConditionCompiler(RecordConditionCompiler compiler) {
    g_recordConditionCompiler.store(compiler);
}

std::unique_ptr<RecordCondition> compileRecordCondition(const XCWString& text) {
    const RecordConditionCompiler compiler = g_recordConditionCompiler.load();
    return compiler ? compiler(text) : nullptr;
}
