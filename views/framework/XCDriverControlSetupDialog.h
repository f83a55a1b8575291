#pragma once

#include "views/framework/XCDriverControlDialogButton.h"

// A button that opens a device's set-up dialog (kind 18) with named
// parameters.
class XCDriverControlSetupDialog : public XCDriverControlDialogButton {
public:
    enum { kKind = 18 };
    XCDriverControlSetupDialog() : XCDriverControlDialogButton(L"setupDialog") {}

    int getControlType() const override { return kKind; }
};
