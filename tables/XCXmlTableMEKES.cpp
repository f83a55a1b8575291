/*
 * Writes one row per logged charge and offers a filter by identification tag. inspectRecords
 * gathers the tags of the loaded charges, keepsEntry decides which charges become rows, and
 * writeFilterButtons offers the gathered tags, so the records must be inspected before the button
 * is written. Tags are numbers in the payload but are compared with the filter as text, through
 * tagText throughout. A derived class can change the caption of the first column through
 * beginDateTextId.
 */
#include "tables/XCXmlTableMEKES.h"

#include <algorithm>
#include <cstdio>

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "foundation/text/NumericTextConversions.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplexMEKES.h"
#include "model/variables/XCVSUnits.h"

XCXmlTableMEKES::XCXmlTableMEKES() : m_tagFilter("ALL") {
    // The filter parameters must follow m_tagFilter from the start, so that they already say "ALL"
    // when setFilters is not called.
    setFilterParams(tableFilterElement("tag", m_tagFilter));
}

// Contract and tariff do not apply to this table and are ignored. The member and the filter
// parameters are set together, so that they stay in step.
void XCXmlTableMEKES::setFilters(const XCString&, const XCString&, const XCString& tag) {
    m_tagFilter = tag;
    setFilterParams(tableFilterElement("tag", m_tagFilter));
}

XCString XCXmlTableMEKES::tagText(double tag) {
    // Ten digits and the terminator fit in the buffer.
    char buffer[16];
    formatDoubleHex(buffer, sizeof buffer, tag);
    return XCString(buffer);
}

void XCXmlTableMEKES::inspectRecords(const XCLoggerInfo& info, LoggerDataRecordList& records) {
    // The tag button offers every tag of the period, whatever the filters.
    m_tags.clear();
    std::vector<const XCValueComplex*> payloads;
    payloadCells(info, records, payloads);
    for (const XCValueComplex* payload : payloads) {
        // Comparing doubles for equality is exact here: a number of ten hexadecimal digits stays
        // below 2^40, and a double holds whole numbers exactly up to 2^53.
        const double tag = static_cast<const XCValueComplexMEKES*>(payload)->tag;
        if (std::find(m_tags.begin(), m_tags.end(), tag) == m_tags.end())
            m_tags.push_back(tag);
    }
    std::sort(m_tags.begin(), m_tags.end());
}

// The two lists differ only in the caption of BEGIN_DATE. They must keep the same number of
// entries, because count is taken from the first whichever one is returned.
const XCXmlTablePayload::Header* XCXmlTableMEKES::headers(size_t& count) const {
    static const Header kMekesHeaders[] = {
        {"BEGIN_DATE", "<size>20</size>", 24536, nullptr, false},
        {"CHARGE_TIME", "<size>20</size>", 24539, nullptr, false},
        {"SOCKET", "<size>20</size>", 24512, nullptr, false},
        {"ENERGY", "<size>20</size>", 24508, nullptr, false, true},
        {"TAG", "<size>20</size>", 35202, nullptr, false},
    };
    static const Header kRechargeHeaders[] = {
        {"BEGIN_DATE", "<size>20</size>", 922, nullptr, false},
        {"CHARGE_TIME", "<size>20</size>", 24539, nullptr, false},
        {"SOCKET", "<size>20</size>", 24512, nullptr, false},
        {"ENERGY", "<size>20</size>", 24508, nullptr, false, true},
        {"TAG", "<size>20</size>", 35202, nullptr, false},
    };
    count = sizeof kMekesHeaders / sizeof kMekesHeaders[0];
    // Only the text id 922 selects the second list; any other id that a derived class answers gets
    // the caption 24536.
    return beginDateTextId() == 922 ? kRechargeHeaders : kMekesHeaders;
}

bool XCXmlTableMEKES::headerUnit(XCString& unit) const {
    XCWString text;
    formatUnitText(text, 10, 3); // kWh
    wideToUtf8(unit, text);
    return true;
}

// An empty filter is not the same as "ALL": it keeps just the charges whose tag text is empty,
// those with tag 0.
bool XCXmlTableMEKES::keepsEntry(const XCValueComplex& payload, size_t) const {
    return m_tagFilter.equals("ALL") ||
           m_tagFilter.equals(tagText(static_cast<const XCValueComplexMEKES&>(payload).tag).data());
}

