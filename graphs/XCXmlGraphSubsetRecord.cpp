/*
 * Turns the first logged record's spectrum or waveform into the XML of one series. setVariable has
 * to run first: it matches the code in the name against the family's prefix rows, collects the
 * titles, binds the variable, copies its unit and powers of ten and, for a family that asks for
 * it, probes the harmonic orders. writeXml then works from those members, and infoFlags choose
 * whether it writes the presentation, the points, both or neither. What differs between the kinds
 * of series is read from m_family, a reference, so the settings row has to outlive the series.
 */
#include "graphs/XCXmlGraphSubsetRecord.h"

#include <cstdio>
#include <cwchar>

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/Rounding.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/VariableNames.h"
#include "foundation/text/XCSafeFormat.h"
#include "graphs/GraphParameters.h"
#include "graphs/GraphRecordFamilies.h"
#include "graphs/GraphText.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/writeTextElement.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/VariableMnemonics.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexARM.h"
#include "model/values/XCValueComplexFO.h"
#include "model/values/XCValueComplexXFO.h"

namespace {

// Probing starts at 2 and includes this order, so a series costs at most 49 binds beyond its own.
const int kRecordHighestProbedOrder = 50;
// The text that names the channel of a channel's current harmonics; it
// comes from the language table and is filled with the channel number.
const int kRecordChannelTextId = 32147;
// Channel harmonic codes: "ARMC", the channel digit, one character, the
// phase from the seventh character on.
const int32_t kRecordChannelCodeLength = 7;

bool recordStartsWith(const XCWString& text, const wchar_t* head) {
    return text.find(head) == 0;
}

XCString recordTextId(int id) {
    XCString text;
    makeStringId(id, text);
    return text;
}

XCString recordUtf8(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return out;
}

// " L" and the code from the given character on ("" when the code is not
// longer).
XCString recordLineText(const XCWString& code, int32_t from) {
    XCWString text(L" L");
    if (code.length() > from) {
        XCWString tail;
        tail.assignTail(code, from);
        text += tail;
    }
    return recordUtf8(text);
}

// The decimal number at the start of the text; 0 when there is none.
int recordNumber(const XCWString& text) {
    return static_cast<int>(std::wcstol(text.data(), nullptr, 10));
}

void recordWriteDouble(XCHttpResponse& out, const char* open, double value, const char* close) {
    out.writeText(open);
    writeGraphDouble(out, value);
    out.writeText(close);
}

} // namespace

XCXmlGraphSubsetRecord::XCXmlGraphSubsetRecord(const XCWString& variableName, const Family& family)
    : XCXmlGraphSubset(variableName), m_family(family) {}

int XCXmlGraphSubsetRecord::getGraphType() const {
    return m_family.graphType;
}

bool XCXmlGraphSubsetRecord::recogniseCode(const XCWString& code, int& magnitude, int& phase,
                                           XCWString& infix) {
    // Rows are tried in table order and the first fit ends the search. A row whose prefix is the
    // beginning of another row's prefix therefore has to stand after it, unless its whole text
    // narrows it to one exact code.
    for (size_t i = 0; i < m_family.rowCount; ++i) {
        const RecordCodeRow& row = m_family.rows[i];
        if (!recordStartsWith(code, row.prefix))
            continue;
        if (row.whole != nullptr && !code.equals(row.whole))
            continue;
        const int32_t prefixLength = static_cast<int32_t>(std::wcslen(row.prefix));
        XCWString rest;
        if (code.length() > prefixLength)
            rest.assignTail(code, prefixLength);
        m_quantity = row.quantity;
        m_titles.push_back(recordTextId(row.titleId));
        magnitude = row.magnitude;
        // -1 stands for no phase; it remains so for a row that is neither of the channel nor of
        // the line form.
        phase = -1;
        if (row.form == RecordCodeRow::kChannel) {
            // Read nothing past the end of a short code.
            if (code.length() < kRecordChannelCodeLength)
                return false;
            // With ARMC2x3, x being any character, the channel is 2 and the phase text 3. The
            // titles gain " L3", a space and the channel text filled with 2; infix becomes C2 and
            // phase 2, as phases count from 0 here but from 1 in the code.
            XCWString channel, phaseText;
            channel.appendChar(code.data()[4]);
            phaseText.assignTail(code, kRecordChannelCodeLength - 1);
            m_titles.push_back(recordLineText(code, kRecordChannelCodeLength - 1));
            m_titles.push_back(XCString(" "));
            XCWString format, text;
            getLanguageString(kRecordChannelTextId, format);
            XCSafeFormat::append(text, format, {XCSafeFormat::Param::ofInteger(recordNumber(channel))});
            m_titles.push_back(recordUtf8(text));
            infix = XCWString(L"C");
            infix += channel;
            phase = recordNumber(phaseText) - 1;
        } else if (row.form == RecordCodeRow::kLine) {
            // The MX ending counts only in a row that has a magnitude for maxima. A rest of 1MX
            // then gives the title " L1", " - " and text 338, and the row's maximumMagnitude
            // replaces the plain one. In other rows the ending stays in the title.
            const bool maximum = row.maximumMagnitude != 0 && rest.endsWith(L"MX");
            XCWString shown(rest);
            if (maximum)
                shown.assignLeft(rest, rest.length() - 2);
            m_titles.push_back(recordLineText(shown, 0));
            if (maximum) {
                m_titles.push_back(XCString(" - "));
                m_titles.push_back(recordTextId(338));
                magnitude = row.maximumMagnitude;
            }
            // The number is read from the uncut rest, which works because wcstol stops at the M: 2
            // and 2MX both give phase 1. An empty rest reads as 0 and so ends at -1, no phase.
            phase = recordNumber(rest) - 1;
        }
        return true;
    }
    return false;
}

