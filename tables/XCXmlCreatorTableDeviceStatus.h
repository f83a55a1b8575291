#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDeviceNodeIndex;
class XCDeviceSight;
class XCHttpRequestHeader;
class XCHttpResponse;

// The devices service's "statusTable.xml": a table "TSTATUS" with one row
// per device of the communication system, or per device named in the
// request, showing its name with its status picture, its type, station
// number, connection and description. Rows are listed only for devices the
// request may see (the device right). One builder serves one request.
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

private:
    void writeTitle(XCHttpResponse& response);
    void writeTableInfo(XCHttpResponse& response);
    void writeRows(XCDeviceSight& sight, XCHttpResponse& response);
    void writeRow(XCHttpResponse& response, XCDriver* driver, const XCDeviceNodeIndex& nodes);
    bool isListed(const XCWString& name) const;

    std::vector<XCWString> m_devices;
    int m_infoFlags;
    bool m_devicesAsked;
};
