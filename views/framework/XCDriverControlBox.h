#pragma once

#include <utility>

#include "views/framework/XCDriverControl.h"

class XCDriverLayout;

// A captioned frame around one layout (kind 5); the caption is the
// widget's texts. The box owns its layout.
class XCDriverControlBox : public XCDriverControl {
public:
    enum { kKind = 5 };
    XCDriverControlBox();
    ~XCDriverControlBox() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    // The layout's natural size, (0, 0) without a layout.
    std::pair<int, int> getLayoutSize() const;

    XCDriverLayout* layout;
    bool hide;
};
