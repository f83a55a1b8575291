#pragma once

#include "drivers/framework/XCDriverConnectionBaseLELUN.h"

// The Ethernet line "COM_TCP": devices behind a converter's data port over TCP (RTU frames on a stream).
class XCDriverConnectionTCP : public XCDriverConnectionBaseLELUN {
public:
    XCDriverConnectionTCP();
    const wchar_t* getType() const override { return L"COM_TCP"; }
};
