// The selection tree, status tree, device documents and reports tree that a
// remote engine driver with automaticVars on keeps of its remote server,
// with local ids, and the driver operations that hand them to the local
// services. Requests to the remote server are made before a tree's mutex is
// taken; the mutex is held only while the cached document changes.

#include <algorithm>
#include <cwchar>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "drivers/framework/DriverApplicationHooks.h"
#include "drivers/framework/RemoteMirrorBound.h"
#include "drivers/remote_engines/RemoteEngineXml.h"
#include "drivers/remote_engines/XCDriverVirtualEngine.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlNode.h"

namespace {

void treesRenewStamp(int kind) {
    if (DriverApplicationHooks* hooks = driverApplicationHooks())
        hooks->renewResourceStamp(kind);
}

// The resource stamps this server publishes for its device tree and its
// reports tree.
const int kTreesDeviceStamp = 5;
const int kTreesReportsStamp = 14;

struct TreesBit {
    const wchar_t* name;
    int bit;
};

const TreesBit kTreesDeviceBits[] = {{L"event", 2}, {L"forced", 3}, {L"scada", 4}, {L"report", 5}};
const TreesBit kTreesLoggerBits[] = {
    {L"GSTD", 6},   {L"GARM", 7},   {L"GFO", 8},     {L"GXFO", 15},       {L"GXFO3", 16},
    {L"GHEVQ", 9},  {L"GDEVQ", 10}, {L"GVEVQ", 11},  {L"TEVE", 12},       {L"TMOV", 13},
    {L"TCLW", 14},  {L"TFIRE", 17}, {L"TMEKES", 18}, {L"USERCHARGE", 22}, {L"TENGINEEVENTS", 23},
    {L"TCPLC", 24}, {L"TLOG", 32}};
const TreesBit kTreesDirectBits[] = {{L"TENGINEEVENTS", 23}, {L"TFIRE", 17}, {L"TMEKES", 18},
                                     {L"TCLW", 14},          {L"GSTD", 6},   {L"TEVE", 12},
                                     {L"TLOG", 32},          {L"TMOV", 13},  {L"TCPLC", 24}};

uint64_t treesSelectionSet(const XmlNode* device) {
    uint64_t set = 0;
    for (const TreesBit& b : kTreesDeviceBits)
        if (remoteChildText(device, b.name).equals(L"T"))
            set |= uint64_t(1) << b.bit;
    if (const XmlNode* logger = device->findNode(L"logger"))
        for (const TreesBit& b : kTreesLoggerBits)
            if (remoteChildText(logger, b.name).equals(L"T"))
                set |= uint64_t(1) << b.bit;
    return set;
}

int treesDirectBit(const XCWString& name) {
    for (const TreesBit& b : kTreesDirectBits)
        if (name.equals(b.name))
            return b.bit;
    return -1;
}

bool treesSameXml(const XmlNode* a, const XmlNode* b) {
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->equals(*b);
}

// Every "imageId" of the element and below it set to the status name.
void treesMarkImages(XmlNode* element, const char* status) {
    for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it) {
        if ((*it)->getName().equals(L"imageId"))
            (*it)->setTextUtf8(status);
        else if ((*it)->hasChildren())
            treesMarkImages(*it, status);
    }
}

} // namespace

// ------------------------------------------------------------ selection tree

