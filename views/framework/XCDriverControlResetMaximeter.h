/*
 * Declares a widget whose id, device and image name are filled by one setter and read back by
 * describe.
 */
#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A button that resets a device's maximum demand (kind 17); no streamed
// form.
class XCDriverControlResetMaximeter : public XCDriverControl {
public:
    enum { kKind = 17 };
    XCDriverControlResetMaximeter();
    ~XCDriverControlResetMaximeter() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }
    void setIdDeviceAndImage(const wchar_t* id, const wchar_t* device, const wchar_t* imageFile);

    XCWString id;
    XCWString device;
    // Borrowed pointer, empty text until set; the widget neither copies nor frees it.
    const wchar_t* imageFile;
};
