#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDeviceNodeIndex;
class XCDeviceSight;
class XCHttpRequestHeader;
class XCHttpResponse;
class XCResponseBuffer;

// The devices service's "statusTable.xml": a table "TSTATUS" with one row
// per device of the communication system, or per device named in the
// request, showing its name with its status picture, its type, station
// number, connection and description. Rows are listed only for devices the
// request may see (the device right). One builder serves one request.
//
// What a table holds while it is built (its copy of the devices' settings,
// XCDeviceNodeIndex, and its rows) counts for the answer its thread serves
// (XCAnswerMemory); each table built keeps what it held per device
// (XCDeviceDocumentRoom), so that the next one knows beforehand what it
// will hold (expectedBytes) and takes room for its rows at once.
class XCXmlCreatorTableDeviceStatus {
public:
    XCXmlCreatorTableDeviceStatus();
    virtual ~XCXmlCreatorTableDeviceStatus();
    XCXmlCreatorTableDeviceStatus(const XCXmlCreatorTableDeviceStatus&) = delete;
    XCXmlCreatorTableDeviceStatus& operator=(const XCXmlCreatorTableDeviceStatus&) = delete;

    // The info flags (1 VALUES, 2 TABLEINFO, 4 TOOLBAR); 1.
    int setInfo(int flags);
    // Adds the name to the filter, once, when a driver of that name or id
    // exists: 1; 0, filter unchanged, otherwise. A request that named
    // devices of which none exists lists no row.
    int addDevice(const XCWString& name);
    // Writes the whole answer, head included, with a row per listed device
    // that sight sees; 1.
    int writeXml(const XCHttpRequestHeader& request, XCDeviceSight& sight, XCHttpResponse& response);
    // What the next table's answer will hold at its most: its copy of the
    // settings and a row for every device there is now, at what the last
    // table built held per device (the JSON form converts its rows as they
    // come).
    static int64_t expectedBytes();

private:
    void writeTitle(XCHttpResponse& response);
    void writeTableInfo(XCHttpResponse& response);
    void writeRows(XCDeviceSight& sight, XCResponseBuffer& rows);
    void writeRow(XCHttpResponse& response, XCDriver* driver, const XCDeviceNodeIndex& nodes);
    bool isListed(const XCWString& name) const;

    std::vector<XCWString> m_devices;
    int m_infoFlags;
    bool m_devicesAsked;
};