bool XCDriverVirtualEngine::refreshSelectionTree() {
    if (!automaticVars || !selectionInfoReloadNeeded)
        return true;
    XCString path("/services/devices/devicesSelectionInfo.xml?type=EVENT&type=FORCED&type=SCADA&type=REPORT"
                  "&type=GSTD&type=GARM&type=GFO&type=GXFO&type=GXFO3&type=GHEVQ&type=GDEVQ&type=GVEVQ"
                  "&type=MAXMIN&type=TEVE&type=TMOV&type=TCLW&type=TLOG&type=TCPLC&type=TMEKES&type=WATT"
                  "&type=CLW");
    // The remote server names its devices' guids only when asked for its
    // extra information; without them no device could be told apart.
    path += "&extraInfo=T";
    // The devices kept are those the mirror takes (its bound), the list
    // read no further than its first device past it.
    size_t listed = 0;
    bool cut = false;
    XmlDocument answer;
    if (readSelectionList(path, answer, listed, cut) != 200 || !answer.hasRoot())
        return false;
    XmlNode* answerRoot = answer.getRoot();
    // A list cut before its stamps (a building names them first) is
    // taken as of the stamps its status tells, so that it is not read
    // again at every step.
    XCWString signature = remoteJoin(
        remoteJoin(remoteChildText(answerRoot, L"deviceId"), remoteChildText(answerRoot, L"eventId")),
        remoteChildText(answerRoot, L"calculatedVariablesId"));
    if (cut && answerRoot->findNode(L"deviceId") == nullptr)
        signature = statusConfigSignature;
    const XCWString name = getName();
    const XCWString id = getId();

    // The new tree is made aside, then takes the cached one's place.
    XmlDocument tree;
    XmlNode* treeRoot = tree.createRoot(L"selectionTree");
    XmlNode* devices = treeRoot->addChild(L"devices");
    std::vector<XCWString> looped;
    std::vector<XCWString> systemIds;
    XmlNode* remoteDevices = answerRoot->findNode(L"devices");
    pruneLoopedDevices(remoteDevices, looped);
    if (remoteDevices != nullptr) {
        for (auto it = remoteDevices->childrenBegin(); it != remoteDevices->childrenEnd(); ++it) {
            const XmlNode* remote = *it;
            if (!remote->getName().equals(L"device"))
                continue;
            const XCWString guid = remoteChildText(remote, L"guid");
            const XCWString remoteId = remoteChildText(remote, L"id");
            if (guid.isEmpty() || remoteId.isEmpty() || remoteListed(looped, guid))
                continue;
            if (remoteChildText(remote, L"type").equals(L"R$SYS")) {
                systemIds.push_back(remoteId);
                continue;
            }
            XmlNode* copy = devices->addChild(L"device");
            copy->copyFrom(*remote);
            copy->setChildText(L"id", remoteJoin(name, remoteId));
            copy->setChildText(L"guid", remoteJoin(id, guid));
            if (copy->findNode(L"text") == nullptr)
                copy->addChild(L"text")->setChildText(L"textStr", remoteId);
            if (XmlNode* direct = copy->findNode(L"directVars"))
                for (auto d = direct->childrenBegin(); d != direct->childrenEnd(); ++d)
                    (*d)->setText(remoteJoin(name, (*d)->getText()));
            if (XmlNode* logger = copy->findNode(L"logger"))
                for (auto l = logger->childrenBegin(); l != logger->childrenEnd(); ++l) {
                    const XCWString& kind = (*l)->getName();
                    if (!kind.equals(L"GSTD") && !kind.equals(L"TEVE") && !kind.equals(L"TLOG") &&
                        !kind.equals(L"TCLW") && !kind.equals(L"TMEKES") && !kind.equals(L"TENGINEEVENTS"))
                        (*l)->setText(L"F");
                }
        }
    }
    XmlNode* root = treeRoot->addChild(L"root");
    const XmlNode* remoteRoot = answerRoot->findNode(L"root");
    bool keepCachedRoot = remoteRoot == nullptr;
    if (remoteRoot != nullptr)
        root->copyFrom(*remoteRoot);
    std::function<void(XmlNode*, XmlNode*)> walk = [&](XmlNode* node, XmlNode* parent) {
        const XmlNode::ChildList children = node->copyChildList();
        for (XmlNode* child : children) {
            if (child->getName().equals(L"group")) {
                walk(child, node);
                continue;
            }
            if (!child->getName().equals(L"device"))
                continue;
            const XCWString e = remoteChildText(child, L"id");
            if (!e.isEmpty() && remoteListed(systemIds, e)) {
                node->removeChild(child);
                if (parent != nullptr && node->childCount() == 1 &&
                    (*node->childrenBegin())->getName().equals(L"name")) {
                    parent->removeChild(node);
                    return;
                }
                continue;
            }
            if (!e.isEmpty()) {
                const XCWString local = remoteJoin(name, e);
                if (remoteChildWith(devices, L"device", L"id", local) == nullptr) {
                    node->removeChild(child);
                    continue;
                }
                child->setChildText(L"id", local);
            }
            walk(child, node);
        }
    };
    if (!keepCachedRoot)
        walk(root, nullptr);

    {
        CSyncLock hold(&selectionTreeMutex);
        if (!hold.lock(CSyncObject::WAIT_FOREVER))
            return false;
        XmlNode* cached = selectionTreeDoc.getRoot();
        if (cached == nullptr)
            cached = selectionTreeDoc.createRoot(L"selectionTree");
        if (keepCachedRoot)
            if (const XmlNode* oldRoot = cached->findNode(L"root"))
                root->copyFrom(*oldRoot);
        cached->copyFrom(*treeRoot);
        keepTreeInAux(L"selectionTree", *cached);
    }
    remoteConfigSignature = signature;
    selectionInfoReloadNeeded = false;
    return true;
}

