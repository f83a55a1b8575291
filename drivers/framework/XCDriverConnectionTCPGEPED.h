#pragma once

#include "drivers/framework/XCDriverConnectionBaseLELUN.h"

// The Ethernet line "COM_TCP_GEPED" of the power-quality analysers:
// devices behind a converter reached over TCP.
class XCDriverConnectionTCPGEPED : public XCDriverConnectionBaseLELUN {
public:
    XCDriverConnectionTCPGEPED();
    const wchar_t* getType() const override { return L"COM_TCP_GEPED"; }
};
