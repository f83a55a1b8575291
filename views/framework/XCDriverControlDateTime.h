#pragma once

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "views/framework/XCDriverControl.h"

// A date and time picker of a search screen (kind 29,
// "dateSelectionControl"). The builders set the fields directly. No
// streamed form.
class XCDriverControlDateTime : public XCDriverControl {
public:
    enum { kKind = 29 };
    // Every part shown; from 1 January 2000 at midnight to the current UTC
    // time plus one day; the date is the current UTC time.
    XCDriverControlDateTime();
    ~XCDriverControlDateTime() override;

    int getControlType() const override { return kKind; }
    // Never with the font.
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    XCWString id;
    XCWString variable;
    bool hasDate;
    bool hasTime;
    bool hasMinutes;
    bool hasSeconds;
    XCDateTime fromDate;
    XCDateTime toDate;
    XCDateTime date;
};
