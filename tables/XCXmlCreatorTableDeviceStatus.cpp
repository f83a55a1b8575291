/*
 * Writes the device table as XML: the head, title and column headers go straight to the response,
 * while the rows are gathered in a memory buffer and sent afterwards. The filter and the info
 * flags must be set before writeXml, which only reads them. writeRows walks the held drivers,
 * drops those outside the filter or out of the request's sight, and lets writeRow fill each row
 * from the driver and its settings node. At its end it hands the sizes it measured to
 * XCDeviceDocumentRoom, whose figures serve expectedBytes and the reservation of the next build.
 */
#include "tables/XCXmlCreatorTableDeviceStatus.h"

#include <algorithm>
#include <cstdio>

#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/XCCommSystem.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCDeviceSight.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "tables/XCDeviceDocumentRoom.h"
#include "tables/XCDeviceNodeIndex.h"
#include "tables/XCDeviceStatusImages.h"
#include "tables/XCHeldDrivers.h"
#include "tables/XCResponseBuffer.h"
#include "tables/XCXmlTable.h"

namespace {

// The catalogue without its last entry: the table has no battery picture.
const int kTableCatalogueCount = 22;

// Pairs a column's identifier with the id of its heading, which writeTableTextId turns into text
// elements.
struct StatusTableColumn {
    const char* id;
    int textId;
};
// writeRow repeats these identifiers in its cells, so a column renamed or added here has to be
// changed there as well.
const StatusTableColumn kStatusTableColumns[] = {
    {"NAME", 355}, {"TYPE", 356}, {"STNUM", 283}, {"CONNECTION", 357}, {"DESCRIPTION", 284}};

// Only the text is escaped. The id goes out as it is, so it must be a plain literal without
// characters special to XML.
void writeStatusTableTextColumn(XCHttpResponse& response, const char* id, const XCWString& text) {
    response.writeText("<column><id>");
    response.writeText(id);
    response.writeText("</id><text><textStr>");
    writeEscapedWide(response, text);
    response.writeText("</textStr></text></column>");
}

} // namespace

// With an empty list and m_devicesAsked false, isListed accepts each name, so a builder without a
// filter lists the whole system.
XCXmlCreatorTableDeviceStatus::XCXmlCreatorTableDeviceStatus()
    : m_infoFlags(XCXmlTable::InfoAll), m_devicesAsked(false) {}

XCXmlCreatorTableDeviceStatus::~XCXmlCreatorTableDeviceStatus() = default;

int XCXmlCreatorTableDeviceStatus::setInfo(int flags) {
    m_infoFlags = flags;
    return 1;
}

// m_devicesAsked is set before the lookup on purpose: a request naming nothing but unknown devices
// must end with an empty table, not with the unfiltered one.
int XCXmlCreatorTableDeviceStatus::addDevice(const XCWString& name) {
    m_devicesAsked = true;
    XCDriver* driver = findDriver(name);
    if (driver == nullptr)
        return 0;
    // Only the existence of the driver matters here. It is given back at once and its name kept,
    // so nothing stays held between this call and writeXml.
    releaseDriver(driver);
    // A repeated name still counts as accepted but is stored once, because writeRows uses the
    // length of the list to estimate how many rows will come.
    for (const XCWString& listed : m_devices)
        if (listed.equals(name.data()))
            return 1;
    m_devices.push_back(name);
    return 1;
}

bool XCXmlCreatorTableDeviceStatus::isListed(const XCWString& name) const {
    // Three cases: no name asked for gives true, names asked for but none found gives false, and
    // otherwise the name must equal a listed one.
    if (m_devices.empty())
        return !m_devicesAsked;
    for (const XCWString& listed : m_devices)
        if (listed.equals(name.data()))
            return true;
    return false;
}

int XCXmlCreatorTableDeviceStatus::writeXml(const XCHttpRequestHeader& request, XCDeviceSight& sight,
                                            XCHttpResponse& response) {
    // The status is fixed before the rows are built. Without a communication system the answer is
    // therefore still a 200, with a table that has no rows.
    response.writeHeader(200, request.acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                       : XCHttpResponse::FlagChunked);
    response.writeText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><table>"
                       "<type>TSTATUS</type>");
    writeTableInfoFlags(response, m_infoFlags);
    // The flag governs the title, the headers and the picture catalogue. The rows are written
    // whatever the flags are.
    if ((m_infoFlags & XCXmlTable::InfoTableInfo) != 0) {
        writeTitle(response);
        writeTableInfo(response);
    }
    // The rows are built in memory while the drivers are held, and sent
    // once they are let go, so that a slow client keeps no driver held.
    XCResponseBuffer rows;
    writeRows(sight, rows);
    rows.sendTo(response);
    response.writeText("</table>");
    return 1;
}

void XCXmlCreatorTableDeviceStatus::writeTitle(XCHttpResponse& response) {
    response.writeText("<title><text>");
    writeTableTextId(response, 192);
    response.writeText("</text><font><name>Arial</name><size>140</size><style>BOLD</style>"
                       "<color>FFFFFF</color></font><background><type>SOLID</type><color>000000</color>"
                       "</background></title>");
}

