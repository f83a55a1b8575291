#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A parking controller (kind 26): the element "parkingREJES" with the common part (never the font) and
// the placement settings; no streamed form. Builders set the fields directly.
class XCDriverControlParkingREJES : public XCDriverControl {
public:
    enum { kKind = 26 };
    XCDriverControlParkingREJES();
    ~XCDriverControlParkingREJES() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    XCWString controllerName;
    int32_t horizontalAlign;
    int32_t verticalAlign;
    bool maintainAspectRatio;
};