void XCDriverVirtualEngine::writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) {
    XCDriverDeviceBaseHttp::writeClientDescription(node, context, flags);
    if (node == nullptr || flags == nullptr)
        return;
    const uint64_t mask = flags[0] | (static_cast<uint64_t>(flags[1]) << 32);
    const uint64_t own = getSelectionFlags().to_ullong();
    const uint64_t engineEvents = uint64_t(1) << 23;
    if ((mask & own & engineEvents) != 0) {
        XCWString qualified;
        joinDotted(getName(), XCWString(L"TENGINEEVENTS"), qualified);
        node->addChild(L"directVars")->setChildText(L"TENGINEEVENTS", qualified);
        node->addChild(L"directVarsFlags")->setChildText(L"TENGINEEVENTS", L"T");
    }
    XmlNode* list = static_cast<XmlNode*>(context);
    if (!automaticVars || list == nullptr)
        return;
    CSyncLock hold(&selectionTreeMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return;
    const XmlNode* root = selectionTreeDoc.getRoot();
    const XmlNode* devices = root != nullptr ? root->findNode(L"devices") : nullptr;
    if (devices == nullptr)
        return;
    for (auto it = devices->childrenBegin(); it != devices->childrenEnd(); ++it) {
        if ((treesSelectionSet(*it) & mask) == 0)
            continue;
        XmlNode* copy = list->addChild(L"device");
        copy->copyFrom(**it);
        copy->setName(L"device");
        XmlNode* direct = copy->findNode(L"directVarsFlags");
        XmlNode* logger = copy->findNode(L"logger");
        if (direct == nullptr || logger == nullptr)
            continue;
        for (auto d = direct->childrenBegin(); d != direct->childrenEnd(); ++d) {
            const int bit = treesDirectBit((*d)->getName());
            if (bit >= 0 && (mask & (uint64_t(1) << bit)) != 0)
                continue;
            logger->removeChildren((*d)->getName().data());
        }
    }
}

int XCDriverVirtualEngine::pruneUnselectable(XmlNode* element, const std::map<XCWString, uint64_t>& sets,
                                             uint64_t mask) {
    int count = 0;
    const XmlNode::ChildList children = element->copyChildList();
    for (XmlNode* child : children) {
        if (child->getName().equals(L"device")) {
            if (child->childCount() > 1 && pruneUnselectable(child, sets, mask) != 0)
                continue;
            const auto found = sets.find(remoteChildText(child, L"id"));
            if (found == sets.end())
                continue;
            if ((found->second & mask) != 0) {
                ++count;
                continue;
            }
            element->removeChild(child);
        } else if (child->getName().equals(L"group")) {
            if (pruneUnselectable(child, sets, mask) != 0)
                ++count;
            else
                element->removeChild(child);
        }
    }
    return count;
}

void XCDriverVirtualEngine::writeIdIfSelectable(XmlNode* node, const uint64_t* mask) {
    XCDriverDeviceBaseHttp::writeIdIfSelectable(node, mask);
    if (!automaticVars || node == nullptr || mask == nullptr)
        return;
    CSyncLock hold(&selectionTreeMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return;
    const XmlNode* tree = selectionTreeDoc.getRoot();
    const XmlNode* devices = tree != nullptr ? tree->findNode(L"devices") : nullptr;
    const XmlNode* root = tree != nullptr ? tree->findNode(L"root") : nullptr;
    if (devices == nullptr || root == nullptr)
        return;
    std::map<XCWString, uint64_t> sets;
    for (auto it = devices->childrenBegin(); it != devices->childrenEnd(); ++it)
        sets[remoteChildText(*it, L"id")] = treesSelectionSet(*it);
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        const XmlNode* child = *it;
        const bool isDevice = child->getName().equals(L"device");
        if (!isDevice && !child->getName().equals(L"group"))
            continue;
        XmlNode* copy = node->addChild(child->getName().data());
        copy->copyFrom(*child);
        bool keep;
        if (isDevice) {
            if (child->childCount() > 1 && pruneUnselectable(copy, sets, *mask) != 0) {
                keep = true;
            } else {
                const auto found = sets.find(remoteChildText(child, L"id"));
                keep = found == sets.end() || (found->second & *mask) != 0;
            }
        } else {
            keep = pruneUnselectable(copy, sets, *mask) != 0;
        }
        if (!keep)
            node->removeChild(copy);
    }
}

// ------------------------------------------------------------ status tree

void XCDriverVirtualEngine::prefixDeviceIds(XmlNode* element) const {
    if (element == nullptr)
        return;
    const XCWString id = getId();
    std::vector<XmlNode*> queue{element};
    for (size_t i = 0; i < queue.size(); ++i) {
        XmlNode* node = queue[i];
        if (node->getName().equals(L"device"))
            node->setChildText(L"id", remoteJoin(id, remoteChildText(node, L"id")));
        for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
            queue.push_back(*it);
    }
}

void XCDriverVirtualEngine::prefixIdLeaves(XmlNode* element) const {
    if (element == nullptr)
        return;
    const XCWString id = getId();
    std::vector<XmlNode*> queue;
    for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it)
        queue.push_back(*it);
    for (size_t i = 0; i < queue.size(); ++i) {
        XmlNode* node = queue[i];
        if (node->getName().equals(L"id") && !node->hasChildren())
            node->setText(remoteJoin(id, node->getText()));
        for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
            queue.push_back(*it);
    }
}

void XCDriverVirtualEngine::collectDeviceIds(const XmlNode* element, std::vector<XCWString>& ids) {
    ids.clear();
    if (element == nullptr)
        return;
    std::vector<const XmlNode*> queue;
    for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it)
        queue.push_back(*it);
    for (size_t i = 0; i < queue.size(); ++i) {
        const XmlNode* node = queue[i];
        if (node->getName().equals(L"id") && !node->hasChildren())
            ids.push_back(node->getText());
        for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
            queue.push_back(*it);
    }
}

void XCDriverVirtualEngine::resetStatusTree() {
    CSyncLock hold(&statusTreeMutex);
    hold.lock(CSyncObject::WAIT_FOREVER);
    statusTreeDoc.createRoot(L"statusTree");
}

