#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A fire sensor (kind 27): the element "fireSensor" with the common part (never the font) and
// the placement settings; no streamed form. Builders set the fields directly.
class XCDriverControlFireSensor : public XCDriverControl {
public:
    enum { kKind = 27 };
    XCDriverControlFireSensor();
    ~XCDriverControlFireSensor() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    XCWString sensorName;
    XCWString imageId;
    int32_t horizontalAlign;
    int32_t verticalAlign;
    bool maintainAspectRatio;
};
