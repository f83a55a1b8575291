/*
 * Writes a "resetMaximeter" element from an id, a device and an image name set together by one
 * call.
 */
#include "views/framework/XCDriverControlResetMaximeter.h"

#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

XCDriverControlResetMaximeter::XCDriverControlResetMaximeter() : imageFile(L"") {}

XCDriverControlResetMaximeter::~XCDriverControlResetMaximeter() = default;

void XCDriverControlResetMaximeter::setIdDeviceAndImage(const wchar_t* newId, const wchar_t* newDevice,
                                                        const wchar_t* newImageFile) {
    id = XCWString(newId ? newId : L"");
    device = XCWString(newDevice ? newDevice : L"");
    // Only the pointer is stored, so the text must outlive the last describe; id and device are
    // copied, with null becoming empty.
    imageFile = newImageFile;
}

void XCDriverControlResetMaximeter::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(L"resetMaximeter");
    // Here id and device come before the common part.
    sink.leaf(L"id", id);
    sink.leaf(L"device", device);
    describeCommon(sink, size, withFont);
    describeImage(sink, nullptr, imageFile, 16, 16, true, true, L"image");
    sink.close();
}
