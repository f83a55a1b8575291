#pragma once

#include <vector>

#include "graphs/XCXmlGraphSubsetRecord.h"
#include "tables/XCXmlTableInstant.h"

struct RecordCodeRow;

// The first code row of the family that the mnemonic matches (its prefix,
// and its whole code when the row names one), with the rest of the mnemonic
// after the prefix; null when none matches.
const RecordCodeRow* findRecordCodeRow(const XCXmlGraphSubsetRecord::Family& family,
                                       const XCWString& mnemonic, XCWString& rest);

// Adds the column of a waveform variable whose mnemonic matches one of the
// waveform codes of the family (the graphs' families of FO, XFO and XFO3
// captures), the first match deciding: the caption's text id, then for a
// line " L" and the rest of the mnemonic. 1 when it is a column afterwards,
// 0 when no code matches.
int addWaveformColumn(XCXmlTable& table, const XCWString& name, const VariableInfo& info,
                      const XCXmlGraphSubsetRecord::Family& family);

// The waveform of one logged instant by time offset: one row per distinct
// offset of the columns' samples (milliseconds, ascending), one cell per
// sample of a column at that offset, in display units.
class XCXmlTableFO : public XCXmlTableInstant {
public:
    // One row: the offset and the samples there with their columns.
    struct STimeRow {
        double time;
        std::vector<double> values;
        std::vector<const SColumn*> columns;
    };

    int getTableType() const override { return 3; }
    int addVariable(const XCWString& name, const VariableInfo& info);

protected:
    void writeTableInfo(XCHttpResponse& response) override;
    void writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                   const LoggerDataRecord& shown) override;
};

// The same for the three-phase captures (their own variables and code).
class XCXmlTableXFO3 : public XCXmlTableFO {
public:
    int getTableType() const override { return 14; }
    int addVariable(const XCWString& name, const VariableInfo& info);
};
