/*
 * Builds date rows from time-stamped waveforms: each column's samples are collected into one
 * shared list, which is written only once every column has contributed.
 */
#include "tables/XCXmlTableXFO.h"

#include <algorithm>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "graphs/GraphRecordFamilies.h"
#include "model/values/XCValueComplexXFO.h"
#include "tables/XCXmlTableFO.h"

int XCXmlTableXFO::addVariable(const XCWString& name, const VariableInfo& info) {
    // The device name may hold a ".": the mnemonic follows the last one.
    return addWaveformColumn(*this, name, info, kGraphFamilyXFO);
}

void XCXmlTableXFO::writeTableInfo(XCHttpResponse& response) {
    writeTableInfoWithFirstHeader(response, "DATE", "<textId>IDS_00922</textId>");
}

void XCXmlTableXFO::writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                              const LoggerDataRecord& shown) {
    std::vector<SDateRow> rows;
    for (const SColumn* column : m_columns) {
        const XCValueComplexXFO* wave =
            static_cast<const XCValueComplexXFO*>(cellPayload(info, shown, *column, 8));
        // A variable without a capture in this record adds no samples, but the other columns still
        // get theirs.
        if (wave == nullptr)
            continue;
        addDateSamples(rows, wave->times, wave->values, column);
    }
    // The pattern goes down to milliseconds, as samples at 08:00:00.000 and 08:00:00.010 would
    // otherwise show the same date.
    writeDateRows(response, rows, true, "<pattern>EEEE dd HH:mm:ss.SSS</pattern>", false);
}
