#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A parking multi-display with a counter (kind 22): the element "parkingDazidIveruru" with the common part
// (never the font) and the placement settings; no streamed form. Builders set the fields directly.
class XCDriverControlParkingRIzuviza : public XCDriverControl {
public:
    enum { kKind = 22 };
    XCDriverControlParkingRIzuviza();
    ~XCDriverControlParkingRIzuviza() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    XCWString displayName;
    int32_t horizontalAlign;
    int32_t verticalAlign;
    bool maintainAspectRatio;
    int32_t digitColor;
    int32_t matrixColor;
    int32_t digits;
    int32_t counter;
};