bool XCDriverVirtualEngine::refreshStatusTree() {
    XCWString current;
    XCString type;
    bool full;
    bool forced = false;
    {
        CSyncLock hold(&statusTreeMutex);
        if (!hold.lock(CSyncObject::WAIT_FOREVER))
            return false;
        XCDateTime now;
        now.setToNowUtc();
        // Asked by a client, or kept from before the driver started (its
        // devices marked not initialised until it is read) and not looked
        // at since.
        const XmlNode* root = statusTreeDoc.getRoot();
        forced = !statusTreeReloadNeeded && !firstTreeLookDone && root != nullptr &&
                 !remoteChildText(root, L"id").isEmpty();
        if (!automaticVars || (!statusTreeReloadNeeded && !forced) || now < nextStatusTreeRefresh)
            return true;
        firstTreeLookDone = true;
        nextStatusTreeRefresh = now + XCTimeSpan(0, 0, 0, 5, 0, 0);
        if (root == nullptr) {
            statusTreeReloadNeeded = false;
            return false;
        }
        current = remoteChildText(root, L"id");
        wideToUtf8(type, statusTreeType);
        full = current.isEmpty() || fullStatusTreeNeeded;
    }
    // A result of true is a tree the remote server answered (a refusal of
    // the login is an answer: it shows nothing).
    auto finish = [this](bool result) {
        CSyncLock hold(&statusTreeMutex);
        hold.lock(CSyncObject::WAIT_FOREVER);
        statusTreeReloadNeeded = false;
        if (result)
            statusTreeRead = true;
        return result;
    };
    XCString allPath("/services/devices/statusTree.xml?info=ALL&type=");
    allPath += type;
    XCString path = allPath;
    if (!full) {
        path = "/services/devices/statusTree.xml?info=VALUES&type=";
        path += type;
    }
    XmlDocument answer;
    const int status = getXml(path, &answer);
    if (status == 401 || status == 403) {
        // A refusal keeps the tree as last read: the building's devices
        // stay listed, marked with the building's refusal once its status
        // request tells it, and the tree is read anew once the login is
        // taken again (readAgainAfterRefusal). The refusal is the
        // building's state from this answer on, not from its next status
        // request.
        takeRefusal(status);
        CSyncLock hold(&statusTreeMutex);
        hold.lock(CSyncObject::WAIT_FOREVER);
        statusTreeReloadNeeded = false;
        return false;
    }
    if (status != 200 || !answer.hasRoot()) {
        // A look no client asked for that the remote server answered
        // without a tree (one that has none to give) ends nothing of the
        // step; one it left unanswered ends it, as any such request does.
        finish(false);
        return forced && status != 0;
    }
    std::vector<XCWString> unused;
    if (full) {
        pruneLoopedDevices(answer.getRoot(), unused);
        prefixDeviceIds(answer.getRoot());
        {
            CSyncLock hold(&statusTreeMutex);
            hold.lock(CSyncObject::WAIT_FOREVER);
            statusTreeDoc.createRoot(L"statusTree")->copyFrom(*answer.getRoot());
            fullStatusTreeNeeded = false;
            keepTreeInAux(L"statusTree", *statusTreeDoc.getRoot());
        }
        treesRenewStamp(kTreesDeviceStamp);
        // The devices' marks are the building's from the tree's answer on,
        // not once their information (a request per batch of devices, with
        // their images) has come too.
        finish(true);
        refreshDevicesAfterTree(forced);
        return true;
    }
    const XCWString fresh = remoteChildText(answer.getRoot(), L"id");
    if (fresh == current) {
        pruneLoopedDevices(answer.getRoot(), unused);
        XmlNode* values = answer.getRoot()->findNode(L"root");
        if (values != nullptr)
            prefixDeviceIds(values);
        CSyncLock hold(&statusTreeMutex);
        hold.lock(CSyncObject::WAIT_FOREVER);
        if (XmlNode* cached = statusTreeDoc.getRoot()) {
            XmlNode* cachedValues = cached->findNode(L"root");
            if (cachedValues == nullptr)
                cachedValues = cached->addChild(L"root");
            if (values != nullptr)
                cachedValues->copyFrom(*values);
        }
        statusTreeReloadNeeded = false;
        statusTreeRead = true;
        return true;
    }
    XmlDocument whole;
    if (getXml(allPath, &whole) != 200 || !whole.hasRoot())
        return finish(false);
    pruneLoopedDevices(whole.getRoot(), unused);
    prefixDeviceIds(whole.getRoot());
    bool changed = false;
    {
        CSyncLock hold(&statusTreeMutex);
        hold.lock(CSyncObject::WAIT_FOREVER);
        XmlNode* cached = statusTreeDoc.getRoot();
        if (cached == nullptr)
            cached = statusTreeDoc.createRoot(L"statusTree");
        if (!treesSameXml(whole.getRoot()->findNode(L"devices"), cached->findNode(L"devices")) ||
            !(remoteChildText(whole.getRoot(), L"id") == remoteChildText(cached, L"id"))) {
            cached->copyFrom(*whole.getRoot());
            changed = true;
            keepTreeInAux(L"statusTree", *cached);
        }
    }
    finish(true);
    if (changed) {
        refreshDevicesAfterTree(forced);
        treesRenewStamp(kTreesDeviceStamp);
    }
    return true;
}

