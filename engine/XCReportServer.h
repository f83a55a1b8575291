#pragma once

#include "foundation/sys/XCInstancePointer.h"

// The report service: an empty service the engine root owns.
class XCReportServer : public XCInstancePointer<XCReportServer> {
public:
    XCReportServer() : XCInstancePointer(this) {}
    virtual ~XCReportServer() = default;
};
