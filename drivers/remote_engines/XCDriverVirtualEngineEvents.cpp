// The events information a remote engine driver with automaticVars on keeps
// of its remote server: the remote events groups and events, without what
// the remote server mirrors of this one, with local ids and names, and the
// look-ups the local event services and tables make in it. The remote
// request is made before eventsMutex is taken; no other lock is taken while
// it is held.

#include <string>
#include <vector>

#include "drivers/framework/DriverApplicationHooks.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/remote_engines/RemoteEngineXml.h"
#include "drivers/remote_engines/XCDriverVirtualEngine.h"
#include "foundation/codec/EventsDeliveryProof.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpClient.h"
#include "http/wire/XCMd5.h"

namespace {

// The events resource stamp this server publishes as "eventId".
const int kEventsStamp = 9;
// The language text of the default events group's name.
const int kDefaultGroupText = 34875;

bool eventsNamesLocalDriver(const XCWString& key) {
    XCDriver* local = findDriver(key);
    if (local == nullptr)
        return false;
    releaseDriver(local);
    return true;
}

// Whether a composed id, taken apart from the right, ends in this server's
// own group or event (first tail) or runs through a local driver (later
// tails). An id without "." is the remote server's own.
template <typename OwnTest> bool eventsIsLooped(const XCWString& id, OwnTest isOwn) {
    XCWString key = id, prefix, tail;
    bool first = true;
    while (!key.isEmpty() && remoteSplitLast(key, prefix, tail)) {
        key = prefix;
        if (first) {
            first = false;
            XCGuid guid;
            guid.parse(tail);
            if (!guid.isNull() && isOwn(guid))
                return true;
        } else if (eventsNamesLocalDriver(tail)) {
            return true;
        }
    }
    return false;
}

template <typename OwnTest> void eventsPruneList(XmlNode* list, const wchar_t* entryName, OwnTest isOwn) {
    if (list == nullptr)
        return;
    std::vector<XmlNode*> marked;
    for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it)
        if ((*it)->getName().equals(entryName) && eventsIsLooped(remoteChildText(*it, L"id"), isOwn))
            marked.push_back(*it);
    for (XmlNode* entry : marked)
        list->removeChild(entry);
}

void eventsPrefixChild(XmlNode* node, const wchar_t* child, const XCWString& prefix) {
    const XCWString text = remoteChildText(node, child);
    if (!text.isEmpty())
        node->setChildText(child, remoteJoin(prefix, text));
}

// The "eventsGroups" element of an event holds at least one child.
bool eventsIsGrouped(const XmlNode* event) {
    const XmlNode* groups = event->findNode(L"eventsGroups");
    return groups != nullptr && groups->hasChildren();
}

bool eventsInGroup(const XmlNode* event, const XCWString& groupId) {
    const XmlNode* groups = event->findNode(L"eventsGroups");
    if (groups == nullptr)
        return false;
    for (auto it = groups->childrenBegin(); it != groups->childrenEnd(); ++it)
        if ((*it)->getText() == groupId)
            return true;
    return false;
}

bool eventsSameText(const XmlNode* a, const XmlNode* b) {
    XCString left, right;
    a->writeTo(left);
    b->writeTo(right);
    return left == right;
}

} // namespace

int XCDriverVirtualEngine::sendListenerRegistration(const XmlDocument& document, XCString& key) {
    key = XCString();
    XCString text;
    document.toString(text, true);
    XCHttpClient client(1);
    client.setAbandonFlag(abandonFlag());
    // Bounded as every other exchange with the remote server, its answer's
    // whole body included; the remote server answers only once its test
    // request to this server is over (a connection and a read of its own),
    // so the bound leaves room for that.
    client.setTimeouts(kRemoteConnectTimeoutMs, kListenerRegistrationMs);
    client.setWholeExchangeBound(true);
    const char* login = user.isEmpty() ? nullptr : user.data();
    const int status = client.put(address.data(), port, "/services/events/listener.xml", text.data(),
                                  text.length(), login, login != nullptr ? password.data() : nullptr);
    if (status <= 0)
        return 0;
    std::string rest;
    client.readBody(rest, 1u << 16);
    const XCHttpAuthorization* digest = client.getSentDigest();
    if (status < 200 || status >= 300 || digest == nullptr || login == nullptr)
        return status;
    // HA1 of RFC 2617, which the remote server knows from its user table.
    const std::string secret = std::string(login) + ":" + digest->getRealm().data() + ":" +
                               (password.data() != nullptr ? password.data() : "");
    char ha1[33];
    md5Hex(secret.data(), secret.size(), ha1);
    key = EventsDeliveryProof::keyFromLogin(XCString(ha1), digest->getNonce(), digest->getCnonce(),
                                            digest->getNc());
    return status;
}

void XCDriverVirtualEngine::takeEventsKey(const XCString& key) {
    std::lock_guard<std::mutex> hold(credentialMutex);
    eventsKey = key;
    eventsCountTaken = 0;
}

