#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCProcessHttpRequest;
class XCValue;

// The shape of the answer of the events or logs that devices keep
// themselves: groups per device, records per date, fields per variable.
// writeRecordsEve reads the query and the records and calls these steps; an
// XML and a JSON subclass write them. Every step does nothing while no
// request is bound.
class XCWebToolsResponseFormatterRecordsEveAbstract {
public:
    explicit XCWebToolsResponseFormatterRecordsEveAbstract(XCProcessHttpRequest* request)
        : m_request(request) {}

    virtual void begin() = 0;
    virtual void beginMain() = 0;
    // nothingOpened: only the answer is finished. The keep-alive result.
    virtual int endMain(bool nothingOpened) = 0;
    virtual void beginRecordGroup(const XCString& device) = 0;
    virtual void endRecordGroup() = 0;
    virtual void beginRecord(const XCString& date) = 0;
    virtual void endRecord() = 0;
    virtual void writeField(const XCString& id, const std::vector<XCValue>& values) = 0;

protected:
    ~XCWebToolsResponseFormatterRecordsEveAbstract() = default;
    bool isBound() const;

    XCProcessHttpRequest* m_request;
};

// The text id written for a value that has no form in the answer.
const int kRecordsEveUnknownTextId = 33800;