// Titles, quantity and highest order are reset first, so a repeated call does not pile them up.
// The column is later looked up by m_variableName, which this method does not set, so the argument
// has to name the same variable as the one given to the constructor.
bool XCXmlGraphSubsetRecord::setVariable(const XCWString& variableName) {
    m_titles.clear();
    m_quantity = 0;
    m_highestOrder = 0;
    XCWString device, code;
    splitAtDot(variableName, device, code, m_family.codeAfterLast);
    int magnitude = 0, phase = -1;
    XCWString infix;
    if (!recogniseCode(code, magnitude, phase, infix))
        return false;

    XCDriverVariable variable;
    variable.setReference(variableName);
    if (!variable.bind())
        return false;
    VariableInfo info;
    // Missing information is no refusal: the bound variable is still accepted, and unit, powers
    // and decimals keep their earlier values, 0 in a new series.
    if (variable.getInfo(info)) {
        m_unit = info.unit;
        m_storedPower = info.unitsFactor;
        m_displayPower = info.displayUnitsFactor;
        m_displayDecimals = info.displayDecimals;
    }
    if (m_family.probesOrders)
        probeHighestOrder(variableName, magnitude, phase, infix);
    return true;
}

// Finds the highest order by building the name of the sibling variable for each order on the same
// device and trying to bind it. Without the local variant the first failure ends the search, with
// it gaps are stepped over: if orders 2, 3 and 5 bind, the result is 3 in the first case and 5 in
// the second. m_highestOrder stays 0 when none binds.
void XCXmlGraphSubsetRecord::probeHighestOrder(const XCWString& variableName, int magnitude, int phase,
                                               const XCWString& infix) {
    XCWString device, code;
    splitAtDot(variableName, device, code, true);
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    const bool local = hooks != nullptr && hooks->isLocalVariant();
    for (int order = 2; order <= kRecordHighestProbedOrder; ++order) {
        XCWString mnemonic;
        buildHarmonicMnemonic(mnemonic, static_cast<uint32_t>(magnitude), order, phase, infix);
        XCWString name(device);
        name += L".";
        name += mnemonic;
        XCDriverVariable probe;
        probe.setReference(name);
        if (probe.bind())
            m_highestOrder = order;
        else if (!local)
            break;
    }
}

bool XCXmlGraphSubsetRecord::firstRecordValue(XCValue& out, const XCLoggerInfo& info,
                                              LoggerDataRecordList& records) const {
    const int column = info.indexOfVariable(m_variableName);
    // The size test has to come before begin() is dereferenced; a negative column means that the
    // list does not carry the variable.
    if (records.size() == 0 || column < 0)
        return false;
    const LoggerDataRecord::Cell* cell = records.begin()->cell(column);
    if (cell == nullptr)
        return false;
    // The value is copied before its kind is tested, so out may be filled although the result is
    // false. Callers have to go by the result.
    out = cell->value;
    if (!m_family.firstRecordTest)
        return true;
    const XCValueComplex* payload = out.getComplex();
    return payload != nullptr && payload->getKind() == m_family.payloadKind;
}

