/*
 * Writes a "resetMaxMin" element holding the common widget part, the device and the image.
 */
#include "views/framework/XCDriverControlResetMaxMin.h"

#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

XCDriverControlResetMaxMin::XCDriverControlResetMaxMin() : imageFile(L"") {}

XCDriverControlResetMaxMin::~XCDriverControlResetMaxMin() = default;

void XCDriverControlResetMaxMin::setDeviceAndImage(const wchar_t* newDevice, const wchar_t* newImageFile) {
    device = XCWString(newDevice ? newDevice : L"");
    // Unlike the device, the text is not copied, so the caller's buffer must stay alive until the
    // last describe.
    imageFile = newImageFile;
}

void XCDriverControlResetMaxMin::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(L"resetMaxMin");
    describeCommon(sink, size, withFont);
    sink.leaf(L"device", device);
    describeImage(sink, nullptr, imageFile, 16, 16, true, true, L"image");
    sink.close();
}
