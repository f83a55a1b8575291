#pragma once

#include "views/framework/XCDriverControl.h"

// The device's status (kind 7): eleven fixed states, each with its text id
// and, for the fault states, the widget's two colours.
class XCDriverControlStatus : public XCDriverControl {
public:
    enum { kKind = 7 };
    XCDriverControlStatus();
    ~XCDriverControlStatus() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;

    // The colours of the marked states (separate from the base background).
    int32_t stateBackgroundColor;
    int32_t stateTextColor;
};
