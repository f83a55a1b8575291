#pragma once

#include "drivers/framework/XCDriverConnectionBase.h"

// The serial line "COM_RS": devices on an RS-485 port "/dev/ttyS%d", over an
// inner generic serial line. Its keys are the line keys and those of the
// serial port ("port", "baudRate", "comBaudRate").
class XCDriverConnectionRS : public XCDriverConnectionBase {
public:
    XCDriverConnectionRS();
    const wchar_t* getType() const override { return L"COM_RS"; }
    // A serial line has no converter to ask: done at once.
    int requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                         XmlDocument* document) override;
};
