#pragma once

#include "drivers/framework/XCDriverConnectionGMBTCP.h"

// The Modbus/TCP line of the SETUL bridge: a Modbus/TCP line of its own type.
class XCDriverConnectionBridgeSETUL : public XCDriverConnectionGMBTCP {
public:
    const wchar_t* getType() const override { return L"COM_BRIDGE_SETUL"; }
};