void XCDriverVirtualEngine::refreshDevicesAfterTree(bool firstLook) {
    // At the first look of a step no client asked for, the devices are
    // read later in the same step, once the configuration is checked (a
    // changed one learnt first), as at any start.
    if (firstLook)
        devicesReloadNeeded = true;
    else
        refreshDevices();
}

std::vector<XCString> XCDriverVirtualEngine::deviceInfoRequests(const std::vector<XCWString>& ids,
                                                                std::vector<size_t>* ends) const {
    std::vector<XCString> out;
    const XCString base("/services/devices/deviceInfo.xml");
    XCString path = base;
    for (size_t i = 0; i < ids.size(); ++i) {
        path += path.length() == base.length() ? "?id=" : "&id=";
        appendEncoded(path, ids[i]);
        if (path.length() > maxRequestLength() || i + 1 == ids.size()) {
            out.push_back(path);
            if (ends != nullptr)
                ends->push_back(i + 1);
            path = base;
        }
    }
    return out;
}

bool XCDriverVirtualEngine::settledRefusal(int status) {
    // A 4xx other than a refused login, a time-out or "too many": the
    // remote server's answer to this request as it stands.
    return status >= 400 && status < 500 && status != 401 && status != 403 && status != 408 && status != 429;
}

XmlDocument::KeepElement XCDriverVirtualEngine::deviceIdsWithinBound(size_t& listed, size_t bound) {
    auto seen = std::make_shared<std::set<std::wstring>>();
    auto past = std::make_shared<std::set<std::wstring>>();
    return [&listed, bound, seen, past](const XmlNode&, const XmlNode& element, size_t) {
        if (element.getName().equals(L"group"))
            return element.findNode(L"id") != nullptr || element.findNode(L"group") != nullptr;
        if (!element.getName().equals(L"id") || element.hasChildren())
            return true;
        // A device listed in several groups counts once; the ids past the
        // bound are counted, never kept.
        const std::wstring id(element.getText().data() ? element.getText().data() : L"");
        if (seen->count(id) != 0)
            return true;
        if (seen->size() < bound) {
            seen->insert(id);
            listed = seen->size() + past->size();
            return true;
        }
        past->insert(id);
        listed = seen->size() + past->size();
        return false;
    };
}

bool XCDriverVirtualEngine::refreshDevices() {
    if (!automaticVars)
        return true;
    // The list is read as the mirror is: the devices up to the bound kept,
    // the rest counted and named once (reportMirrorBound), so that a list
    // of any length costs the memory of the bound and its information is
    // asked for those alone.
    // A list past the bound is read only up to its first device past it:
    // the rest, of any length, is never read (an endless one cost the
    // memory of what came and was asked again at every step).
    size_t listed = 0;
    const size_t bound = remoteMirrorDeviceBound();
    const XmlDocument::KeepElement keep = deviceIdsWithinBound(listed, bound);
    XmlDocument answer;
    bool cut = false;
    const int status = getXmlUntil(
        XCString("/services/devices/devices.xml"), &answer, &keep, [&] { return listed > bound; }, cut);
    if (status != 200 || !answer.hasRoot()) {
        // An answer without a list that asking again would not change (a
        // server that has none to give) is asked again when its devices or
        // rights change, not at every step; a list not read at all, or
        // refused for a while (busy, reloading), at the next step.
        if (settledRefusal(status))
            devicesReloadNeeded = false;
        return false;
    }
    devicesListListed = listed;
    devicesListCut = cut;
    reportListsAgainstBound();
    XmlDocument devices;
    devices.createRoot(L"devices")->copyFrom(*answer.getRoot());
    pruneLoopedGroups(devices.getRoot());
    std::vector<XCWString> ids;
    collectDeviceIds(devices.getRoot(), ids);
    prefixIdLeaves(devices.getRoot());
    XmlDocument info;
    XmlNode* infoRoot = info.createRoot(L"devices");
    bool complete = true;
    bool answered = true;
    const auto take = [&](const XmlDocument& batch) {
        for (auto it = batch.getRoot()->childrenBegin(); it != batch.getRoot()->childrenEnd(); ++it) {
            const XmlNode* child = *it;
            if (child->getName().equals(L"device")) {
                infoRoot->addChild(L"device")->copyFrom(*child);
            } else if (child->getName().equals(L"image")) {
                if (remoteChildWith(infoRoot, L"image", L"imageId", remoteChildText(child, L"imageId")) ==
                    nullptr)
                    infoRoot->addChild(L"image")->copyFrom(*child);
            }
        }
    };
    size_t first = 0;
    std::vector<size_t> ends;
    const std::vector<XCString> requests = deviceInfoRequests(ids, &ends);
    for (size_t r = 0; r < requests.size(); ++r) {
        const XCString& path = requests[r];
        const size_t end = ends[r];
        XmlDocument batch;
        const int batchStatus = getXml(path, &batch);
        if (batchStatus == 200 && batch.hasRoot()) {
            take(batch);
        } else if (settledRefusal(batchStatus) && end - first > 1) {
            // The remote server refuses the whole batch for one of its ids
            // (one it does not describe): each is asked alone, so that the
            // others keep their information.
            for (size_t k = first; k < end && answered; ++k) {
                XmlDocument one;
                const int oneStatus = getXml(deviceInfoRequests({ids[k]}).front(), &one);
                if (oneStatus == 200 && one.hasRoot())
                    take(one);
                else
                    complete = false;
                answered = oneStatus == 200 || settledRefusal(oneStatus);
            }
        } else {
            complete = false;
            answered = settledRefusal(batchStatus);
        }
        first = end;
        if (!answered)
            break;
    }
    prefixDeviceIds(infoRoot);
    {
        CSyncLock hold(&devicesMutex);
        if (!hold.lock(CSyncObject::WAIT_FOREVER))
            return false;
        devicesDoc.createRoot(L"devices")->copyFrom(*devices.getRoot());
        deviceInfoDoc.createRoot(L"devices")->copyFrom(*infoRoot);
        deviceInfoWhole.store(true);
        undescribedDevices.clear();
        // A batch not answered keeps the reload asked for; one the remote
        // server answered without the information is its answer until its
        // devices or rights change.
        devicesReloadNeeded = !answered;
    }
    // The card keeps the devices and their information as the building
    // last gave them, so that a start while it does not answer serves them
    // at once (restoreCachedDocuments): a list whose every request the
    // building answered, the information of a device it refuses to describe
    // left out as in the live list.
    if (answered) {
        keepTreeInAux(L"devicesList", *devices.getRoot());
        keepTreeInAux(L"devicesInfo", *infoRoot);
    }
    return complete;
}

