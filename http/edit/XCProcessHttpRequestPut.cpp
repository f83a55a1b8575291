#include "http/edit/XCProcessHttpRequestPut.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "drivers/framework/XCDriver.h"
#include "events/XCEventServer.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/edit/sendListenerTest.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/dispatchHttpRequest.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"

namespace {

const char* const kNoBody = "The request has no body: it takes a document";
const char* const kNotXml = "The request body does not read as an XML document of this request: ";
const char* const kNotJson = "The request body does not read as JSON: ";
const char* const kNotItsDocument = "The request body is not the document this request takes";

} // namespace

bool XCProcessHttpRequestPut::parseBody(XmlDocument& document) {
    if (getBodyLength() <= 0 || getBody() == nullptr) {
        m_bodyFailure = kNoBody;
        return false;
    }
    // The parser reads up to the zero that ends the body as it was read; a
    // body with a zero byte inside is no XML document.
    const size_t length = static_cast<size_t>(getBodyLength());
    if (std::strlen(getBody()) != length) {
        m_bodyFailure = kNotXml;
        m_bodyFailure += "a zero byte inside";
        return false;
    }
    if (document.parse(getBody(), XmlDocument::requestBodyBounds(maxBodyReadingCost(length)))) {
        m_bodyFailure = XCString();
        return true;
    }
    m_bodyFailure = kNotXml;
    m_bodyFailure += document.parseFailure();
    return false;
}

// The body, which the dispatcher ended with a zero byte, is parsed where it
// is, never copied.
bool XCProcessHttpRequestPut::parseJsonBody(JsonDocument& json, const char* text) {
    if (text == nullptr) {
        if (getBodyLength() <= 0 || getBody() == nullptr) {
            m_bodyFailure = kNoBody;
            return false;
        }
        if (std::strlen(getBody()) != static_cast<size_t>(getBodyLength())) {
            m_bodyFailure = kNotJson;
            m_bodyFailure += "a zero byte inside";
            return false;
        }
        text = getBody();
    }
    if (json.parse(text) && json.hasRoot()) {
        m_bodyFailure = XCString();
        return true;
    }
    m_bodyFailure = kNotJson;
    m_bodyFailure += json.failure().empty() ? "no value" : json.failure().c_str();
    return false;
}

