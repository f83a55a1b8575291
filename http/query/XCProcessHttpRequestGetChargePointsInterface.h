#pragma once

#include "http/server/XCProcessHttpRequest.h"

// GET services/chargePointsInterface/: offers nothing; every request,
// "help" included, is answered 501.
class XCProcessHttpRequestGetChargePointsInterface : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;
};
