#pragma once

#include "http/edit/XCProcessHttpRequestPut.h"

// PUT services/skidataInterface/: an interface this server does not offer.
// "help" answers an empty list, every other request 501 with a one-line
// text.
class XCProcessHttpRequestSkidataInterface : public XCProcessHttpRequestPut {
public:
    static XCProcessHttpRequest* create();

    int process() override;
};
