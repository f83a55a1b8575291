#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A caption (kind 1): the element "label", its "id" when set, then the
// common part.
class XCDriverControlLabel : public XCDriverControl {
public:
    enum { kKind = 1 };
    XCDriverControlLabel();
    ~XCDriverControlLabel() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;

    XCWString id;
};
