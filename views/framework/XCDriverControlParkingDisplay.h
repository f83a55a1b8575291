#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A parking display with digits and an arrow (kind 21): the element "parkingDisplay" with the common part
// (never the font) and the placement settings; no streamed form. Builders set the fields directly.
class XCDriverControlParkingDisplay : public XCDriverControl {
public:
    enum { kKind = 21 };
    XCDriverControlParkingDisplay();
    ~XCDriverControlParkingDisplay() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    XCWString displayName;
    int32_t horizontalAlign;
    int32_t verticalAlign;
    bool maintainAspectRatio;
    int32_t digitColor;
    int32_t digits;
    int32_t arrowType;
    bool displayAnimation;
};

// 1 "UP", 2 "DOWN", 3 "LEFT", 4 "RIGHT"; "NONE" for 0 and any other code.
const wchar_t* parkingArrowWord(int code);
