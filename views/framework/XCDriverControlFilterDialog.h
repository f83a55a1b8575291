#pragma once

#include "views/framework/XCDriverControlDialogButton.h"

// A button that opens a device's filter dialog (kind 25) with named
// parameters; it has no streamed form.
class XCDriverControlFilterDialog : public XCDriverControlDialogButton {
public:
    enum { kKind = 25 };
    XCDriverControlFilterDialog() : XCDriverControlDialogButton(L"filterDialog") {}

    int getControlType() const override { return kKind; }
    bool hasTextForm() const override { return false; }
};
