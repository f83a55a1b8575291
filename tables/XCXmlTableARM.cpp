#include "tables/XCXmlTableARM.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/text/XCSafeFormat.h"
#include "graphs/GraphRecordFamilies.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableMnemonics.h"
#include "model/values/XCValueComplexARM.h"
#include "tables/TableRecordOperations.h"
#include "tables/XCXmlTableFO.h"

namespace {

const int kHighestHarmonic = 50;

// What a harmonics mnemonic gives: the column's caption pieces and how its
// harmonic variables are named.
struct HarmonicColumn {
    std::vector<XCString> texts;
    uint32_t kind = 0;
    int line = -1;
    XCWString channel;
};

int readNumber(const wchar_t* text) {
    return static_cast<int>(std::wcstol(text, nullptr, 10));
}

// The count characters of the text from start on (fewer at its end).
XCWString textPart(const XCWString& text, int32_t start, int32_t count) {
    XCWString tail, part;
    tail.assignTail(text, start);
    part.assignLeft(tail, count);
    return part;
}

XCString lineText(const char* format, int n) {
    char text[48];
    std::snprintf(text, sizeof text, format, n);
    return XCString(text);
}

// The caption pieces and the harmonic variables' naming of a harmonics
// mnemonic, by the harmonics codes the graphs know too.
bool harmonicColumnOf(const XCWString& mnemonic, HarmonicColumn& out) {
    XCWString rest;
    const RecordCodeRow* row = findRecordCodeRow(kGraphFamilyARM, mnemonic, rest);
    if (row == nullptr)
        return false;
    out.texts.push_back(headerTextId(row->titleId));
    out.kind = static_cast<uint32_t>(row->magnitude);
    if (row->form == RecordCodeRow::kAlone)
        return true;
    if (row->form == RecordCodeRow::kChannel) {
        // "ARMC", the channel's digit at 4, the line's at 6: a shorter
        // mnemonic names no channel's line and is refused, as the graphs
        // refuse it.
        if (mnemonic.length() < 7)
            return false;
        const int line = readNumber(textPart(mnemonic, 6, 1).data());
        const int channel = readNumber(textPart(mnemonic, 4, 1).data());
        out.texts.push_back(lineText(" L%d ", line));
        // The translated text is filled by the safe formatter: a text with
        // other conversions than one integer reads nothing else.
        XCString utf8;
        wideToUtf8(utf8,
                   XCSafeFormat::format(getLanguageString(32147), {XCSafeFormat::Param::ofInteger(channel)}));
        out.texts.push_back(utf8);
        out.line = line - 1;
        out.channel = textPart(mnemonic, 3, 2);
        return true;
    }
    // A line, or a line's maximum ("<n>MX").
    const int32_t n = rest.length();
    const bool maximum = row->maximumMagnitude != 0 && n >= 2 && rest.endsWith(L"MX");
    const int line = readNumber(maximum ? textPart(rest, 0, n - 2).data() : rest.data());
    out.texts.push_back(lineText(" L%d", line));
    if (maximum) {
        out.texts.push_back(XCString(" - "));
        out.texts.push_back(headerTextId(338));
        out.kind = static_cast<uint32_t>(row->maximumMagnitude);
    }
    out.line = line - 1;
    return true;
}

bool bindsVariable(const XCWString& name) {
    XCDriverVariable variable;
    variable.setReference(name);
    return variable.bind();
}

} // namespace

int XCXmlTableARM::addVariable(const XCWString& name, const VariableInfo& info) {
    if (hasColumn(name))
        return 1;
    XCWString device, mnemonic;
    splitAtDot(name, device, mnemonic, true);
    HarmonicColumn rule;
    if (!harmonicColumnOf(mnemonic, rule))
        return 0;
    if (bindsVariable(name)) {
        // The orders a device has: the scan goes on from the highest found
        // so far and stops at the first missing order, except in the local
        // variant, where orders may be left out.
        const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
        const bool local = hooks != nullptr && hooks->isLocalVariant();
        for (int order = std::max(highestOrder, 2); order <= kHighestHarmonic; ++order) {
            XCWString harmonic, full;
            buildHarmonicMnemonic(harmonic, rule.kind, order, rule.line, rule.channel);
            joinDotted(device, harmonic, full);
            if (bindsVariable(full))
                highestOrder = order;
            else if (!local)
                break;
        }
    }
    XCXmlTable::addVariable(name, info);
    m_columns.back()->texts = rule.texts;
    return 1;
}

void XCXmlTableARM::writeTableInfo(XCHttpResponse& response) {
    writeHarmonicsTableInfo(*this, response);
}

void XCXmlTableARM::writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                              const LoggerDataRecord& shown) {
    const size_t columns = m_columns.size();
    const size_t orders = static_cast<size_t>(highestOrder);
    std::vector<double> grid(orders * columns, -1.0);
    std::vector<bool> hasData(orders, false);
    for (size_t k = 0; k < columns; ++k) {
        const XCValueComplexARM* spectrum =
            static_cast<const XCValueComplexARM*>(cellPayload(info, shown, *m_columns[k], 3));
        if (spectrum == nullptr)
            continue;
        const size_t n = std::min(spectrum->values.size(), spectrum->orders.size());
        for (size_t i = 0; i < n; ++i) {
            const int order = spectrum->orders[i];
            // An order the grid has no row for is dropped.
            if (order < 1 || order > highestOrder)
                continue;
            grid[static_cast<size_t>(order - 1) * columns + k] = spectrum->values[i];
            hasData[static_cast<size_t>(order - 1)] = true;
        }
    }
    // The rows end the table (XmlToJsonStream::beginRun).
    response.beginRun("row");
    for (size_t r = 0; r < orders; ++r) {
        if (!hasData[r])
            continue;
        if (!response.writeText("<row>"))
            break;
        char text[128];
        std::snprintf(
            text, sizeof text,
            "<id>HARMONIC_%d</id><size>-5</size><column><id>HARMONIC</id><text><textStr> %d</textStr>"
            "</text>",
            static_cast<int>(r + 1), static_cast<int>(r + 1));
        response.writeText(text);
        writeOrderWeight(response, static_cast<double>(r), true);
        response.writeText("</column>");
        for (size_t k = 0; k < columns; ++k) {
            const double stored = grid[r * columns + k];
            if (stored < 0)
                continue;
            writeValueColumn(response, *m_columns[k], displayValue(*m_columns[k], stored), true);
        }
        response.writeText("</row>");
    }
}
