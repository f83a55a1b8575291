#pragma once

#include "drivers/framework/XCDriverConnectionBaseLELUN.h"

// The Ethernet line "COM_UDP": devices behind a converter's data port over UDP (RTU frames in datagrams).
class XCDriverConnectionUDP : public XCDriverConnectionBaseLELUN {
public:
    XCDriverConnectionUDP();
    const wchar_t* getType() const override { return L"COM_UDP"; }
};
