#include "http/edit/XCProcessHttpRequestPutDeviceEvents.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "events/XCDeviceEventServer.h"
#include "http/edit/XCProcessHttpRequestPutAuth.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpClient.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"

namespace {

XCWString deviceEventsChild(const XmlNode* node, const wchar_t* name, const wchar_t* def) {
    XCWString text;
    node->getChildText(text, name, def);
    return text;
}

std::string deviceEventsUtf8(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return std::string(out.data(), static_cast<size_t>(out.length()));
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestPutDeviceEvents::create() {
    return new XCProcessHttpRequestPutDeviceEvents();
}

int XCProcessHttpRequestPutDeviceEvents::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "event.xml"))
        return answerEvent();
    if (matchesRequest(path, "setListener.xml"))
        return answerSetListener();
    if (matchesRequest(path, "removeListener.xml"))
        return answerRemoveListener();
    if (matchesRequest(path, "removeEvents.xml"))
        return answerRemoveEvents();
    // "help" lists the requests; any other is not served here.
    if (isHelpMode())
        return XCProcessHttpRequest::process();
    return answerStatus(501);
}

uint32_t XCProcessHttpRequestPutDeviceEvents::parseListenerFlags(const XCWString& text, uint32_t def) {
    const wchar_t* p = text.data();
    while (*p == L' ' || *p == L'\t')
        ++p;
    if (*p == 0)
        return def;
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long long value = std::wcstoull(p, &end, 16);
    if (end == p || errno == ERANGE)
        return def;
    return static_cast<uint32_t>(value > 0xFFFFFFFFull ? 0xFFFFFFFFull : value);
}

bool XCProcessHttpRequestPutDeviceEvents::forwardEvent(const XCString& eventText, const XCWString& chain,
                                                       const XCHttpDeviceListener& listener,
                                                       XCString& lostEvent, XCString& lostListener) {
    lostEvent = XCString();
    lostListener = XCString();
    XmlDocument event;
    if (!event.parse(eventText.data()) || !event.hasRoot())
        return true;
    XmlDocument document;
    XmlNode* root = document.createRoot(L"events");
    XCWString engines(listener.id);
    if (!chain.isEmpty()) {
        engines += L".";
        engines += chain;
    }
    root->addChild(L"engines")->setText(engines);
    root->addChild(L"event")->copyFrom(*event.getRoot());
    XCWString typeText;
    document.getChildText(typeText, L"event/type", L"0");
    const long type = std::wcstol(typeText.data(), nullptr, 10);
    if ((static_cast<uint32_t>(type) & listener.flags) == 0)
        return true;
    XCString body;
    document.toString(body, true);
    XCHttpClient client;
    client.setTimeouts(kListenerConnectMs, kListenerReadMs);
    const int status =
        client.put(deviceEventsUtf8(listener.ip).c_str(), listener.socket,
                   deviceEventsUtf8(listener.uri).c_str(), body.data(), body.length(),
                   deviceEventsUtf8(listener.user).c_str(), deviceEventsUtf8(listener.password).c_str());
    client.close();
    if (status != -1)
        return true;
    XmlDocument lost;
    XmlNode* entry = lost.createRoot(L"listener");
    entry->addChild(L"ip")->setText(listener.ip);
    entry->addChild(L"socket")->setTextInt(listener.socket);
    entry->addChild(L"uri")->setText(listener.uri);
    entry->addChild(L"user")->setText(listener.user);
    entry->addChild(L"flags")->setTextUnsigned(listener.flags);
    lost.toString(lostListener, false);
    document.getRoot()->writeTo(lostEvent);
    return false;
}