XCWString XCDriverVirtualEngine::remotePartOf(const XCWString& id) const {
    XCWString remote;
    for (const XCWString& head : {getId(), getName()}) {
        const XCWString prefix = remoteJoin(head, XCWString());
        if (remote.isEmpty() && id.length() > prefix.length() &&
            std::wcsncmp(id.data(), prefix.data(), static_cast<size_t>(prefix.length())) == 0)
            remote.assignTail(id, prefix.length());
    }
    return remote;
}

int XCDriverVirtualEngine::findMirroredDevice(const XCWString& id, XmlDocument& out) {
    const XCWString remote = remotePartOf(id);
    if (remote.isEmpty())
        return 200;
    if (!isForwardableDevice(remote)) {
        // Before the building has given its configuration any name under
        // this driver may be one of its devices: said as what keeps it
        // unknown, never as no such device.
        if (!buildingDevicesUnread())
            return 404;
        if (const int refused = remoteRefusedStatus())
            return refused;
        return isRemoteServerSilent() ? 0 : 503;
    }
    XCWString name = remoteJoin(getName(), remote);
    XCWString type, description;
    XmlDocument selected;
    if (writeRemoteDeviceXml(remote, selected) && selected.getRoot() != nullptr) {
        const XCWString listed = remoteChildText(selected.getRoot(), L"name");
        if (!listed.isEmpty())
            name = listed;
        type = remoteChildText(selected.getRoot(), L"driver");
    }
    {
        // The building's own description of the device, by its id or name.
        CSyncLock hold(&devicesMutex);
        if (hold.lock(CSyncObject::WAIT_FOREVER)) {
            XmlNode* root = deviceInfoDoc.getRoot();
            const XmlNode* device = remoteChildWith(root, L"device", L"id", remoteJoin(getId(), remote));
            if (device == nullptr)
                device = remoteChildWith(root, L"device", L"name", remote);
            if (device != nullptr) {
                description = remoteChildText(device, L"description");
                if (type.isEmpty())
                    type = remoteChildText(device, L"type");
            }
        }
    }
    XmlNode* root = out.createRoot(L"device");
    root->setChildText(L"name", name);
    if (!type.isEmpty())
        root->setChildText(L"type", type);
    if (!description.isEmpty())
        root->setChildText(L"description", description);
    return 200;
}

