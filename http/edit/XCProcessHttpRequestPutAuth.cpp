/*
 * Stores the settings of a remote authorization server and decides which charging devices a tag
 * may use. For a tag request, parseRequest fills the tag, the chain of engines already passed and
 * the devices asked for; the remote server is then asked, and the local tag groups decide when it
 * gives no decision. Both ways collect their result in m_authorized, which writeChargingDevices
 * sends. The chain grows by one id at each engine, which is how a loop of servers is noticed. The
 * request state lives in members, so answerTagAccess resets it before anything else uses it.
 */
#include "http/edit/XCProcessHttpRequestPutAuth.h"

#include <cwchar>
#include <cwctype>
#include <string>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCWebToolsLoopback.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"

namespace {

XCWString authChild(const XmlNode* node, const wchar_t* name, const wchar_t* def) {
    XCWString text;
    node->getChildText(text, name, def);
    return text;
}

// The part of text before its first "." (all of it without one), and the
// rest behind that point.
bool authSplitFirst(const XCWString& text, XCWString& head, XCWString& tail) {
    // "A.B.7" splits into "A" and "B.7". Without a point the head still gets the whole text, which
    // answerTagAccess relies on for a chain of one engine; the false result lets
    // askAuthorizationServer drop entries that carry no prefix.
    const int32_t dot = text.find(L".");
    if (dot < 0) {
        head = text;
        tail = XCWString();
        return false;
    }
    head.assignSubstring(text, 0, dot);
    tail.assignSubstring(text, dot + 1, text.length() - dot - 1);
    return true;
}

// The prefix, "." and the text; an empty text stays empty (a device named
// only by its id is not given a name of the prefix alone).
XCWString authJoin(const XCWString& prefix, const XCWString& text) {
    if (prefix.isEmpty() || text.isEmpty())
        return text;
    XCWString out(prefix);
    out += L".";
    out += text;
    return out;
}

// The charge-point types whose requests name the point by its own driver.
bool authIsPointType(const wchar_t* type) {
    static const wchar_t* const kTypes[] = {L"FUHUS2P", L"FUHUSCM", L"FUHUSQP", L"FUHUSQPC",
                                            L"FUHUSWB", L"HOHAK22", L"HOHAK50", L"LAPAD"};
    for (const wchar_t* known : kTypes)
        if (type != nullptr && std::wcscmp(type, known) == 0)
            return true;
    return false;
}

int authFlags(const XCProcessHttpRequest& request) {
    // The header goes out before the XML is written, so no content length is given: the answer is
    // deflated for a client that takes it and chunked for others.
    const bool deflate = request.getRequestHeader()->acceptsDeflate();
    return XCHttpResponse::FlagNoCache |
           (deflate ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked);
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestPutAuth::create() {
    return new XCProcessHttpRequestPutAuth();
}

int XCProcessHttpRequestPutAuth::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "authorizationServer.xml"))
        return answerAuthorizationServer();
    if (matchesRequest(path, "tagAccess.xml"))
        return answerTagAccess();
    return XCProcessHttpRequest::process();
}

// Compares ids and names only where both sides have one, and a device with neither matches
// nothing. Id "7" alone matches id "7" with name "A", but "7" named "A" does not match "7" named
// "B". Because empty fields are passed over, two devices that both match a third need not match
// each other.
bool XCProcessHttpRequestPutAuth::matchesChargingDevice(const XCChargingDevice& a,
                                                        const XCChargingDevice& b) {
    if (a.id.isEmpty() && a.name.isEmpty())
        return false;
    if (b.id.isEmpty() && b.name.isEmpty())
        return false;
    if (!a.id.isEmpty() && !b.id.isEmpty() && !a.id.equals(b.id.data()))
        return false;
    if (!a.name.isEmpty() && !b.name.isEmpty() && !a.name.equals(b.name.data()))
        return false;
    return true;
}

