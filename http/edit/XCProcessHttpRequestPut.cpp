#include "http/edit/XCProcessHttpRequestPut.h"

#include <cstring>
#include <string>

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/edit/sendListenerTest.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpResponse.h"

bool XCProcessHttpRequestPut::parseBody(XmlDocument& document) {
    if (getBodyLength() <= 0 || getBody() == nullptr)
        return false;
    // The parser reads up to a terminating zero; a body with a zero byte
    // inside is no XML document.
    const std::string text(getBody(), static_cast<size_t>(getBodyLength()));
    if (std::strlen(text.c_str()) != text.size())
        return false;
    return document.parse(text.c_str());
}

int XCProcessHttpRequestPut::answerStatus(int status) {
    getResponse()->writeHeader(status, 0);
    return finish();
}

int XCProcessHttpRequestPut::answerText(int status, const char* text) {
    getResponse()->setContentType("text/plain");
    getResponse()->writeHeader(status, XCHttpResponse::FlagContentLength,
                               static_cast<int>(std::strlen(text)));
    getResponse()->writeText(text);
    return getResponse()->finish();
}

namespace {

bool putQueryIsTest(const XmlDocument& params) {
    XCWString test;
    if (const XmlNode* root = params.getRoot())
        root->getChildText(test, L"test", L"");
    return test.equals(L"T");
}

} // namespace

int XCProcessHttpRequestPut::answerEventsAcknowledge() {
    if (!checkAccess(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XmlDocument body;
    if (!parseBody(body) || body.getRoot() == nullptr || !body.getRoot()->getName().equals(L"eventsAck"))
        return answerStatus(400);
    // Acknowledgements that name no event waiting for one are ignored.
    return answerStatus(204);
}

int XCProcessHttpRequestPut::answerListenerRequest(const char* testTarget) {
    if (!checkAccess(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    if (!putQueryIsTest(getUriParams()))
        return answerText(501, "Listeners cannot be registered with this server.\n");
    XmlDocument body;
    if (!parseBody(body))
        return answerStatus(400);
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    return answerStatus(
        sendListenerTest(body, testTarget, true, hooks != nullptr ? hooks->getHttpPort() : 0));
}

int XCProcessHttpRequestPut::answerProducerRequest() {
    if (putQueryIsTest(getUriParams()))
        return answerStatus(204);
    // Events arriving from elsewhere change what users see: only a peer
    // with the system right may deliver them.
    if (!checkAccess(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    return answerText(501, "Events of other servers are not taken by this server.\n");
}
