#pragma once

#include "drivers/framework/XCDriverConnectionGenericBase.h"

// A generic line on a serial port (the inner line of a serial line).
class XCDriverConnectionGRS : public XCDriverConnectionGenericBase {
public:
    XCDriverConnectionGRS();
    const wchar_t* getType() const override { return L""; }
    int matchesLineConfig() override { return 0; }
};
