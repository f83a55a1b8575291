#pragma once

#include "drivers/framework/XCDriver.h"

// An IP camera (type "IPCAM"). Only its type is known: the factories create
// no driver for it, and the class leaves the type token and the start and
// stop operations to a subclass.
class XCDriverIPCAM : public XCDriver {
public:
    // A plain table of the standard variables, list kind ordinary.
    XCDriverIPCAM();
    ~XCDriverIPCAM() override;
};
