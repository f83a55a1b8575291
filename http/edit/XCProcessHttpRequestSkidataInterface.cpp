#include "http/edit/XCProcessHttpRequestSkidataInterface.h"

XCProcessHttpRequest* XCProcessHttpRequestSkidataInterface::create() {
    return new XCProcessHttpRequestSkidataInterface();
}

int XCProcessHttpRequestSkidataInterface::process() {
    if (!isBound())
        return 0;
    // "help" lists no request: none is served here.
    if (isHelpMode())
        return XCProcessHttpRequest::process();
    // An answer rather than a closed connection: a client can tell the
    // missing interface from a failure of the network.
    return answerText(501, "This interface is not available on this server.\n");
}