int XCDriverVirtualEngine::readMirroredDeviceInformation(const XCWString& id) {
    if (!automaticVars)
        return 200;
    // The device as the building names it: the id after this driver's id
    // or name.
    const XCWString remote = remotePartOf(id);
    if (remote.isEmpty())
        return 200;
    // The building's variables come with its configuration, read before
    // its devices at a first start: until then nothing of a device is known.
    {
        CSyncLock lock(&driverMutex);
        if (lockOrReport(lock, L"variable") && remoteVariables.empty())
            return getStatus() == STATUS_TIMEOUT ? 0 : 503;
    }
    // A device the mirror holds that the building's whole list lacks was
    // added there since the list was read: it is asked as one not read yet,
    // once until the list is read again.
    const bool mirrored = isForwardableDevice(remote);
    const auto known = [&] {
        XmlNode* root = deviceInfoDoc.getRoot();
        return remoteChildWith(root, L"device", L"id", remoteJoin(getId(), remote)) != nullptr ||
               remoteChildWith(root, L"device", L"name", remote) != nullptr ||
               (deviceInfoWhole.load() && (!mirrored || undescribedDevices.count(remote) != 0));
    };
    {
        CSyncLock hold(&devicesMutex);
        if (!hold.lock(CSyncObject::WAIT_FOREVER) || known())
            return 200;
    }
    // Not read yet (the first start's step reads the whole list after the
    // building's configuration): this device's information is asked now,
    // so that what is done with it is judged by the building's answer. A
    // building known not to answer is not asked.
    if (getStatus() == STATUS_TIMEOUT)
        return 0;
    XmlDocument answer;
    const int status = getXml(deviceInfoRequests({remote}).front(), &answer);
    const XmlNode* device = answer.hasRoot() ? answer.getRoot()->findNode(L"device") : nullptr;
    // A building that answers without the device has said what it holds
    // of it, as its whole list would.
    if (device == nullptr) {
        if (status != 200 && !settledRefusal(status))
            return status;
        CSyncLock hold(&devicesMutex);
        if (hold.lock(CSyncObject::WAIT_FOREVER))
            undescribedDevices.insert(remote);
        return 200;
    }
    prefixDeviceIds(answer.getRoot());
    CSyncLock hold(&devicesMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return 0;
    if (known())
        return 200;
    XmlNode* root = deviceInfoDoc.hasRoot() ? deviceInfoDoc.getRoot() : deviceInfoDoc.createRoot(L"devices");
    for (auto it = answer.getRoot()->childrenBegin(); it != answer.getRoot()->childrenEnd(); ++it) {
        const XmlNode* child = *it;
        if (child->getName().equals(L"device"))
            root->addChild(L"device")->copyFrom(*child);
        else if (child->getName().equals(L"image") &&
                 remoteChildWith(root, L"image", L"imageId", remoteChildText(child, L"imageId")) == nullptr)
            root->addChild(L"image")->copyFrom(*child);
    }
    return 200;
}

void XCDriverVirtualEngine::writeViewXml(XCString& out, const XCWString& id,
                                         std::map<XCWString, XCString>& images) {
    out = "";
    CSyncLock hold(&devicesMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return;
    XmlNode* root = deviceInfoDoc.getRoot();
    XmlNode* device = remoteChildWith(root, L"device", L"id", id);
    // A device asked by its mirrored name ("SiteA.Meter") is the one the
    // building names so, as every other request of a device finds it.
    for (const XCWString& head : {getId(), getName()}) {
        const XCWString prefix = remoteJoin(head, XCWString());
        if (device != nullptr || id.length() <= prefix.length() ||
            std::wcsncmp(id.data(), prefix.data(), static_cast<size_t>(prefix.length())) != 0)
            continue;
        XCWString remote;
        remote.assignTail(id, prefix.length());
        device = remoteChildWith(root, L"device", L"id", remoteJoin(getId(), remote));
        if (device == nullptr)
            device = remoteChildWith(root, L"device", L"name", remote);
    }
    if (device == nullptr)
        return;
    // The device element itself, written into the answer's "devices" as a
    // local device's is (a central server above this one takes only the
    // "device" children of that answer), and named as it is known here:
    // "<driver>.<name>", the name its variables and views carry.
    XmlDocument document;
    XmlNode* copy = document.createRoot(L"device");
    copy->copyFrom(*device);
    const XCWString remoteName = remoteChildText(copy, L"name");
    if (!remoteName.isEmpty())
        copy->setChildText(L"name", remoteJoin(getName(), remoteName));
    document.toString(out, false);
    std::vector<XCWString> imageIds;
    if (const XmlNode* image = device->findNode(L"image/imageId"))
        imageIds.push_back(image->getText());
    if (const XmlNode* views = device->findNode(L"views"))
        for (auto it = views->childrenBegin(); it != views->childrenEnd(); ++it)
            if ((*it)->getName().equals(L"view"))
                if (const XmlNode* image = (*it)->findNode(L"image/imageId"))
                    imageIds.push_back(image->getText());
    for (const XCWString& imageId : imageIds) {
        const XmlNode* image = remoteChildWith(root, L"image", L"imageId", imageId);
        if (image == nullptr || images.count(imageId) != 0)
            continue;
        XCString base64;
        wideToUtf8(base64, remoteChildText(image, L"image64"));
        images[imageId] = base64;
    }
}

int XCDriverVirtualEngine::writeImagesStatusXml(XCString& out) {
    CSyncLock hold(&statusTreeMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return 0;
    statusTreeReloadNeeded = true;
    const XmlNode* root = statusTreeDoc.getRoot();
    if (root == nullptr)
        return 0;
    // Out of reach, every remote device is marked with the driver's status:
    // the marks the remote server gave last are no longer known to hold.
    // A tree kept from before the driver's restart and not read again yet
    // has its devices marked not initialised: their state is not known
    // until then, and says no fault of its own.
    const int status = getStatus();
    const bool unreached = !isAnsweringStatus(status);
    const bool unread = !unreached && !statusTreeRead;
    int result = unreached ? 0 : 1;
    if (const XmlNode* nodes = root->findNode(L"root"))
        for (auto it = nodes->childrenBegin(); it != nodes->childrenEnd(); ++it) {
            if (!unreached && !unread && !remoteChildText(*it, L"imageId").equals(L"STATUS_OK"))
                result = 0;
            XCString text;
            if (!unreached && !unread) {
                (*it)->writeTo(text);
                out += text;
                continue;
            }
            XmlDocument copy;
            XmlNode* marked = copy.createRoot((*it)->getName().data());
            marked->copyFrom(**it);
            treesMarkImages(marked, unreached ? statusName(status) : statusName(STATUS_NOINIT));
            marked->writeTo(text);
            out += text;
        }
    return result;
}

bool XCDriverVirtualEngine::isStatusTreePending() {
    if (!automaticVars || !isRemoteAnswering())
        return false;
    CSyncLock hold(&statusTreeMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return false;
    return !statusTreeRead;
}

bool XCDriverVirtualEngine::writeDevicesXml(XCString& out, bool byDriver) {
    CSyncLock hold(&statusTreeMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return false;
    statusTreeReloadNeeded = true;
    const wchar_t* wanted = byDriver ? L"BYDRIVER" : L"BYCONNECTION";
    if (!statusTreeType.equals(wanted)) {
        statusTreeType = XCWString(wanted);
        fullStatusTreeNeeded = true;
    }
    const XmlNode* root = statusTreeDoc.getRoot();
    const XmlNode* devices = root != nullptr ? root->findNode(L"devices") : nullptr;
    if (devices == nullptr)
        return false;
    for (auto it = devices->childrenBegin(); it != devices->childrenEnd(); ++it) {
        XCString text;
        (*it)->writeTo(text);
        out += text;
    }
    return true;
}

void XCDriverVirtualEngine::writeImagesXml(XmlDocument& out) {
    CSyncLock hold(&statusTreeMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return;
    const XmlNode* root = statusTreeDoc.getRoot();
    if (root == nullptr)
        return;
    XmlNode* images = out.createRoot(L"images");
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
        if ((*it)->getName().equals(L"image"))
            images->addChild(L"image")->copyFrom(**it);
}

bool XCDriverVirtualEngine::writeRemoteDeviceXml(const XCWString& name, XmlDocument& out) {
    if (!automaticVars)
        return false;
    CSyncLock hold(&selectionTreeMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return false;
    XmlNode* tree = selectionTreeDoc.getRoot();
    XmlNode* devices = tree != nullptr ? tree->findNode(L"devices") : nullptr;
    XmlNode* device = remoteChildWith(devices, L"device", L"id", remoteJoin(getName(), name));
    if (device == nullptr)
        device = remoteChildWith(devices, L"device", L"guid", remoteJoin(getId(), name));
    if (device == nullptr)
        return false;
    XmlNode* root = out.createRoot(L"driver");
    root->setChildText(L"id", remoteChildText(device, L"guid"));
    root->setChildText(L"driver", remoteChildText(device, L"type"));
    root->setChildText(L"name", remoteChildText(device, L"id"));
    return true;
}

// ------------------------------------------------------------ reports tree

void XCDriverVirtualEngine::prefixReportLeaves(XmlNode* element) const {
    if (element == nullptr)
        return;
    const XCWString id = getId();
    const XCWString name = getName();
    std::vector<XmlNode*> queue;
    for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it)
        if ((*it)->getName().equals(L"leaf"))
            queue.push_back(*it);
    for (size_t i = 0; i < queue.size(); ++i) {
        XmlNode* leaf = queue[i];
        if (!remoteChildText(leaf, L"image/imageId").equals(L"NODE")) {
            leaf->setChildText(L"id", remoteJoin(id, remoteChildText(leaf, L"id")));
            leaf->setChildText(L"fullname", remoteJoin(name, remoteChildText(leaf, L"text/textStr")));
        }
        for (auto it = leaf->childrenBegin(); it != leaf->childrenEnd(); ++it)
            if ((*it)->getName().equals(L"leaf"))
                queue.push_back(*it);
    }
}

void XCDriverVirtualEngine::localizeReports(XmlNode* root) {
    std::vector<XCWString> looped;
    pruneLoopedReports(root, looped);
    for (const XCWString& prefix : looped)
        if (XmlNode* leaf = remoteChildWith(root, L"leaf", L"id", prefix))
            root->removeChild(leaf);
    prefixReportLeaves(root);
}

bool XCDriverVirtualEngine::refreshReportsTree() {
    if (!automaticVars || !reportsReloadNeeded)
        return true;
    XmlDocument answer;
    if (getXml(XCString("/services/reports/information.xml"), &answer) != 200 || !answer.hasRoot())
        return false;
    XmlNode* root = answer.getRoot();
    localizeReports(root);
    bool changed = false;
    {
        CSyncLock hold(&reportsMutex);
        if (!hold.lock(CSyncObject::WAIT_FOREVER))
            return false;
        if (!reportsTreeDoc.hasRoot())
            reportsTreeDoc.createRoot(L"tree");
        if (reportsTreeDoc.getRoot()->differs(*root)) {
            reportsTreeDoc.getRoot()->copyFrom(*root);
            changed = true;
        }
        reportsReloadNeeded = false;
    }
    if (changed)
        treesRenewStamp(kTreesReportsStamp);
    return true;
}

void XCDriverVirtualEngine::writeTreeXml(XmlDocument& document) {
    CSyncLock hold(&reportsMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return;
    if (!reportsTreeDoc.hasRoot())
        return;
    document.createRoot(L"tree")->copyFrom(*reportsTreeDoc.getRoot());
}
