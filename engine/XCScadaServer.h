#pragma once

#include "foundation/sys/XCInstancePointer.h"

// The SCADA service: an empty service the engine root owns.
class XCScadaServer : public XCInstancePointer<XCScadaServer> {
public:
    XCScadaServer() : XCInstancePointer(this) {}
    virtual ~XCScadaServer() = default;
};
