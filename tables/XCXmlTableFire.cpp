/*
 * Turns the entries of a payload of kind 15 into table rows through the hooks of
 * XCXmlTablePayload. The header list fixes the columns, entryCount tells how many entries a
 * payload holds, and writeEntry writes the row id and cells of one of them. Headers and cells name
 * their columns by the same id texts, so an id changed in one place must change in the other. The
 * class adds no state of its own.
 */
#include "tables/XCXmlTableFire.h"

#include <cstdio>

#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplexFire.h"
#include "tables/XCXmlTableEVE.h"

namespace {

// A cell whose text is the entry's text-element fragment (description,
// point type): nothing inside the column when the text is empty.
void writeFireFragmentCell(XCHttpResponse& response, const char* id, const XCWString& fragment) {
    response.writeText("<column><id>");
    response.writeText(id);
    response.writeText("</id>");
    if (!fragment.isEmpty()) {
        XCString utf8;
        wideToUtf8(utf8, fragment);
        response.writeText("<text>");
        XCXmlTableEVE::writeFragment(response, utf8.data());
        response.writeText("</text>");
    }
    response.writeText("</column>");
}

// Unlike the fragment cell, this one writes its text element even when the text is empty.
void writeFireTextCell(XCHttpResponse& response, const char* id, const XCWString& text) {
    response.writeText("<column><id>");
    response.writeText(id);
    response.writeText("</id><text><textStr>");
    writeEscapedWide(response, text);
    response.writeText("</textStr></text></column>");
}

} // namespace

const XCXmlTablePayload::Header* XCXmlTableFire::headers(size_t& count) const {
    // Being static, the array outlives the call that returns it, and count follows its size when
    // an entry is added.
    static const Header kFireHeaders[] = {
        {"DATE", "<size>16</size>", 922, nullptr, false},
        {"DESCRIPTION", "<size>14</size>", 284, nullptr, false},
        {"ADDRESS", "<size>14</size>", 34280, nullptr, false},
        {"POINTTYPE", "<size>14</size>", 36012, nullptr, false},
        {"POINTTEXT", "<size>14</size>", 36011, nullptr, false},
        {"ZONE", "<size>14</size>", 10021, nullptr, false},
        {"ZONETEXT", "<size>14</size>", 36010, nullptr, false},
    };
    count = sizeof kFireHeaders / sizeof kFireHeaders[0];
    return kFireHeaders;
}

size_t XCXmlTableFire::entryCount(const XCValueComplex& payload) const {
    // The cast is unchecked: the payload must be of the kind that payloadKind names.
    return static_cast<const XCValueComplexFire&>(payload).entries.size();
}

void XCXmlTableFire::writeEntry(XCHttpResponse& response, const XCDateTime& date, int position,
                                const XCValueComplex& payload, size_t entry) {
    // The index is not checked either, so entry must be below entryCount of the same payload.
    const XCValueComplexFire::Entry& fire = static_cast<const XCValueComplexFire&>(payload).entries[entry];
    XCString compact;
    formatDateTimeCompact(compact, date, false, false);
    // Entries of one record share its date, so the position sets their row ids apart: position 3
    // adds "_3". The longest int needs 12 characters with the underscore, which fits.
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "_%d", position);
    response.writeText("<id>");
    response.writeString(compact);
    response.writeText(suffix);
    response.writeText("</id><size>-5</size><column><id>DATE</id>");
    if (date.isValid()) {
        response.writeText("<text>");
        writeTextDate(response, date, rowDatePattern());
        response.writeText("</text>");
        writeDateOrderWeight(response, date, true);
    } else {
        // An undated row has no date text but still carries a weight, 0.0.
        writeOrderWeight(response, 0.0, true);
    }
    response.writeText("</column>");
    writeFireFragmentCell(response, "DESCRIPTION", fire.description);
    writeFireTextCell(response, "ADDRESS", fire.address);
    writeFireFragmentCell(response, "POINTTYPE", fire.pointType);
    writeFireTextCell(response, "POINTTEXT", fire.pointText);
    writeFireTextCell(response, "ZONE", fire.zone);
    writeFireTextCell(response, "ZONETEXT", fire.zoneText);
}
