#pragma once

#include "drivers/framework/XCDriverConnectionBaseLELUN.h"

// The Ethernet line "COM_MBTCP": devices behind a converter that speaks Modbus/TCP.
class XCDriverConnectionModbusTCP : public XCDriverConnectionBaseLELUN {
public:
    XCDriverConnectionModbusTCP();
    const wchar_t* getType() const override { return L"COM_MBTCP"; }
};