// The end comes first and the requested time second, each replaced by "?" when invalid. The HTML
// marks are escaped so that they travel as text inside the document and do not become elements of
// it.
void XCXmlTableMEKES::writeRowTooltip(XCHttpResponse& response, const XCDateTime& requested,
                                      const XCDateTime& ended) {
    response.writeText("<tooltip><text>");
    writeEscapedTextStr(response, "<HTML>");
    writeTableTextId(response, 24537);
    response.writeText("<textStr>: </textStr>");
    if (ended.isValid())
        writeTextDate(response, ended, "");
    else
        response.writeText("<textStr>?</textStr>");
    writeEscapedTextStr(response, "<BR>");
    writeTableTextId(response, 24538);
    response.writeText("<textStr>: </textStr>");
    if (requested.isValid())
        writeTextDate(response, requested, "");
    else
        response.writeText("<textStr>?</textStr>");
    writeEscapedTextStr(response, "</HTML>");
    response.writeText("</text></tooltip>");
}

void XCXmlTableMEKES::writeEntry(XCHttpResponse& response, const XCDateTime& date, int position,
                                 const XCValueComplex& payload, size_t) {
    const XCValueComplexMEKES& charge = static_cast<const XCValueComplexMEKES&>(payload);
    writeRowId(response, date, position);
    response.writeText("<column><id>BEGIN_DATE</id>");
    if (date.isValid()) {
        response.writeText("<text>");
        writeTextDate(response, date, rowDatePattern());
        response.writeText("</text>");
        writeRowTooltip(response, charge.begin, charge.end);
        writeDateOrderWeight(response, date, true);
    } else {
        writeOrderWeight(response, 0.0, true);
    }
    response.writeText("</column><column><id>CHARGE_TIME</id>");
    // The charging time runs from the row's date, not from charge.begin, which only appears in the
    // tooltip as the requested time. A row dated 10:00:00 with an end at 11:30:00 gives 5400
    // seconds.
    if (charge.end.isValid() && date.isValid()) {
        const int64_t seconds = (charge.end - date).getTotalSeconds();
        XCString duration;
        formatDurationSeconds(seconds, duration);
        response.writeText("<text><textStr>");
        response.writeString(duration);
        response.writeText("</textStr></text>");
        writeRowTooltip(response, charge.begin, charge.end);
        // The weight is the number of seconds, so sorting does not depend on how the duration is
        // spelled.
        writeOrderWeight(response, static_cast<double>(seconds), true);
    } else {
        // A charge without a valid end or date shows no duration and weighs 0.
        writeOrderWeight(response, 0.0, true);
    }
    response.writeText("</column><column><id>SOCKET</id>");
    // The socket text comes from the device's name: it is escaped.
    if (date.isValid()) {
        response.writeText("<text><textStr>");
        writeEscapedWide(response, charge.socket);
        response.writeText("</textStr></text>");
    }
    response.writeText("</column><column><id>ENERGY</id>");
    // "%f" of an energy near the double's limit takes some 320 characters.
    char energy[512];
    // The value goes out with six decimals, while the decimals element asks for three. The fixed
    // elements add about 100 characters to the longest number, so the buffer is large enough.
    std::snprintf(energy, sizeof energy,
                  "<text><textValue><value>%f</value><decimals>3</decimals><rightPadding>0</rightPadding>"
                  "</textValue></text>",
                  charge.energy);
    response.writeText(energy);
    writeOrderWeight(response, charge.energy, true);
    response.writeText("</column><column><id>TAG</id><text><textStr>");
    response.writeString(tagText(charge.tag));
    response.writeText("</textStr></text>");
    // The weight is the card number itself, which gives the same ascending order as the options of
    // the tag button.
    writeOrderWeight(response, charge.tag, true);
    response.writeText("</column>");
}

void XCXmlTableMEKES::writeFilterButtons(XCHttpResponse& response) {
    // No button is written for a table without columns.
    if (m_columns.empty())
        return;
    writeFilterButtonHead(response, 35202, L"TAGREADER-smartcard.png");
    writeTextIdOption(response, m_tagFilter.equals("ALL"), 32054, 0, "<tag>ALL</tag>");
    // The option is marked by the same text comparison that keepsEntry makes. If the chosen tag
    // does not occur in the loaded period, no option is marked, not even "ALL".
    for (const double tag : m_tags) {
        const XCString text = tagText(tag);
        // The text needs no escaping, as it holds only hexadecimal digits or nothing.
        XCString textElement("<textStr>");
        textElement.append(text);
        textElement.append(XCString("</textStr>"));
        writeRadioOption(response, m_tagFilter.equals(text.data()), textElement.data(),
                         tableFilterElement("tag", text).data());
    }
    response.writeText("</button>");
}