// Compares whole parts between points, so the chain "12.3" contains "12" and "3" but not "1" or
// "2". The last part has no point behind it: dot is then set to the text's end, and start moves
// past the end, which stops the loop.
bool XCProcessHttpRequestPutAuth::chainContains(const XCWString& chain, const XCWString& id) {
    if (id.isEmpty() || chain.isEmpty())
        return false;
    const std::wstring text(chain.data());
    size_t start = 0;
    while (start <= text.size()) {
        size_t dot = text.find(L'.', start);
        if (dot == std::wstring::npos)
            dot = text.size();
        if (text.compare(start, dot - start, id.data()) == 0)
            return true;
        start = dot + 1;
    }
    return false;
}

int XCProcessHttpRequestPutAuth::answerAuthorizationServer() {
    // The settings redirect every later decision: the editing right.
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    XmlDocument body;
    if (!parseBody(body) || !body.hasRoot())
        return answerStatus(400);
    const XmlNode* root = body.getRoot();
    XCHttpAuthorizationServer server;
    server.name = authChild(root, L"name", L"");
    server.id = authChild(root, L"id", L"");
    server.ip = authChild(root, L"ip", L"");
    server.port = static_cast<int>(std::wcstol(authChild(root, L"port", L"0").data(), nullptr, 10));
    server.uri = authChild(root, L"uri", L"/services/auth/tagAccess.xml");
    server.user = authChild(root, L"user", L"");
    server.password = authChild(root, L"password", L"");
    // The address is the one field that must be present. A port that is missing or does not start
    // with a number has been read as 0, which lies within the range taken here.
    if (server.ip.isEmpty() || server.port < 0 || server.port > 65535)
        return answerStatus(400);
    // The settings are saved with the application document.
    int result = 0;
    // Asked before the hook changes anything, so when the application document cannot be used the
    // settings stay as they were.
    if (!configFilesUsable(kApplicationConfigFile, result))
        return result;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks == nullptr || !hooks->setAuthorizationServer(server))
        return answerStatus(500);
    return answerStatus(204);
}

// Returns false for an unreadable body or a missing tag, which the caller answers with 400.
// Devices add up in the order given, while a repeated tag or engines element replaces the one
// before. No device at all is valid and asks for everything the tag may use.
bool XCProcessHttpRequestPutAuth::parseRequest() {
    m_tag = XCWString();
    m_chain = XCWString();
    m_requested.clear();
    XmlDocument body;
    if (!parseBody(body) || !body.hasRoot())
        return false;
    const XmlNode* root = body.getRoot();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        const XCWString& name = (*it)->getName();
        if (name.equals(L"tag")) {
            // Tags are brought to upper case here, so "ab12" and "AB12" are the same tag both in
            // the local group lookup and in the request sent on.
            std::wstring upper((*it)->getText().data());
            for (wchar_t& c : upper)
                c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
            m_tag = XCWString(upper.c_str());
        } else if (name.equals(L"device")) {
            XCChargingDevice device;
            device.id = authChild(*it, L"id", L"");
            device.name = authChild(*it, L"name", L"");
            m_requested.push_back(device);
        } else if (name.equals(L"engines")) {
            m_chain = (*it)->getText();
        }
    }
    return !m_tag.isEmpty();
}

// Sends an answer whose root element alone carries the meaning. An asking engine tells it from a
// device list by that name in askAuthorizationServer, as the status is 200 in both cases.
int XCProcessHttpRequestPutAuth::writeFlag(const char* element) {
    getResponse()->writeHeader(200, authFlags(*this));
    writeXmlDeclaration();
    writeElement(element, "T");
    return finish();
}

int XCProcessHttpRequestPutAuth::writeChargingDevices() {
    getResponse()->writeHeader(200, authFlags(*this));
    writeXmlDeclaration();
    writeTag("chargingDevices");
    // Stays -1 when no remote server was asked. A tag that may use nothing also gets a 200, with
    // no device elements in the list.
    writeIntElement("remoteServerResponse", m_remoteStatus);
    for (const XCChargingDevice& device : m_authorized) {
        writeTag("device");
        writeElementWide("id", device.id.data());
        writeElementWide("name", device.name.data());
        writeTag("/device");
    }
    writeTag("/chargingDevices");
    return finish();
}

