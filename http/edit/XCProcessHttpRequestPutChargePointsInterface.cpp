#include "http/edit/XCProcessHttpRequestPutChargePointsInterface.h"

XCProcessHttpRequest* XCProcessHttpRequestPutChargePointsInterface::create() {
    return new XCProcessHttpRequestPutChargePointsInterface();
}

int XCProcessHttpRequestPutChargePointsInterface::process() {
    if (!isBound())
        return 0;
    return answerStatus(501);
}
