/*
 * Declares a widget whose public fields are filled directly by the caller and read by describe.
 */
#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "views/framework/XCDriverControl.h"

// A button that opens the events of devices (kind 12); no streamed form.
class XCDriverControlShowDeviceEvents : public XCDriverControl {
public:
    enum { kKind = 12 };
    XCDriverControlShowDeviceEvents();
    ~XCDriverControlShowDeviceEvents() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    bool button;
    std::vector<XCWString> devices;
    // Code for loggerGroupingWord; values outside 0 to 4 are not written.
    int32_t grouping;
    const wchar_t* imageFile;
    // Written together with end, or not at all.
    XCDateTime begin;
    XCDateTime end;
};
