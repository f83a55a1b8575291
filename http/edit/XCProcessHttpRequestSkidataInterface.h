#pragma once

#include "http/edit/XCProcessHttpRequestPut.h"

// PUT services/skidataInterface/: an interface this server does not offer.
// Every request is answered 501 with a one-line text.
class XCProcessHttpRequestSkidataInterface : public XCProcessHttpRequestPut {
public:
    static XCProcessHttpRequest* create();

    int process() override;
};
