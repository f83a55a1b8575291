#pragma once

#include "http/server/XCProcessHttpRequest.h"

// GET services/calendarsQRX/: the calendars of the lamp manager (the device
// type registered as calendarOwner). Each is a file of the configuration
// folder named by the type's display name, " Calendar", a backslash, the calendar's name and
// ".xqrxc". getInformation.xml lists their titles, getCalendars.xml returns
// one as stored.
//
// The calendar name of a request becomes part of a search pattern; a name
// with "/" or a pattern character ("*", "?", "[") would select another file
// and is answered 404 like an unknown one.
class XCProcessHttpRequestGetCalendarsQRX : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerInformation();
    int answerCalendars();

    // The configuration folder's path of the calendar of that name (or
    // pattern); empty without a configuration folder.
    static XCWString calendarPath(const XCWString& name);
};