int XCProcessHttpRequestPutDeviceEvents::answerEvent() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    std::vector<XCHttpDeviceListener> listeners;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr)
        hooks->readDeviceListeners(listeners);
    m_chain = XCWString();
    XmlDocument body;
    if (!parseBody(body) || !body.hasRoot())
        return answerStatus(400);
    // An event handed on by another server carries the servers it passed.
    body.getRoot()->getChildText(m_chain, L"engines", L"");
    XCHttpAuthorizationServer server;
    if (hooks != nullptr && hooks->isAuthorizationServerRemote() && hooks->getAuthorizationServer(server) &&
        XCProcessHttpRequestPutAuth::chainContains(m_chain, server.id)) {
        const bool deflate = getRequestHeader()->acceptsDeflate();
        getResponse()->writeHeader(200,
                                   XCHttpResponse::FlagNoCache |
                                       (deflate ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked));
        writeXmlDeclaration();
        writeElement("hasCircularDependences", "T");
        return finish();
    }
    XCString eventText;
    body.getRoot()->writeTo(eventText);
    // The sender has its answer before any listener is called.
    getResponse()->writeHeader(200, 0);
    const int keep = finish();
    for (const XCHttpDeviceListener& listener : listeners) {
        XCString lostEvent, lostListener;
        if (forwardEvent(eventText, m_chain, listener, lostEvent, lostListener))
            continue;
        XCDeviceEventServer* store = XCDeviceEventServer::getInstance();
        if (store != nullptr)
            store->storeLostEvent(lostEvent, lostListener);
        else
            logMessage(LogWarning, L"A device event that could not be delivered is lost: no store");
    }
    return keep;
}

int XCProcessHttpRequestPutDeviceEvents::answerSetListener() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    XmlDocument body;
    if (!parseBody(body) || !body.hasRoot() || !body.getRoot()->getName().equals(L"listener"))
        return answerStatus(400);
    const XmlNode* root = body.getRoot();
    XCHttpDeviceListener listener;
    listener.name = deviceEventsChild(root, L"name", L"");
    listener.id = deviceEventsChild(root, L"id", L"");
    listener.ip = deviceEventsChild(root, L"ip", L"");
    listener.socket =
        static_cast<int>(std::wcstol(deviceEventsChild(root, L"port", L"0").data(), nullptr, 10));
    listener.uri = deviceEventsChild(root, L"uri", L"/services/events/events.xml");
    listener.user = deviceEventsChild(root, L"user", L"");
    listener.password = deviceEventsChild(root, L"password", L"");
    listener.flags = parseListenerFlags(deviceEventsChild(root, L"flags", L"0xFFFFFFFF"), 0xFFFFFFFFu);
    if (listener.ip.isEmpty() || listener.socket < 0 || listener.socket > 65535)
        return answerStatus(400);
    // The listeners are saved with the application document.
    int result = 0;
    if (!configFilesUsable(kApplicationConfigFile, result))
        return result;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks == nullptr)
        return answerStatus(500);
    XmlDocument::forgetSaveFailure();
    if (!hooks->setDeviceListener(listener))
        return answerSaveFailure();
    return answerStatus(204);
}

int XCProcessHttpRequestPutDeviceEvents::answerRemoveListener() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    XmlDocument body;
    if (!parseBody(body) || !body.hasRoot() || !body.getRoot()->getName().equals(L"listener"))
        return answerStatus(400);
    int result = 0;
    if (!configFilesUsable(kApplicationConfigFile, result))
        return result;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks == nullptr)
        return answerStatus(500);
    if (deviceEventsChild(body.getRoot(), L"all", L"F").equals(L"T")) {
        XmlDocument::forgetSaveFailure();
        if (!hooks->removeAllDeviceListeners())
            return answerSaveFailure();
        XCDeviceEventServer* store = XCDeviceEventServer::getInstance();
        if (store != nullptr)
            store->clearLostEvents();
        return answerStatus(204);
    }
    return answerStatus(hooks->removeDeviceListener(deviceEventsChild(body.getRoot(), L"id", L"")) ? 204
                                                                                                   : 400);
}

int XCProcessHttpRequestPutDeviceEvents::answerRemoveEvents() {
    // The events waiting to be sent are everyone's: the right that sets the
    // device listeners.
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    XmlDocument body;
    if (!parseBody(body) || !body.hasRoot() || !body.getRoot()->getName().equals(L"listener"))
        return answerStatus(400);
    if (!deviceEventsChild(body.getRoot(), L"all", L"F").equals(L"T"))
        return answerStatus(501);
    XCDeviceEventServer* store = XCDeviceEventServer::getInstance();
    if (store != nullptr)
        store->clearLostEvents();
    return answerStatus(204);
}
