#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A fixed picture (kind 13): "staticImage" with the picture by id or loaded
// from its file. The file name pointer is kept, not copied.
class XCDriverControlImage : public XCDriverControl {
public:
    enum { kKind = 13 };
    XCDriverControlImage();
    ~XCDriverControlImage() override;

    int getControlType() const override { return kKind; }
    // The base font is never written.
    void describe(XCViewSink& sink, int size, bool withFont) const override;

    const wchar_t* imageFile;
    XCWString imageId;
    int32_t horizontalAlign;
    int32_t verticalAlign;
    bool maintainAspectRatio;
    bool maintainRealSize;
};
