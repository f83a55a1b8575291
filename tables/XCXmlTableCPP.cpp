#include "tables/XCXmlTableCPP.h"

#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplexCPP.h"

int XCXmlTableCPP::eventTextId(int32_t code) {
    static const int kTextIds[] = {36437, 36438, 36435, 36436, 36440, 36439, 36441, 36442, 36535, 36536};
    if (code >= 0 && code <= 9)
        return kTextIds[code];
    switch (code) {
    case 20:
        return 36445;
    case 21:
        return 36443;
    case 22:
        return 36444;
    default:
        return 0;
    }
}

const XCXmlTablePayload::Header* XCXmlTableCPP::headers(size_t& count) const {
    static const Header kCppHeaders[] = {
        {"DATE", "<size>20</size>", 922, nullptr, false},
        {"CHARGE", "<size>20</size>", 35651, nullptr, false},
        {"EVENT", "<size>20</size>", 32909, nullptr, false},
    };
    count = sizeof kCppHeaders / sizeof kCppHeaders[0];
    return kCppHeaders;
}

size_t XCXmlTableCPP::entryCount(const XCValueComplex& payload) const {
    const XCValueComplexCPP& events = static_cast<const XCValueComplexCPP&>(payload);
    // The two lists run side by side; an entry needs both.
    return events.codes.size() < events.texts.size() ? events.codes.size() : events.texts.size();
}

void XCXmlTableCPP::writeEntry(XCHttpResponse& response, const XCDateTime& date, int position,
                               const XCValueComplex& payload, size_t entry) {
    const XCValueComplexCPP& events = static_cast<const XCValueComplexCPP&>(payload);
    writeRowId(response, date, position);
    writeDateColumn(response, "DATE", date, rowDatePattern());
    response.writeText("<column><id>CHARGE</id>");
    // The event's text is the producer's: it is escaped.
    if (date.isValid()) {
        response.writeText("<text><textStr>");
        writeEscapedWide(response, events.texts[entry]);
        response.writeText("</textStr></text>");
    }
    response.writeText("</column><column><id>EVENT</id><text>");
    const int32_t code = events.codes[entry];
    const int textId = eventTextId(code);
    if (textId != 0)
        writeTableTextId(response, textId);
    else
        response.writeText("<textStr></textStr>");
    response.writeText("</text>");
    writeOrderWeight(response, static_cast<double>(code), true);
    response.writeText("</column>");
}