void XCXmlCreatorTableDeviceStatus::writeTableInfo(XCHttpResponse& response) {
    response.writeText("<tableInfo><realTime>F</realTime><visibleHeader>T</visibleHeader>"
                       "<drawVerticalLine>T</drawVerticalLine><drawHorizontalLine>T</drawHorizontalLine>");
    // Each of the five columns gets the same size of 20, together 100.
    for (const StatusTableColumn& column : kStatusTableColumns) {
        char size[32];
        std::snprintf(size, sizeof size, "<size>%d</size>", 20);
        response.writeText("<header><id>");
        response.writeText(column.id);
        response.writeText("</id>");
        response.writeText(size);
        response.writeText("<text>");
        writeTableTextId(response, column.textId);
        response.writeText("</text><locked>T</locked><order>T</order></header>");
    }
    response.writeText("</tableInfo>");
    // The rows name their status picture only by image id, and this catalogue is where the answer
    // lists the pictures.
    XCDeviceStatusImages::writeCatalogue(response, kTableCatalogueCount, nullptr);
}

int64_t XCXmlCreatorTableDeviceStatus::expectedBytes() {
    XCCommSystem* comm = XCCommSystem::getInstance();
    // A missing communication system counts as no devices. The filter of a coming request is not
    // known to this static method, so the full number of devices stands for the rows too.
    const XCHeldDrivers held(comm != nullptr ? comm->holdFieldDrivers() : std::vector<XCDriver*>());
    const int64_t devices = static_cast<int64_t>(held.drivers().size());
    // The rows are a run of items: the JSON form converts them as they
    // come, never the table whole.
    return XCDeviceDocumentRoom::expected(XCDeviceStatusBuilders::StatusTable, devices, devices, false);
}

void XCXmlCreatorTableDeviceStatus::writeRows(XCDeviceSight& sight, XCResponseBuffer& rows) {
    XCCommSystem* comm = XCCommSystem::getInstance();
    if (comm == nullptr)
        return;
    // One index serves the whole table, so a row costs a lookup by name and not a new copy of the
    // settings.
    const XCDeviceNodeIndex nodes;
    const XCHeldDrivers held(comm->holdFieldDrivers());
    const int64_t devices = static_cast<int64_t>(held.drivers().size());
    // The rows' room at once: they grow without copies of themselves.
    rows.reserve(static_cast<size_t>(XCDeviceDocumentRoom::documentRoom(
        XCDeviceStatusBuilders::StatusTable,
        m_devicesAsked ? std::min<int64_t>(devices, static_cast<int64_t>(m_devices.size())) : devices)));
    // The rows end the table (XmlToJsonStream::beginRun).
    rows.beginRun("row");
    // Counts the rows really written. learn gets the size of the rows together with this number,
    // and the size of the index together with all devices, since the index does not shrink with
    // the filter.
    int64_t shown = 0;
    for (XCDriver* driver : held.drivers()) {
        const XCWString name = driver->getName();
        if (!isListed(name))
            continue;
        // A device the user may not see (no right, or hidden) is not shown
        // here either, as the status tree leaves it out.
        if (!sight.seesDevice(*driver))
            continue;
        rows.writeText("<row>");
        writeRow(rows, driver, nodes);
        rows.writeText("</row>");
        ++shown;
    }
    XCDeviceDocumentRoom::learn(XCDeviceStatusBuilders::StatusTable, devices,
                                static_cast<int64_t>(nodes.heldBytes()), shown,
                                static_cast<int64_t>(rows.size()));
}

// Writes the inside of a row; writeRows puts the row element around it. That is why the early
// return for a device without a settings node still leaves valid XML, a row with the name column
// alone.
void XCXmlCreatorTableDeviceStatus::writeRow(XCHttpResponse& response, XCDriver* driver,
                                             const XCDeviceNodeIndex& nodes) {
    const XCWString name = driver->getName();
    response.writeText("<id>");
    writeEscapedWide(response, name);
    response.writeText("</id><size>-5</size><column><id>NAME</id><text><textStr>");
    writeEscapedWide(response, name);
    response.writeText("</textStr></text><image><imageId>");
    response.writeText(XCDeviceStatusImages::tableImageId(driver->getStatus()));
    response.writeText("</imageId></image></column>");
    const XmlNode* node = nodes.find(name);
    if (node == nullptr)
        return;
    XCWString text;
    // A node without a driver type yields "?", which is then looked up like any other type.
    node->getChildText(text, L"driver", L"?");
    const DriverSettings* settings = DriverSettings::getInstance();
    writeStatusTableTextColumn(
        response, "TYPE", settings != nullptr ? settings->getDriverDisplayNameByType(text) : XCWString());
    char station[64];
    std::snprintf(station, sizeof station, "%d", node->getChildInt(L"stNum", 0));
    response.writeText("<column><id>STNUM</id><text><textValue><value>");
    response.writeText(station);
    response.writeText("</value></textValue></text></column>");
    // The same text variable is used again for both optional columns. When one is empty its column
    // is left out of the row, unlike the station number, which falls back to 0 and is written.
    node->getChildText(text, L"connection", L"");
    if (!text.isEmpty())
        writeStatusTableTextColumn(response, "CONNECTION", text);
    node->getChildText(text, L"description", L"");
    if (!text.isEmpty())
        writeStatusTableTextColumn(response, "DESCRIPTION", text);
}
