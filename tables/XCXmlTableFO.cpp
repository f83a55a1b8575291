/*
 * Builds waveform tables, in which samples of several columns are merged into rows by time offset.
 * addVariable accepts a variable only if its mnemonic matches a code row of the class's family,
 * and that row also decides the caption. writeRows first collects the samples of all columns in
 * sorted rows and only then writes, since a later column can still add offsets between earlier
 * ones.
 */
#include "tables/XCXmlTableFO.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "foundation/text/Rounding.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "graphs/GraphRecordFamilies.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplexFO.h"

const RecordCodeRow* findRecordCodeRow(const XCXmlGraphSubsetRecord::Family& family,
                                       const XCWString& mnemonic, XCWString& rest) {
    // The first match wins, so a row with a longer or more specific prefix has to stand before a
    // general one. The rest is meaningful only when a row is returned.
    for (size_t i = 0; i < family.rowCount; ++i) {
        const RecordCodeRow& row = family.rows[i];
        if (startsWithPrefix(mnemonic, row.prefix, rest) &&
            (row.whole == nullptr || mnemonic.equals(row.whole)))
            return &row;
    }
    return nullptr;
}

int addWaveformColumn(XCXmlTable& table, const XCWString& name, const VariableInfo& info,
                      const XCXmlGraphSubsetRecord::Family& family) {
    if (table.hasColumn(name))
        return 1;
    XCWString device, mnemonic;
    splitAtDot(name, device, mnemonic, family.codeAfterLast);
    XCWString rest;
    const RecordCodeRow* row = findRecordCodeRow(family, mnemonic, rest);
    if (row == nullptr)
        return 0;
    std::vector<XCString> texts{headerTextId(row->titleId)};
    // The caption's second part is the line: a rest of "1" gives " L1".
    if (row->form != RecordCodeRow::kAlone) {
        XCString line(" L"), tail;
        wideToUtf8(tail, rest);
        line += tail;
        texts.push_back(line);
    }
    // This has to reach the addVariable of XCXmlTable and not the derived one that led here, or
    // the two would call each other without end. The new column must then be the last, as the
    // captions are set on back().
    table.addVariable(name, info);
    table.columns().back()->texts = texts;
    return 1;
}

int XCXmlTableFO::addVariable(const XCWString& name, const VariableInfo& info) {
    return addWaveformColumn(*this, name, info, kGraphFamilyFO);
}

int XCXmlTableXFO3::addVariable(const XCWString& name, const VariableInfo& info) {
    return addWaveformColumn(*this, name, info, kGraphFamilyXFO3);
}

void XCXmlTableFO::writeTableInfo(XCHttpResponse& response) {
    writeTableInfoWithFirstHeader(response, "TIME", "<textStr>ms</textStr>");
}

void XCXmlTableFO::writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                             const LoggerDataRecord& shown) {
    std::vector<STimeRow> rows;
    for (const SColumn* column : m_columns) {
        const XCValueComplexFO* wave =
            static_cast<const XCValueComplexFO*>(cellPayload(info, shown, *column, 2));
        if (wave == nullptr)
            continue;
        // Only samples that have both a value and an offset count, should the two lists differ in
        // length.
        const size_t n = std::min(wave->values.size(), wave->abscissae.size());
        for (size_t j = 0; j < n; ++j) {
            const double t = wave->abscissae[j];
            // An offset that is no number has no place among the rows.
            if (!std::isfinite(t))
                continue;
            // The rows stay sorted by offset, and only an exactly equal offset joins an existing
            // row. Column A with offsets 0 and 0.5 and column B with 0.5 and 1 give three rows,
            // the middle one with two cells.
            auto at = std::lower_bound(rows.begin(), rows.end(), t,
                                       [](const STimeRow& row, double time) { return row.time < time; });
            if (at == rows.end() || at->time != t)
                at = rows.insert(at, STimeRow{t, {}, {}});
            at->values.push_back(wave->values[j]);
            at->columns.push_back(column);
        }
    }
    // The rows end the table (XmlToJsonStream::beginRun).
    response.beginRun("row");
    for (const STimeRow& row : rows) {
        if (!response.writeText("<row>"))
            break;
        // The offset in microseconds, truncated, names the row.
        const double micro = row.time * 1000.0;
        // An offset of 0.5 ms gives TIME_500. The range test keeps the conversion defined, and
        // offsets beyond it get 0.
        const long long id = micro > -9.2e18 && micro < 9.2e18 ? static_cast<long long>(micro) : 0;
        char text[512];
        std::snprintf(
            text, sizeof text,
            "<id>TIME_%lld</id><size>-5</size><column><id>TIME</id><text><textValue><value>%f</value>"
            "<decimals>3</decimals><rightPadding>3</rightPadding></textValue></text></column>",
            id, roundHalfUp(row.time, 3));
        response.writeText(text);
        for (size_t i = 0; i < row.values.size(); ++i)
            writeValueColumn(response, *row.columns[i], displayValue(*row.columns[i], row.values[i]), false);
        response.writeText("</row>");
    }
}
