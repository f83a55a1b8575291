#include "views/framework/XCDriverControlDynamicImage.h"

#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCViewSink.h"

XCDriverControlDynamicImage::XCDriverControlDynamicImage()
    : horizontalAlign(16), verticalAlign(16), maintainAspectRatio(true), maintainRealSize(true) {}

XCDriverControlDynamicImage::~XCDriverControlDynamicImage() = default;

void XCDriverControlDynamicImage::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"dynamicImage");
    describeCommon(sink, size, false);
    sink.open(L"variable");
    sink.leaf(L"id", variable);
    sink.close();
    const wchar_t* horizontal = alignmentWord(horizontalAlign);
    if (*horizontal)
        sink.leaf(L"horizontalAlign", horizontal);
    const wchar_t* vertical = alignmentWord(verticalAlign);
    if (*vertical)
        sink.leaf(L"verticalAlign", vertical);
    sink.leafBool(L"maintainAspectRatio", maintainAspectRatio);
    sink.leafBool(L"maintainRealSize", maintainRealSize);
    sink.close();
}
