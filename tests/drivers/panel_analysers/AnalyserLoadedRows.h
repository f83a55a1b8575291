#pragma once

#include <string>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/time/XCDateTime.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexARM.h"

// What a record set loads from the month files of registered devices: the
// columns named "Device.VARIABLE", rows by date.
struct AnalyserLoadedRows {
    struct Row {
        XCDateTime date;
        std::vector<LoggerDataRecord::Cell> cells;
        // The cell's number; false when the cell was not set.
        bool number(size_t column, double& out) const {
            if (column >= cells.size() || !cells[column].isSet)
                return false;
            out = cells[column].value.getDouble();
            return true;
        }
        // The orders of a harmonics payload; empty when the cell holds none.
        std::vector<int> orders(size_t column) const {
            const XCValueComplexARM* arm =
                column < cells.size() && cells[column].isSet
                    ? dynamic_cast<const XCValueComplexARM*>(cells[column].value.getComplex())
                    : nullptr;
            return arm ? std::vector<int>(arm->orders.begin(), arm->orders.end()) : std::vector<int>();
        }
        std::vector<double> harmonics(size_t column) const {
            const XCValueComplexARM* arm =
                column < cells.size() && cells[column].isSet
                    ? dynamic_cast<const XCValueComplexARM*>(cells[column].value.getComplex())
                    : nullptr;
            return arm ? arm->values : std::vector<double>();
        }
    };

    AnalyserLoadedRows(const std::vector<std::wstring>& names, const XCDateTime& from, const XCDateTime& to) {
        XCLoggerInfo info;
        for (const std::wstring& name : names)
            info.addVariable(XCWString(name.c_str()));
        XCLoggerData set;
        set.setInfo(info);
        columns = set.info().variableCount();
        loaded = set.setPeriod(from, to);
        LoggerDataRecordList& raw = set.rawRecords();
        for (auto it = raw.windowBegin(); it != raw.windowEnd(); ++it) {
            Row row;
            row.date = it->date;
            for (int c = 0; c < it->cellCount(); ++c)
                row.cells.push_back(*it->cell(c));
            rows.push_back(row);
        }
    }

    bool loaded = false;
    int columns = 0;
    std::vector<Row> rows;
};
