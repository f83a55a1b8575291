#pragma once

class XCSocket;
class XCHttpRequestHeader;

// The request callback the engine installs in its HTTP server.
//
// While the engine is being reloaded (the engine lock's busy flag) every
// request is answered with 503. Every other request must pass the access
// check of the system area (kind 1, "SYSTEM"); a refused one gets the
// security manager's Digest challenge. The services are not dispatched yet:
// the one resource served is "/access.xml" (200, "<access/>"), which tells a
// client that its credentials open the system area; every other path is
// answered with 404. Returns non-zero when the connection may carry a
// further request.
int dispatchHttpRequest(XCSocket& socket, XCHttpRequestHeader& head);
