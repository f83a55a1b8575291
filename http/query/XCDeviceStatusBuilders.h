#pragma once

#include <cstdint>
#include <vector>

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

class XCDateTime;
class XCDeviceSight;
class XCHttpRequestHeader;
class XCHttpResponse;
class XmlDocument;

// The builders of the device status tree, the device status table and the
// device events table, installed by the table subsystem. Each writes the
// whole answer, header included, and returns false when it cannot (the
// devices service then answers 404). A request whose builder is not
// installed, or that the installed set does not build (builds), is
// answered with 501.
class XCDeviceStatusBuilders : public XCInstancePointer<XCDeviceStatusBuilders> {
public:
    // The info flags of the table requests.
    enum InfoFlags : int { InfoValues = 1, InfoTableInfo = 2, InfoToolbar = 4, InfoAll = 7 };
    // The status tree's arrangement.
    enum TreeType : int { ByConnection = 0, ByDriver = 1 };
    // The three documents.
    enum Document : int { StatusTree = 0, StatusTable = 1, EventsTable = 2 };

    // Whether this set writes the document.
    virtual bool builds(Document document) const = 0;

    virtual bool writeStatusTree(int infoFlags, int treeType, bool showImages, bool showViews, bool showRoot,
                                 const XCHttpRequestHeader& head, XCHttpResponse& response) = 0;
    // What the next answer of that document will hold at its most, in the
    // form asked (the JSON form's text converted whole included where it
    // is), judged before it is built: the devices service claims that room
    // in the budget of answers in flight first; 0: unknown, nothing is
    // claimed.
    virtual int64_t expectedBytes(Document document, bool json) const { return 0; }
    // The table shows only the devices the request's user sees (sight).
    virtual bool writeStatusTable(const std::vector<XCWString>& devices, int infoFlags,
                                  const XCHttpRequestHeader& head, XCDeviceSight& sight,
                                  XCHttpResponse& response) = 0;
    virtual bool writeEventsTable(const std::vector<XCWString>& ids, const XCDateTime& begin,
                                  const XCDateTime& end, int infoFlags, const XCWString& groupBy,
                                  const XCHttpRequestHeader& head, XCHttpResponse& response) = 0;

protected:
    XCDeviceStatusBuilders() : XCInstancePointer<XCDeviceStatusBuilders>(this) {}
    virtual ~XCDeviceStatusBuilders() = default;
};

// The info flags of every "info" parameter of the query: "VALUES" 1,
// infoWord ("TREEINFO" or "TABLEINFO") 2, "TOOLBAR" 4 when toolbar is set,
// "ALL" 7; no parameter, or only words not understood, gives 7.
int readDeviceStatusInfoFlags(const XmlDocument& params, const wchar_t* infoWord, bool toolbar);

// The status tree's options: "type" "BYDRIVER" 1, else ("BYCONNECTION" or
// none) 0; "showImages", "showViews" and "showRoot" true unless given with
// another value than "T".
struct DeviceStatusTreeOptions {
    int infoFlags;
    int treeType;
    bool showImages;
    bool showViews;
    bool showRoot;
};
DeviceStatusTreeOptions readDeviceStatusTreeOptions(const XmlDocument& params);
