#pragma once

#include "http/edit/XCProcessHttpRequestPut.h"

// PUT services/chargePointsInterface/: offers nothing; every request is
// answered 501.
class XCProcessHttpRequestPutChargePointsInterface : public XCProcessHttpRequestPut {
public:
    static XCProcessHttpRequest* create();

    int process() override;
};
