#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A button that resets a device's maximums and minimums (kind 4).
class XCDriverControlResetMaxMin : public XCDriverControl {
public:
    enum { kKind = 4 };
    XCDriverControlResetMaxMin();
    ~XCDriverControlResetMaxMin() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    // The device is copied; the file name pointer is kept.
    void setDeviceAndImage(const wchar_t* device, const wchar_t* imageFile);

    XCWString device;
    const wchar_t* imageFile;
};