bool XCDriverVirtualEngine::admitsEventsDelivery(const XCString& proofText, const XCString& target,
                                                 long long length) const {
    EventsDeliveryProof proof;
    if (!isRemoteSessionActive() || !proof.parse(proofText))
        return false;
    std::lock_guard<std::mutex> hold(credentialMutex);
    return proof.count() > eventsCountTaken && proof.headHolds(eventsKey, target.data(), length);
}

bool XCDriverVirtualEngine::takeEventsDelivery(const XCString& proofText, const XCString& target,
                                               const char* body, size_t length) {
    EventsDeliveryProof proof;
    if (!isRemoteSessionActive() || !proof.parse(proofText))
        return false;
    std::lock_guard<std::mutex> hold(credentialMutex);
    if (proof.count() <= eventsCountTaken ||
        !proof.headHolds(eventsKey, target.data(), static_cast<long long>(length)) ||
        !proof.bodyHolds(eventsKey, target.data(), body, length))
        return false;
    eventsCountTaken = proof.count();
    return true;
}

const wchar_t* const XCDriverVirtualEngine::kDefaultEventsGroupId = L"22222222-2222-2222-2222-222222222222";

int XCDriverVirtualEngine::refreshEventsInfo() {
    if (!automaticVars || !eventsReloadNeeded)
        return 1;
    XmlDocument answer;
    if (getXml(XCString("/services/user/eventsInfo.xml?info=ALL"), &answer) != 200 || !answer.hasRoot())
        return 0;
    XmlNode* fresh = answer.getRoot();
    pruneLoopedEvents(fresh);
    prefixEventIds(fresh);
    bool changed = false;
    {
        CSyncLock hold(&eventsMutex);
        if (!hold.lock(CSyncObject::WAIT_FOREVER))
            return 0;
        XmlNode* cached = eventsDoc.getRoot();
        if (cached == nullptr)
            cached = eventsDoc.createRoot(L"systemEvents");
        const XmlNode* g1 = cached->findNode(L"eventsGroups");
        const XmlNode* e1 = cached->findNode(L"events");
        const XmlNode* g2 = fresh->findNode(L"eventsGroups");
        const XmlNode* e2 = fresh->findNode(L"events");
        if ((g1 == nullptr) != (g2 == nullptr) || (e1 == nullptr) != (e2 == nullptr))
            changed = true;
        else if (g1 != nullptr && e1 != nullptr)
            changed = !eventsSameText(g1, g2) || !eventsSameText(e1, e2);
        if (changed) {
            cached->copyFrom(*fresh);
            cached->setName(L"systemEvents");
        }
        // The auxiliary file keeps the last answer, so a restart begins
        // with it.
        if (XmlNode* aux = auxDoc.getRoot()) {
            XmlNode* saved = aux->findNode(L"systemEvents");
            if (saved == nullptr)
                saved = aux->addChild(L"systemEvents");
            saved->copyFrom(*fresh);
            saved->setName(L"systemEvents");
            auxDoc.save();
        }
    }
    // The new stamp tells the servers that mirror this one to read again;
    // renewed outside the events mutex, which no other lock may nest in.
    if (changed)
        if (DriverApplicationHooks* hooks = driverApplicationHooks())
            hooks->renewResourceStamp(kEventsStamp);
    eventsReloadNeeded = false;
    return 1;
}

void XCDriverVirtualEngine::pruneLoopedEvents(XmlNode* root) {
    if (root == nullptr)
        return;
    DriverApplicationHooks* hooks = driverApplicationHooks();
    eventsPruneList(root->findNode(L"eventsGroups"), L"eventsGroup",
                    [hooks](const XCGuid& id) { return hooks != nullptr && hooks->isOwnEventsGroup(id); });
    eventsPruneList(root->findNode(L"events"), L"event",
                    [hooks](const XCGuid& id) { return hooks != nullptr && hooks->isOwnEvent(id); });
}

void XCDriverVirtualEngine::prefixEventIds(XmlNode* root) const {
    if (root == nullptr)
        return;
    const XCWString id = getId();
    const XCWString name = getName();
    if (XmlNode* groups = root->findNode(L"eventsGroups"))
        for (auto it = groups->childrenBegin(); it != groups->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"eventsGroup"))
                continue;
            eventsPrefixChild(*it, L"id", id);
            eventsPrefixChild(*it, L"name", name);
        }
    XmlNode* events = root->findNode(L"events");
    if (events == nullptr)
        return;
    for (auto it = events->childrenBegin(); it != events->childrenEnd(); ++it) {
        XmlNode* event = *it;
        if (!event->getName().equals(L"event"))
            continue;
        eventsPrefixChild(event, L"id", id);
        eventsPrefixChild(event, L"name", name);
        // The group ids of an event: "eventsGroup" children, or "id" ones
        // as the events service writes its configuration.
        if (XmlNode* memberOf = event->findNode(L"eventsGroups"))
            for (auto g = memberOf->childrenBegin(); g != memberOf->childrenEnd(); ++g)
                if (!(*g)->hasChildren() && !(*g)->getText().isEmpty())
                    (*g)->setText(remoteJoin(id, (*g)->getText()));
    }
}

