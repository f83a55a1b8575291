/*
 * Writes a "showDevice" element with the common part, the button flag, the device and the image.
 */
#include "views/framework/XCDriverControlShowDevice.h"

#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

XCDriverControlShowDevice::XCDriverControlShowDevice() : button(true), imageFile(L"") {}

XCDriverControlShowDevice::~XCDriverControlShowDevice() = default;

void XCDriverControlShowDevice::setDeviceAndImage(const wchar_t* newDevice, const wchar_t* newImageFile) {
    device = XCWString(newDevice ? newDevice : L"");
    // The pointer is kept as given, so its text must remain valid for every later describe, while
    // the device text is copied.
    imageFile = newImageFile;
}

void XCDriverControlShowDevice::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(L"showDevice");
    describeCommon(sink, size, withFont);
    sink.leafBool(L"button", button);
    sink.leaf(L"device", device);
    describeImage(sink, nullptr, imageFile, 16, 16, true, true, L"image");
    sink.close();
}
