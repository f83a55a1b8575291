#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A variable message sign of a car park (kind 24): the element "parkingNPVMS" with the common part (never the
// font) and the placement settings; no streamed form. Builders set the fields directly.
class XCDriverControlParkingNPVMS : public XCDriverControl {
public:
    enum { kKind = 24 };
    XCDriverControlParkingNPVMS();
    ~XCDriverControlParkingNPVMS() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    XCWString displayName;
    int32_t horizontalAlign;
    int32_t verticalAlign;
    bool maintainAspectRatio;
    bool displayAnimation;
};
