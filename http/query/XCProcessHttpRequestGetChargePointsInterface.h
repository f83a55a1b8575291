#pragma once

#include "http/server/XCProcessHttpRequest.h"

// GET services/chargePointsInterface/: offers nothing; "help" answers an
// empty list, every other request 501.
class XCProcessHttpRequestGetChargePointsInterface : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;
};
