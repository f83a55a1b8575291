#include "datafiles/recordsets/XCLoggerDataBack.h"

#include <cwchar>
#include <cerrno>
#include <climits>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/XCDateTime.h"
#include "model/variables/XCVariable.h"
#include "model/variables/shiftPeriodBack.h"

XCLoggerDataBack::XCLoggerDataBack() : m_zeroWhenMissing(false) {}

XCLoggerDataBack::~XCLoggerDataBack() = default;

bool XCLoggerDataBack::addVariable(const XCWString& reference) {
    XCWString scope, qualifier, device, variable;
    splitQualifiedVariableName(reference, scope, qualifier, device, variable, false);
    if (!scope.equals(L"GOBACK") || qualifier.isEmpty() || device.isEmpty() || variable.isEmpty())
        return false;
    const wchar_t* text = qualifier.data();
    if (*text < L'0' || *text > L'9')
        return false;
    errno = 0;
    const long n = std::wcstol(text, nullptr, 10);
    if (n <= 0)
        return false;
    std::unique_ptr<GoBackEntry> entry(new GoBackEntry());
    entry->reference = reference;
    entry->device = device;
    entry->variable = variable;
    // A count too large for the calendar gives an invalid earlier period,
    // which loads nothing.
    entry->periodsBack = n > INT_MAX ? INT_MAX : static_cast<int>(n);
    m_entries.push_back(std::move(entry));
    return true;
}

bool XCLoggerDataBack::load(XCLoggerData& set, const XCDateTime& from, const XCDateTime& to) {
    for (auto& entry : m_entries)
        entry->targetColumn = set.info().indexOfVariable(entry->reference);
    while (!m_entries.empty()) {
        const int n = m_entries.front()->periodsBack;
        std::vector<std::unique_ptr<GoBackEntry>> group, rest;
        for (auto& entry : m_entries)
            (entry->periodsBack == n ? group : rest).push_back(std::move(entry));
        m_entries.swap(rest);

        XCLoggerInfo info;
        info.setZeroWhenMissing(m_zeroWhenMissing);
        for (auto& entry : group) {
            XCWString name;
            joinDotted(entry->device, entry->variable, name);
            entry->sourceColumn = info.indexOfVariable(name);
            if (entry->sourceColumn < 0) {
                info.addVariable(name);
                entry->sourceColumn = info.variableCount() - 1;
            }
        }
        XCLoggerData past;
        past.setCellLimit(set.cellLimit());
        past.setInfo(info);
        // Binding may drop variables; look the columns up again.
        for (auto& entry : group) {
            XCWString name;
            joinDotted(entry->device, entry->variable, name);
            entry->sourceColumn = past.info().indexOfVariable(name);
        }
        XCDateTime b, e;
        shiftPeriodBack(from, to, n, b, e);
        past.setPeriod(b, e);
        LoggerDataRecordList* rows = past.recordsForPeriod(past.rawRecords().interval());
        set.lowerFirstPeriod(rows->interval());
        for (auto at = rows->begin(); at != rows->end(); ++at) {
            LoggerDataRecord* target = set.rawRecords().findOrInsertRecord(at->date);
            if (!target)
                break;
            for (auto& entry : group) {
                if (entry->sourceColumn < 0 || entry->targetColumn < 0)
                    continue;
                const LoggerDataRecord::Cell* cell = at->cell(entry->sourceColumn);
                if (cell && cell->isSet)
                    target->setValue(entry->targetColumn, cell->value);
            }
        }
    }
    return true;
}
