#pragma once

#include "http/server/XCProcessHttpRequest.h"

// GET services/devicesEvents/: the device-event listeners of the
// application's preferences ("listeners.xml", tested as a prefix; the
// system right is needed). "help" lists it; every other request is
// answered 501. Listener passwords are never written.
class XCProcessHttpRequestGetDeviceEvents : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;
    int answerListeners();
};
