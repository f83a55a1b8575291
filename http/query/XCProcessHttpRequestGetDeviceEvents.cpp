/*
 * Serves the listener list as XML written piece by piece, straight from the records that the
 * service hooks fill in. The path decides first, then the system right, and only then are the
 * listeners read and the head sent.
 */
#include "http/query/XCProcessHttpRequestGetDeviceEvents.h"

#include <string>
#include <vector>

#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"

XCProcessHttpRequest* XCProcessHttpRequestGetDeviceEvents::create() {
    return new XCProcessHttpRequestGetDeviceEvents();
}

int XCProcessHttpRequestGetDeviceEvents::process() {
    if (!isBound())
        return 0;
    // Tested before help mode, so a path that matches is answered with the list in either case.
    if (matchesRequest(getPath(), "listeners.xml"))
        return answerListeners();
    // "help" lists the requests; any other is not served here.
    if (isHelpMode())
        return XCProcessHttpRequest::process();
    // Flags of 0 and no body: the status alone is the answer.
    getResponse()->writeHeader(501, 0);
    return finish();
}

int XCProcessHttpRequestGetDeviceEvents::answerListeners() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    std::vector<XCHttpDeviceListener> listeners;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    // Without hooks the vector stays empty and the client gets a 200 with an empty "listeners"
    // element.
    if (hooks != nullptr)
        hooks->readDeviceListeners(listeners);
    const bool deflate = getRequestHeader()->acceptsDeflate();
    // The body length is not known when the head is written, so the answer is sent deflated if the
    // client accepts that, else chunked.
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | (deflate ? XCHttpResponse::FlagDeflate
                                                                           : XCHttpResponse::FlagChunked));
    writeXmlDeclaration();
    writeTag("listeners");
    for (const XCHttpDeviceListener& listener : listeners) {
        writeTag("listener");
        writeElementWide("name", listener.name.data());
        writeElementWide("id", listener.id.data());
        writeElementWide("ip", listener.ip.data());
        writeIntElement("socket", listener.socket);
        writeElementWide("uri", listener.uri.data());
        writeElementWide("user", listener.user.data());
        // The password stays in the application document: an answer never
        // carries a secret.
        // All 32 bits, as an unsigned number.
        writeElement("flags", std::to_string(listener.flags).c_str());
        writeTag("/listener");
    }
    writeTag("/listeners");
    return finish();
}
