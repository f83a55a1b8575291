#pragma once

class XCSocket;
class XCHttpRequestHeader;

// The request callback the engine installs in its HTTP server.
//
// While the engine is being reloaded (the engine lock's busy flag) every
// request is answered with 503. The services are not dispatched yet, so
// every other request is answered with 404. Returns non-zero when the
// connection may carry a further request.
int dispatchHttpRequest(XCSocket& socket, XCHttpRequestHeader& head);
