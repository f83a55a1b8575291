#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A parking-bay sensor (kind 20): the element "parkingSensor" with the common part (never the font) and
// the placement settings; no streamed form. Builders set the fields directly.
class XCDriverControlParkingSensor : public XCDriverControl {
public:
    enum { kKind = 20 };
    XCDriverControlParkingSensor();
    ~XCDriverControlParkingSensor() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    XCWString sensorName;
    XCWString type;
    int32_t horizontalAlign;
    int32_t verticalAlign;
    bool maintainAspectRatio;
    int32_t busyTime;
};