void XCXmlGraphSubsetRecord::writePoints(XCHttpResponse& out, const XCValue& value) const {
    const XCValueComplex* payload = value.getComplex();
    // The casts below depend on this test, yet they are chosen by form while the test looks at
    // payloadKind. A family row therefore has to pair them: orders with the ARM payload, offsets
    // with FO, dates with XFO. On a mismatch nothing is written, not even a period.
    if (payload == nullptr || payload->getKind() != m_family.payloadKind)
        return;
    char text[64];
    if (m_family.form == kHarmonicOrders) {
        const auto* arm = static_cast<const XCValueComplexARM*>(payload);
        // Values and orders are parallel lists; the shorter one sets the number of bars.
        for (size_t i = 0; i < arm->values.size() && i < arm->orders.size(); ++i) {
            std::snprintf(text, sizeof text, "<value><x>%d</x>", arm->orders[i]);
            out.writeText(text);
            recordWriteDouble(out, "<y>",
                              displayValue(arm->values[i], m_storedPower, m_displayPower, m_displayDecimals),
                              "</y></value>");
        }
        return;
    }
    if (m_family.form == kSampleOffsets) {
        const auto* wave = static_cast<const XCValueComplexFO*>(payload);
        const size_t n =
            wave->values.size() < wave->abscissae.size() ? wave->values.size() : wave->abscissae.size();
        if (n < 2) {
            out.writeText("<period>1</period>");
        } else {
            // The period is the widest gap between neighbouring offsets, taken from the rounded
            // offsets so that it agrees with the x values written below. Offsets 0.1254, 0.2504
            // and 0.5006 become 0.125, 0.25 and 0.501, the gaps are 0.125 and 0.251, and the
            // period is 0.251. The second rounding removes the binary residue of the subtraction.
            double largest = 0.0;
            for (size_t i = 1; i < n; ++i) {
                const double step =
                    roundHalfUp(wave->abscissae[i], 3) - roundHalfUp(wave->abscissae[i - 1], 3);
                if (step > largest)
                    largest = step;
            }
            recordWriteDouble(out, "<period>", roundHalfUp(largest, 3), "</period>");
        }
        for (size_t i = 0; i < n; ++i) {
            recordWriteDouble(out, "<value><x>", roundHalfUp(wave->abscissae[i], 3), "</x>");
            // Samples are only rounded; the powers of ten that displayValue applies to harmonics
            // play no part here.
            recordWriteDouble(out, "<y>", roundHalfUp(wave->values[i], m_displayDecimals), "</y></value>");
        }
        return;
    }
    const auto* wave = static_cast<const XCValueComplexXFO*>(payload);
    const size_t n = wave->values.size() < wave->times.size() ? wave->values.size() : wave->times.size();
    if (n < 2) {
        out.writeText("<period>1</period>");
    } else {
        // Gaps are compared as whole microseconds and divided only at the end, so the period comes
        // out in seconds: a widest gap of 20000 gives 0.02. Dates that never rise leave it at 0.
        int64_t largest = 0;
        for (size_t i = 1; i < n; ++i) {
            const int64_t step = (wave->times[i] - wave->times[i - 1]).getTotalMicroseconds();
            if (step > largest)
                largest = step;
        }
        recordWriteDouble(out, "<period>", static_cast<double>(largest) / 1000000.0, "</period>");
    }
    for (size_t i = 0; i < n; ++i) {
        out.writeText("<value><x>");
        writeGraphDate(out, wave->times[i]);
        recordWriteDouble(out, "</x><y>", roundHalfUp(wave->values[i], m_displayDecimals), "</y></value>");
    }
}

int XCXmlGraphSubsetRecord::writeXml(XCHttpResponse& out, const GraphParameters& parameters,
                                     const XCLoggerInfo& info, LoggerDataRecordList& records) {
    // The subset element and its identifier are written in every case, so a series without a
    // record, a column or a fitting payload still yields a complete element.
    out.writeText("<subset>");
    writeId(out);
    if ((parameters.infoFlags & kGraphInfoGraphInfo) != 0) {
        out.writeText(
            m_family.form == kHarmonicOrders
                ? "<graphInfo><modified>T</modified><type>BAR</type><style>SOLID</style></graphInfo>"
                : "<graphInfo><modified>T</modified><type>LINE</type><style>SOLID</style></graphInfo>");
        // The legend repeats the title.
        out.writeText("<title><text>");
        for (const XCString& title : m_titles) {
            writeTextElement(out, title, false);
            addLegendText(title);
        }
        out.writeText("</text></title>");
        // Has to follow the loop above, which hands the legend its texts.
        writeLegend(out);
    }
    if ((parameters.infoFlags & kGraphInfoValues) != 0) {
        char text[256];
        // Three decimals match the rounding of offsets in writePoints; harmonic orders are whole
        // numbers and need none.
        std::snprintf(text, sizeof text, "<xDecimals>%d</xDecimals><yDecimals>%d</yDecimals>",
                      m_family.form == kHarmonicOrders ? 0 : 3, m_displayDecimals);
        out.writeText(text);
        // Neighbouring orders are 1 apart. The other two forms get their period from writePoints,
        // which derives it from the samples.
        if (m_family.form == kHarmonicOrders)
            out.writeText("<period>1</period>");
        const int column = info.indexOfVariable(m_variableName);
        if (records.size() > 0 && column >= 0) {
            if (const LoggerDataRecord::Cell* cell = records.begin()->cell(column))
                writePoints(out, cell->value);
        }
    }
    out.writeText("</subset>");
    return 1;
}
