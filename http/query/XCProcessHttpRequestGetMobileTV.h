#pragma once

#include "http/server/XCProcessHttpRequest.h"

// GET services/mobile/: "values.xml" and "records.xml" are known (and
// listed by "help") but not offered: both are answered 501.
class XCProcessHttpRequestGetMobileTV : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;
};