int XCProcessHttpRequestPut::answerStatus(int status) {
    // A refused body always says why: how it did not read, or that what it
    // holds is not what the request takes.
    if (status == 400)
        return answerText(400, m_bodyFailure.isEmpty() ? kNotItsDocument : m_bodyFailure.data());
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

namespace {

XCString refusedAcknowledgementWords(const std::vector<XCEventServer::RefusedAcknowledgement>& refused,
                                     const XCString& user) {
    // "Acess to resource EventAcknowledge of event 'Alarm' not granted to
    // user 'viewer'", as a refused right reads elsewhere, one per event.
    XCString words;
    for (const XCEventServer::RefusedAcknowledgement& one : refused) {
        XCString event;
        wideToUtf8(event, one.event);
        if (!words.isEmpty())
            words += "; ";
        words += "Acess to resource ";
        words += one.right;
        words += " of event '";
        words += event;
        words += "' not granted to user '";
        words += user;
        words += "'";
    }
    words += ": not acknowledged";
    return words;
}

} // namespace

XCString XCProcessHttpRequestPut::requestPeerAddress() const {
    XCString address;
    const XCSocket* socket = getResponse() != nullptr ? getResponse()->getSocket() : nullptr;
    if (socket == nullptr || !socket->getPeerAddress(address))
        address = "";
    return address;
}

int XCProcessHttpRequestPut::answerEventsAcknowledge() {
    // A user's login with the system right, or the engine user's (the
    // editing login): a central server registered with it as the listener
    // of this server's events acknowledges them with it.
    if (!hasRight(XCSecurityResourceKinds::KindEdition, L"EDITION") &&
        !requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XmlDocument body;
    if (!parseBody(body) || body.getRoot() == nullptr || !body.getRoot()->getName().equals(L"eventsAck"))
        return answerStatus(400);
    XCEventServer* server = XCEventServer::instance();
    if (server == nullptr)
        return answerStatus(503);
    // Ids that name no event waiting for acknowledgement are passed over;
    // one the user may not acknowledge is refused, naming it and the
    // right, while the others named are acknowledged.
    if (clientHasLeft())
        return answerClientLeft("acknowledgement");
    int remoteStatus = XCDriver::kForwardHere;
    XCString remoteWords;
    std::vector<XCEventServer::RefusedAcknowledgement> refused;
    if (!server->acknowledge(*getRequestHeader(), getBody(), static_cast<size_t>(getBodyLength()), body,
                             remoteStatus, remoteWords, &refused))
        return answerStatus(400);
    // A building's event its server did not take is no acknowledgement.
    if (remoteStatus != XCDriver::kForwardHere)
        return answerForwarded(remoteStatus, remoteWords, "acknowledgement", "acknowledged",
                               "the event's list");
    if (!refused.empty())
        return answerError(403, refusedAcknowledgementWords(refused, refusedUserName()));
    return answerStatus(204);
}

bool XCProcessHttpRequestPut::clientHasLeft() const {
    const XCSocket* socket = getResponse() != nullptr ? getResponse()->getSocket() : nullptr;
    return socket != nullptr && socket->peerHasLeft();
}

int XCProcessHttpRequestPut::answerClientLeft(const char* what) {
    logMessage(LogWarning, L"%s: the client left before its %s was carried out: nothing was done",
               getPath().data(), what);
    return answerError(503, XCString("The client left before the command was carried out: nothing was done"));
}

int XCProcessHttpRequestPut::answerListenerRequest(const char* testTarget, bool userListener) {
    // A listener is sent the events its user may see, and belongs to the
    // login that registered it. Where logins are asked, a registration is
    // taken only with a login that holds, a user's with the system right
    // or the engine user's, asked before the body is read; none, or a name
    // no one has, gets the challenge. The address a request comes from
    // proves nothing (a user of this server's own machine is one like any
    // other). Without logins, the right that sets listeners: the engine
    // user's login where there is one, else a request of this machine.
    const XCHttpServiceHooks* security = XCHttpServiceHooks::getInstance();
    if (security == nullptr || security->isSecurityEnabled()) {
        if (!hasRight(XCSecurityResourceKinds::KindEdition, L"EDITION") &&
            !requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
            return finish();
    } else if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION")) {
        return finish();
    }
    // A test connects wherever its body says (a registration only to the
    // address it comes from): the right that sets listeners up.
    if (putQueryIsTest(getUriParams()) && !requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    XmlDocument body;
    if (!parseBody(body))
        return answerStatus(400);
    if (putQueryIsTest(getUriParams())) {
        const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
        return answerStatus(
            sendListenerTest(body, testTarget, true, hooks != nullptr ? hooks->getHttpPort() : 0));
    }
    XCEventServer* server = XCEventServer::instance();
    const XCString peer = requestPeerAddress();
    if (server == nullptr)
        return answerStatus(503);
    if (peer.isEmpty())
        return answerStatus(400);
    XCString refusal;
    const int status =
        server->registerListener(*getRequestHeader(), getBody(), static_cast<size_t>(getBodyLength()), body,
                                 userListener, peer, &refusal);
    if (status == 400 && !refusal.isEmpty())
        return answerText(400, refusal.data());
    // A listener that did not answer the test is no registration.
    return answerStatus(status >= 200 && status < 600 ? status : 502);
}

int XCProcessHttpRequestPut::answerProducerRequest() {
    if (putQueryIsTest(getUriParams()))
        return answerStatus(204);
    // Events arriving from elsewhere change what users see. The notifier of
    // a server this one mirrors proves each delivery by itself, with the key
    // its listener registration agreed (checked from the head here, over the
    // body when it is taken); any other document (a sender of an older
    // version sends no proof) needs a login with the system right, and
    // changes nothing of a mirrored server's events. An address proves
    // nothing.
    const bool byProof = XCEventServer::admitsProducerProof(*getRequestHeader());
    if (!byProof && !requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XmlDocument body;
    if (!parseBody(body))
        return answerStatus(400);
    XCEventServer* server = XCEventServer::instance();
    if (server == nullptr)
        return answerStatus(503);
    // The document the body was parsed to is the one taken: the body is
    // neither copied nor parsed again.
    return answerStatus(
        server->acceptProducer(*getRequestHeader(), getBody(), static_cast<size_t>(getBodyLength()), body));
}

namespace {

// The names, joined with ", ".
std::string forwardedNames(const std::vector<XCWString>& names) {
    std::string out;
    for (const XCWString& name : names) {
        if (!out.empty())
            out += ", ";
        XCString text;
        wideToUtf8(text, name);
        out += text.data() != nullptr ? text.data() : "";
    }
    return out;
}

} // namespace

int XCProcessHttpRequestPut::answerForwarded(int status, const XCString& words, const char* what,
                                             const char* done, const char* evidence) {
    return answerForwarded(status, words, what, done, evidence, {}, {});
}

int XCProcessHttpRequestPut::answerForwarded(int status, const XCString& words, const char* what,
                                             const char* done, const std::vector<XCWString>& made,
                                             const std::vector<XCWString>& notMade) {
    return answerForwarded(status, words, what, done, "its value", made, notMade);
}

int XCProcessHttpRequestPut::answerForwarded(int status, const XCString& words, const char* what,
                                             const char* done, const char* evidence,
                                             const std::vector<XCWString>& made,
                                             const std::vector<XCWString>& notMade) {
    if (status >= 200 && status < 300)
        return answerStatus(204);
    // Parts the building took before one failed: said, with those not
    // made, in place of "nothing was <done>".
    std::string parts;
    if (!made.empty()) {
        parts = std::string(done) + ": " + forwardedNames(made);
        if (!notMade.empty() && status != XCDriver::kForwardUnknown)
            parts += std::string("; not ") + done + ": " + forwardedNames(notMade);
    }
    const std::string nothing = parts.empty() ? std::string("nothing was ") + done : parts;
    if (status == XCDriver::kForwardUnanswered)
        return answerError(503, XCString(("The building server did not answer: " + nothing).c_str()));
    if (status == XCDriver::kForwardBusy)
        return answerError(503,
                           XCString(("The building server is busy with other requests: " + nothing).c_str()));
    if (status == XCDriver::kForwardHeld)
        return answerError(
            503,
            XCString(
                ("The building server has not answered the request before this one: " + nothing).c_str()));
    if (status == XCDriver::kForwardUnknown) {
        logMessage(LogWarning, L"%s: the building server did not answer in time: the %s may have been made",
                   getPath().data(), what);
        std::string text("The building server did not answer in time: ");
        if (!parts.empty())
            text += parts + "; ";
        text += std::string("the ") + what;
        if (!parts.empty() && !notMade.empty())
            text += " of " + forwardedNames(notMade);
        text += std::string(" may have been made; ") + evidence + " shows what holds";
        return answerError(504, XCString(text.c_str()));
    }
    // The building's words without their markup, on one line.
    std::string plain;
    bool inTag = false;
    for (const char* c = words.data() != nullptr ? words.data() : ""; *c != '\0'; ++c) {
        if (*c == '<')
            inTag = true;
        else if (*c == '>')
            inTag = false;
        else if (!inTag)
            plain += (*c == '\r' || *c == '\n' || *c == '\t') ? ' ' : *c;
    }
    while (!plain.empty() && plain.back() == ' ')
        plain.pop_back();
    while (!plain.empty() && plain.front() == ' ')
        plain.erase(0, 1);
    std::string text(buildingRefusalWords(what, status).data());
    if (!plain.empty())
        text += ": " + plain;
    if (!parts.empty())
        text += "; " + parts;
    logMessage(2, L"%s: refused by the building server (%d)", getPath().data(), status);
    return answerError(400, XCString(text.c_str()));
}
