#pragma once

#include "foundation/text/XCStringT.h"

class XCHttpRequestHeader;

// The access check the event server asks before it shows or counts an
// event for a request: may the request's user reach the resource of this
// kind (6 acknowledge, 7 see active events, 8 see events waiting for
// acknowledgement, 11 see client actions) on the id (an events group's id
// text)? The layer that knows the users and their rights installs it in
// the event server; without one nothing is granted.
class XCEventAccess {
public:
    enum Kind { KindAcknowledge = 6, KindActive = 7, KindNotified = 8, KindClientActions = 11 };

    virtual ~XCEventAccess() = default;
    virtual bool grants(int kind, const XCWString& id, const XCHttpRequestHeader& head) const = 0;
};
