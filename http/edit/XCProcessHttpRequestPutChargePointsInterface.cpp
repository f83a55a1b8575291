#include "http/edit/XCProcessHttpRequestPutChargePointsInterface.h"

XCProcessHttpRequest* XCProcessHttpRequestPutChargePointsInterface::create() {
    return new XCProcessHttpRequestPutChargePointsInterface();
}

int XCProcessHttpRequestPutChargePointsInterface::process() {
    if (!isBound())
        return 0;
    // "help" lists no request: none is served here.
    if (isHelpMode())
        return XCProcessHttpRequest::process();
    return answerStatus(501);
}
