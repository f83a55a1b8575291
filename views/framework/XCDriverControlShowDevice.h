/*
 * Declares a widget that names a device and an image, with a public flag that is written alongside
 * them.
 */
#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A button that opens another device's view (kind 28).
class XCDriverControlShowDevice : public XCDriverControl {
public:
    enum { kKind = 28 };
    XCDriverControlShowDevice();
    ~XCDriverControlShowDevice() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    void setDeviceAndImage(const wchar_t* device, const wchar_t* imageFile);

    // Starts as true; setDeviceAndImage leaves it alone.
    bool button;
    const wchar_t* imageFile;
    XCWString device;
};