XCWString XCDriverVirtualEngine::findCachedEventsName(const wchar_t* list, const wchar_t* entry,
                                                      const XCWString& id) {
    if (id.isEmpty())
        return XCWString();
    CSyncLock hold(&eventsMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return XCWString();
    XmlNode* root = eventsDoc.getRoot();
    XmlNode* found = remoteChildWith(root != nullptr ? root->findNode(list) : nullptr, entry, L"id", id);
    return remoteChildText(found, L"name");
}

XCWString XCDriverVirtualEngine::getEventGroupName(const XCWString& id) {
    return findCachedEventsName(L"eventsGroups", L"eventsGroup", id);
}

XCWString XCDriverVirtualEngine::getEventName(const XCWString& id) {
    return findCachedEventsName(L"events", L"event", id);
}

bool XCDriverVirtualEngine::writeEventsInfo(XmlNode* out, const XCWString& groupName,
                                            const XCWString& eventName) {
    CSyncLock hold(&eventsMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return false;
    XmlNode* root = eventsDoc.getRoot();
    if (root == nullptr || out == nullptr)
        return false;
    XmlNode* events = root->findNode(L"events");
    XCWString groupId;
    if (!groupName.isEmpty()) {
        XCWString head, tail;
        splitAtDot(groupName, head, tail, false);
        if (tail == getLanguageString(kDefaultGroupText)) {
            groupId = XCWString(kDefaultEventsGroupId);
        } else {
            const XmlNode* group =
                remoteChildWith(root->findNode(L"eventsGroups"), L"eventsGroup", L"name", groupName);
            if (group == nullptr)
                return false;
            groupId = remoteChildText(group, L"id");
        }
    }
    XCWString eventId;
    if (!eventName.isEmpty()) {
        const XmlNode* event = remoteChildWith(events, L"event", L"name", eventName);
        if (event == nullptr)
            return false;
        eventId = remoteChildText(event, L"id");
    }
    if (events == nullptr)
        return false;
    const bool defaultGroup = groupId.equals(kDefaultEventsGroupId);
    for (auto it = events->childrenBegin(); it != events->childrenEnd(); ++it) {
        const XmlNode* event = *it;
        if (!event->getName().equals(L"event"))
            continue;
        const XCWString id = remoteChildText(event, L"id");
        if (id.isEmpty())
            continue;
        const bool eventMatches = eventId.isEmpty() || id == eventId;
        bool write;
        if (groupId.isEmpty())
            write = eventMatches;
        else if (defaultGroup)
            write = eventMatches && !eventsIsGrouped(event);
        else
            write = eventMatches && eventsInGroup(event, groupId);
        if (!write)
            continue;
        XmlNode* copy = out->addChild(L"event");
        copy->setChildText(L"id", id);
        copy->setChildText(L"name", remoteChildText(event, L"name"));
        XmlNode* memberOf = copy->addChild(L"eventsGroups");
        if (const XmlNode* groups = event->findNode(L"eventsGroups"))
            memberOf->copyFrom(*groups);
        // One event asked for by name alone ends the walk.
        if (groupId.isEmpty() && !eventId.isEmpty())
            break;
    }
    return true;
}

void XCDriverVirtualEngine::writeEventsGroups(XmlNode* out) {
    CSyncLock hold(&eventsMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return;
    XmlNode* root = eventsDoc.getRoot();
    if (root == nullptr || out == nullptr)
        return;
    XmlNode* groups = root->findNode(L"eventsGroups");
    if (groups != nullptr)
        for (auto it = groups->childrenBegin(); it != groups->childrenEnd(); ++it)
            if ((*it)->getName().equals(L"eventsGroup"))
                out->addChild(L"eventsGroup")->copyFrom(**it);
    const XmlNode* events = root->findNode(L"events");
    if (events == nullptr)
        return;
    // The events without a group go under one default group per prefix,
    // written once however many events it holds.
    std::vector<XCWString> written;
    for (auto it = events->childrenBegin(); it != events->childrenEnd(); ++it) {
        const XmlNode* event = *it;
        if (!event->getName().equals(L"event") || eventsIsGrouped(event))
            continue;
        XCWString idHead, nameHead, tail;
        if (!remoteSplitLast(remoteChildText(event, L"id"), idHead, tail) ||
            !remoteSplitLast(remoteChildText(event, L"name"), nameHead, tail))
            continue;
        const XCWString groupId = remoteJoin(idHead, XCWString(kDefaultEventsGroupId));
        if (remoteChildWith(groups, L"eventsGroup", L"id", groupId) != nullptr ||
            remoteListed(written, groupId))
            continue;
        written.push_back(groupId);
        XmlNode* group = out->addChild(L"eventsGroup");
        group->setChildText(L"id", groupId);
        group->setChildText(L"name", remoteJoin(nameHead, getLanguageString(kDefaultGroupText)));
    }
}
