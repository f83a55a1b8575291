/*
 * Writes a fixed picture as one element: the common part first, then the picture, whose id, file
 * name, alignment and size flags all go to describeImage.
 */
#include "views/framework/XCDriverControlImage.h"

#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

XCDriverControlImage::XCDriverControlImage()
    : imageFile(nullptr), horizontalAlign(16), verticalAlign(16), maintainAspectRatio(true),
      maintainRealSize(true) {}

// Frees nothing: imageFile belongs to whoever set it.
XCDriverControlImage::~XCDriverControlImage() = default;

void XCDriverControlImage::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"staticImage");
    describeCommon(sink, size, false);
    describeImage(sink, imageId.data(), imageFile, horizontalAlign, verticalAlign, maintainAspectRatio,
                  maintainRealSize, L"image");
    sink.close();
}