// Keeps the first of two matching devices, so a list never gains an entry that
// matchesChargingDevice takes for one already there. With id "7" known, a later "7" named "A" is
// dropped and the name is not added.
void XCProcessHttpRequestPutAuth::addAuthorized(const XCChargingDevice& device) {
    for (const XCChargingDevice& known : m_authorized)
        if (matchesChargingDevice(known, device))
            return;
    m_authorized.push_back(device);
}

int XCProcessHttpRequestPutAuth::answerTagAccess() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    m_answered = false;
    m_remoteStatus = -1;
    m_authorized.clear();
    if (!parseRequest())
        return answerStatus(400);
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XCHttpAuthorizationServer server;
    const bool remote =
        hooks != nullptr && hooks->isAuthorizationServerRemote() && hooks->getAuthorizationServer(server);
    // askAuthorizationServer puts server.id in front of the chain it sends on, so finding that id
    // in the incoming chain means the request has already passed through here. It must be tested
    // before asking, or the servers would go on asking each other.
    if (remote && chainContains(m_chain, server.id))
        return writeFlag("hasCircularDependences");
    if (!m_chain.isEmpty()) {
        // The first id is that of the engine that asked directly, as each one puts its own in
        // front. If the directory does not list it as authorizing here, the answer tells it to
        // drop its setting. A request without a chain skips this test.
        XCWString first, rest;
        authSplitFirst(m_chain, first, rest);
        const XCChargeAccessDirectory* directory = XCChargeAccessDirectory::getInstance();
        if (directory == nullptr || !directory->isAuthorizingEngine(first))
            return writeFlag("removeAuthorizationServer");
    }
    bool decided = false;
    if (remote)
        decided = askAuthorizationServer();
    // The answer has already been written in this case, so nothing more may be sent; only the
    // stored result of writing it is passed on.
    if (m_answered)
        return m_keepAlive;
    if (!decided)
        decideLocally();
    return writeChargingDevices();
}

// Returns true when the remote answer settles the request, and false when the caller has to decide
// locally. On true, either m_authorized holds the devices or m_answered says that a response is
// already out.
bool XCProcessHttpRequestPutAuth::askAuthorizationServer() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XCHttpAuthorizationServer server;
    if (hooks == nullptr || !hooks->getAuthorizationServer(server))
        return false;
    XmlDocument document;
    XmlNode* root = document.createRoot(L"authorizationRequest");
    root->addChild(L"tag")->setText(m_tag);
    // With the id "B" and an incoming chain "A", the engines sent are "B.A".
    XCWString engines(server.id);
    if (!m_chain.isEmpty()) {
        engines += L".";
        engines += m_chain;
    }
    root->addChild(L"engines")->setText(engines);
    for (const XCChargingDevice& device : m_requested) {
        XmlNode* entry = root->addChild(L"device");
        // Ids and names go out with this engine's prefix, so device "7" of engine "B" is asked for
        // as "B.7". The loop over the answer takes the prefix off again.
        entry->addChild(L"id")->setText(authJoin(server.id, device.id));
        entry->addChild(L"name")->setText(authJoin(server.name, device.name));
    }
    // The same document carries the request out and the answer back, so the request's nodes are
    // not used after this call. A failed status is kept in m_remoteStatus and reported to the
    // client even when the decision is then made locally.
    m_remoteStatus = putXmlToHost(server.ip.data(), server.port, server.uri.data(), server.user.data(),
                                  server.password.data(), document);
    if (m_remoteStatus != 200 || !document.hasRoot())
        return false;
    const XmlNode* answer = document.getRoot();
    const XCWString& kind = answer->getName();
    if (kind.equals(L"removeAuthorizationServer")) {
        // The setting is dropped only if the asking user holds the system right; with or without
        // it, the request goes on to the local decision.
        if (hasRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
            hooks->resetAuthorizationServer();
        return false;
    }
    if (kind.equals(L"hasCircularDependences")) {
        m_keepAlive = writeFlag("hasCircularDependences");
        m_answered = true;
        return true;
    }
    if (!kind.equals(L"chargingDevices") && !kind.equals(L"authorizedDevices"))
        return false;
    for (auto it = answer->childrenBegin(); it != answer->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"device"))
            continue;
        XCChargingDevice device;
        device.id = authChild(*it, L"id", L"");
        device.name = authChild(*it, L"name", L"");
        XCWString head, tail;
        if (!device.id.isEmpty()) {
            // An entry is taken only if each field it has starts with this engine's own prefix;
            // "B.C.7" becomes "C.7" here, ready for the engine behind. One wrong prefix, on the id
            // or the name, drops the whole entry.
            if (!authSplitFirst(device.id, head, tail) || !head.equals(server.id.data()))
                continue;
            device.id = tail;
        } else if (device.name.isEmpty()) {
            continue;
        }
        if (!device.name.isEmpty()) {
            if (!authSplitFirst(device.name, head, tail) || !head.equals(server.name.data()))
                continue;
            device.name = tail;
        }
        m_authorized.push_back(device);
    }
    // Replaces the transport status with the one the answer reports, so the outcome further along
    // a chain of servers reaches the first client. An answer without that element counts as 200.
    m_remoteStatus =
        static_cast<int>(std::wcstol(authChild(answer, L"remoteServerResponse", L"200").data(), nullptr, 10));
    return true;
}

