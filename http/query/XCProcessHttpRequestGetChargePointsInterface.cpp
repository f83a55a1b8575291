#include "http/query/XCProcessHttpRequestGetChargePointsInterface.h"

#include "http/wire/XCHttpResponse.h"

XCProcessHttpRequest* XCProcessHttpRequestGetChargePointsInterface::create() {
    return new XCProcessHttpRequestGetChargePointsInterface();
}

int XCProcessHttpRequestGetChargePointsInterface::process() {
    if (!isBound())
        return 0;
    // "help" lists no request: none is served here.
    if (isHelpMode())
        return XCProcessHttpRequest::process();
    getResponse()->writeHeader(501, 0);
    return finish();
}
