#pragma once

#include "drivers/framework/XCDriverConnectionGenericBase.h"

// A generic line over TCP: RTU frames on a stream.
class XCDriverConnectionGTCP : public XCDriverConnectionGenericBase {
public:
    XCDriverConnectionGTCP();
    const wchar_t* getType() const override { return L"COM_GTCP"; }
    int matchesLineConfig() override { return 2; }
};
