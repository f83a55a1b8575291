#pragma once

#include "http/edit/XCProcessHttpRequestPut.h"

// PUT services/chargePointsInterface/: offers nothing; "help" answers an
// empty list, every other request 501.
class XCProcessHttpRequestPutChargePointsInterface : public XCProcessHttpRequestPut {
public:
    static XCProcessHttpRequest* create();

    int process() override;
};