// Without tag groups, each device asked for is granted, or each charge point when none is named.
// With groups, the tag's own group limits the result, and a tag in no group gets nothing.
void XCProcessHttpRequestPutAuth::decideLocally() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    const XCChargeAccessDirectory* directory = XCChargeAccessDirectory::getInstance();
    const bool groups = directory != nullptr && directory->hasTagGroups();
    if (!groups) {
        // Reached with a remote server set only when it gave no decision. The list then stays
        // empty, so a server that cannot be reached does not open the points to every tag.
        if (hooks != nullptr && hooks->isAuthorizationServerRemote())
            return;
        if (m_requested.empty()) {
            if (directory != nullptr)
                for (const XCChargingDevice& point : directory->chargePoints())
                    addAuthorized(point);
            return;
        }
        for (const XCChargingDevice& device : m_requested)
            addAuthorized(device);
        return;
    }
    std::vector<XCChargingDevice> group;
    if (!directory->findTagGroup(m_tag, group))
        return;
    if (m_requested.empty()) {
        for (const XCChargingDevice& device : group)
            addAuthorized(device);
        return;
    }
    for (const XCChargingDevice& requested : m_requested) {
        bool done = false;
        for (const XCChargingDevice& device : group) {
            // A direct match answers with the group's entry, which may carry both id and name
            // where the request gave one. The match through the driver further down answers with
            // the device as it was asked for.
            if (matchesChargingDevice(device, requested)) {
                addAuthorized(device);
                done = true;
                break;
            }
        }
        if (done)
            continue;
        // The tag's group decides, not what the asking user may see: the
        // device found is only matched against the group's own devices, and
        // the answer names only the device asked.
        HeldDevice driver = findDeviceIgnoringRights(requested.id);
        if (!driver)
            driver = findDeviceIgnoringRights(requested.name);
        if (!driver)
            continue;
        XCChargingDevice own;
        own.id = driver->getId();
        own.name = driver->getName();
        const bool point = authIsPointType(driver->getType());
        // The driver is let go as soon as its id, name and type have been read, so it is not held
        // while the group is searched.
        driver = HeldDevice();
        if (!point)
            continue;
        for (const XCChargingDevice& device : group) {
            if (matchesChargingDevice(device, own)) {
                addAuthorized(requested);
                break;
            }
        }
    }
}
