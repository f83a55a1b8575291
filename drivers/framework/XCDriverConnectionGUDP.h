#pragma once

#include "drivers/framework/XCDriverConnectionGenericBase.h"

// A generic line over UDP: RTU frames in datagrams.
class XCDriverConnectionGUDP : public XCDriverConnectionGenericBase {
public:
    XCDriverConnectionGUDP();
    const wchar_t* getType() const override { return L"COM_GUDP"; }
    int matchesLineConfig() override { return 1; }
};
