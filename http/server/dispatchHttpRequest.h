#pragma once

#include <cstddef>

class XCSocket;
class XCHttpRequestHeader;
class XCHttpServiceMap;

// The request callback the engine installs in its HTTP server; it runs on
// every connection worker at once and returns non-zero when the connection
// may carry a further request.
//
// While the engine is being reloaded (the engine lock's busy flag) every
// request is answered 503. Otherwise GET serves the start redirect, the
// files of the two browser clients and the request descriptions, and sends
// the paths under "services/" to the handler of their service; PUT and POST
// go to the handlers of their services, the services of the editing lock
// only under the lock's id while it is held. Other methods get 501; a
// request no service takes gets 404 once its body has been read, a body
// longer than the handlers take 413 (the connection is then closed).
int dispatchHttpRequest(XCSocket& socket, XCHttpRequestHeader& head);

// Silent, from the head alone, as the dispatch routes the request: no
// service takes it (RouteNone, its body is read and dropped), a service
// takes it (RouteService), the service answers it without a login (the list
// of its requests, "help", whose body is read and dropped: RouteHelp), or
// the service refuses it whatever its body (the
// refusal from the head the service registered: an upload whose login
// already fails), so that its body is never read (RouteRefused). Asked by
// the connection loop before it gathers a body. A service's body is also
// refused from the head when XCHttpServiceHooks::bodyLoginOf refuses it:
// the dispatch then answers the refusal without reading it.
enum XCHttpRoute { RouteNone = 0, RouteService, RouteHelp, RouteRefused };
XCHttpRoute routeOfRequestHead(const XCHttpRequestHeader& head, const XCSocket* socket);

// Silent, from the head alone, as the dispatch routes the request: a GET
// of a service's answer whose length the request chooses (records of a
// span, a table, a graph, a file; XCHttpServiceMap::add). The HTTP server
// makes at most half of its workers at once make such answers, so that the
// others stay free for every other request.
bool answerMayBeLong(const XCHttpRequestHeader& head);

// Silent, from the head alone: a request of the browser client's API
// (GET, PUT or POST services/html5Api/...) that asks for no long answer,
// whose answer comes from the server's own services over the loop-back
// interface (XCWebToolsLoopback), or is short. The HTTP server gives such
// forwards the places of long answers, so that however many are asked the
// workers lent to their inner requests stay within half of the pool.
bool answerIsForwarded(const XCHttpRequestHeader& head);

// Whether the request reads nothing that a reload frees (a GET of the
// browser client's own files, html5/): it is served while a reload holds
// the engine, holds no reload, and its answer may wait for its client
// through a reload.
bool readsNothingAReloadFrees(const XCHttpRequestHeader& head);

// The same with the services of the map given.
int dispatchHttpRequestTo(XCSocket& socket, XCHttpRequestHeader& head, const XCHttpServiceMap& services);

// What reading a text body (XML, JSON, form text) into a document costs at
// most, in bytes, estimated from the body; and the most a body of that
// length may cost. A body whose estimate passes the most is refused 413
// before it is read.
size_t bodyReadingCost(const char* body, size_t length);
size_t maxBodyReadingCost(size_t length);
// The room a body's parse takes in the answers' budget
// (XCProcessHttpRequest::takeBodyRoom): its reading cost (readingCost, as
// bodyReadingCost gives it) and what the reader holds only while it reads.
size_t bodyParsingRoom(const char* body, size_t length, size_t readingCost);
// Whether an XML body declares a document type (which no service takes):
// one stands before the root, after the declaration, comments and
// instructions.
bool declaresDocumentType(const char* body, size_t length);
