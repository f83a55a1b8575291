#pragma once

#include "http/server/XCProcessHttpRequest.h"

// GET services/auth/: no request of its own ("help" answers an empty list,
// everything else 501); the authorization requests are PUT requests.
class XCProcessHttpRequestGetAuth : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();
};
