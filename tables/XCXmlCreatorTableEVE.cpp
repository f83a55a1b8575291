/*
 * Collects device variables into a single table object and wraps its output in the table document.
 * The first accepted variable creates that object and so fixes the kind; later ones must match it.
 * Variables have to be added before setDates, because without a table only the info flags are kept
 * and the dates are dropped.
 */
#include "tables/XCXmlCreatorTableEVE.h"

#include "drivers/framework/XCDriverVariable.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"
#include "tables/XCXmlTableEVE.h"
#include "tables/XCXmlTableMOV.h"

namespace {

// The property flags that choose a kind, in the order they are tested.
struct DeviceRecordKind {
    // Which 32-bit half of the property flags the mask applies to: 0 for the low half, 1 for the
    // high one.
    int word;
    uint32_t mask;
    int tableType;
};
// The third entry tests bit 32 of the whole flags. The order matters: a variable carrying both
// 0x1000 and 0x2000 becomes type 9.
const DeviceRecordKind kKinds[] = {{0, 0x1000u, 9}, {0, 0x2000u, 10}, {1, 0x1u, 29}};

// The caller owns the new table. Type 29 takes the default branch.
XCXmlTable* makeTable(int tableType) {
    switch (tableType) {
    case 9:
        return new XCXmlTableEVE();
    case 10:
        return new XCXmlTableMOV();
    default:
        return new XCXmlTableLOG();
    }
}

} // namespace

XCXmlCreatorTableEVE::XCXmlCreatorTableEVE() : m_infoFlags(XCXmlTable::InfoAll) {}

XCXmlCreatorTableEVE::~XCXmlCreatorTableEVE() = default;

bool XCXmlCreatorTableEVE::addVariable(const XCWString& name) {
    XCDriverVariable bound;
    bound.setReference(deviceRecordReference(name));
    VariableInfo info;
    if (!bound.bind() || !bound.getInfo(info))
        return false;
    const unsigned long long flags = info.flags.to_ullong();
    const uint32_t words[2] = {static_cast<uint32_t>(flags & 0xFFFFFFFFu),
                               static_cast<uint32_t>(flags >> 32)};
    for (const DeviceRecordKind& kind : kKinds) {
        if ((words[kind.word] & kind.mask) == 0)
            continue;
        // Only the first matching kind is tried. A variable flagged for types 9 and 10 is refused
        // by a table of type 10, as the loop does not go on to its second flag.
        if (!m_table)
            m_table.reset(makeTable(kind.tableType));
        else if (m_table->getTableType() != kind.tableType)
            return false;
        m_table->addVariable(name, info);
        return true;
    }
    return false;
}

void XCXmlCreatorTableEVE::setDates(const XCDateTime& begin, const XCDateTime& end, int infoFlags,
                                    const XCString& groupBy) {
    m_infoFlags = infoFlags;
    if (m_table)
        m_table->setDates(begin, end, infoFlags, groupBy);
}

bool XCXmlCreatorTableEVE::writeXml(const XCHttpRequestHeader& request, XCHttpResponse& response) {
    if (!m_table)
        return false;
    response.writeHeader(200, request.acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                       : XCHttpResponse::FlagChunked);
    response.writeText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><table>");
    // The cases must follow makeTable, with type 29 again in the default branch.
    switch (m_table->getTableType()) {
    case 9:
        response.writeText("<type>TEVE</type>");
        break;
    case 10:
        response.writeText("<type>TMOV</type>");
        break;
    default:
        response.writeText("<type>TLOG</type>");
        break;
    }
    writeInfoElements(response, m_infoFlags);
    m_table->writeTable(request, response);
    response.writeText("</table>");
    return true;
}
