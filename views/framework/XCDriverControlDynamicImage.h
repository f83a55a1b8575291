#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A picture chosen by a variable's value (kind 23); no streamed form.
class XCDriverControlDynamicImage : public XCDriverControl {
public:
    enum { kKind = 23 };
    XCDriverControlDynamicImage();
    ~XCDriverControlDynamicImage() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    XCWString variable;
    int32_t horizontalAlign;
    int32_t verticalAlign;
    bool maintainAspectRatio;
    bool maintainRealSize;
};
