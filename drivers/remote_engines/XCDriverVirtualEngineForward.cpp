// The documents a remote engine driver forwards to its remote server for a
// local client: the view, variable selection, state and set-up of a remote
// device, the layout of a remote report, and the firmware image; and the
// driver operations that answer with what it keeps of the remote server
// (description, groups, ownership of qualified names). Answers are
// rewritten so that every device and variable they name is the local
// mirror ("<driver name>.<remote name>").
//
// Only devices of the mirror are forwarded, and every id and parameter
// goes percent-encoded in UTF-8, so a local client can neither add
// parameters nor name another remote device under the driver's identity.

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "drivers/remote_engines/RemoteEngineXml.h"
#include "drivers/remote_engines/XCDriverVirtualEngine.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/SmallDocuments.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableRemote.h"

namespace {

// The part after the first "."; false when the id holds none.
bool forwardRemoteName(const XCWString& id, XCWString& remote) {
    const int32_t dot = id.find(L".");
    if (dot < 0)
        return false;
    remote.assignTail(id, dot + 1);
    return true;
}

void forwardAppendInt(XCString& path, const char* name, int value) {
    path += name;
    path += XCString(std::to_string(value).c_str());
}

// "&name=value", both percent-encoded.
void forwardAppendParam(XCString& path, const XCWString& name, const XCWString& value) {
    path += "&";
    XCDriverVirtualEngine::appendEncoded(path, name);
    path += "=";
    XCDriverVirtualEngine::appendEncoded(path, value);
}

void forwardPrefixText(XmlNode* node, const XCWString& prefix) {
    node->setText(remoteJoin(prefix, node->getText()));
}

void forwardPrefixId(XmlNode* node, const XCWString& prefix) {
    node->setChildText(L"id", remoteJoin(prefix, remoteChildText(node, L"id")));
}

// Breadth-first walk from the root: rewrite says whether the children of
// an element are visited further.
void forwardWalk(XmlNode* root, const std::function<bool(XmlNode*)>& rewrite) {
    if (root == nullptr)
        return;
    std::vector<XmlNode*> queue{root};
    for (size_t i = 0; i < queue.size(); ++i) {
        if (!rewrite(queue[i]))
            continue;
        for (auto it = queue[i]->childrenBegin(); it != queue[i]->childrenEnd(); ++it)
            queue.push_back(*it);
    }
}

// The device-state rewriting, also used for set-up pages: the root's
// "device" text and every "variable" id.
void forwardRewriteState(XmlNode* root, const XCWString& prefix) {
    if (root == nullptr)
        return;
    if (XmlNode* device = root->findNode(L"device"))
        forwardPrefixText(device, prefix);
    forwardWalk(root, [&](XmlNode* node) {
        if (node != root && node->getName().equals(L"variable")) {
            forwardPrefixId(node, prefix);
            return false;
        }
        return true;
    });
}

// A device the remote server reads correctly (status 1) whose records are
// still being copied here: its state says so with the status of a running
// download (129), as a device that downloads its files says it. Any other
// status of the remote server stays as it is.
void forwardMarkDownloading(XmlNode* root, const XCWString& statusId) {
    forwardWalk(root, [&](XmlNode* node) {
        if (node == root || !node->getName().equals(L"variable"))
            return true;
        XCWString id;
        node->getChildText(id, L"id", L"");
        if (!(id == statusId))
            return false;
        XmlNode* value = node->findNode(L"text/textValue/value");
        double number = 0;
        if (value != nullptr && remoteNumber(value->getText(), number) &&
            std::fabs(number - XCDriver::STATUS_OK) < 0.5)
            value->setText(XCWString(std::to_wstring(XCDriver::STATUS_DOWNLOAD_FILE).c_str()));
        return false;
    });
}

struct ForwardTypeBit {
    int bit;
    const char* parameter;
};

const ForwardTypeBit kForwardTypeBits[] = {
    {2, "&type=EVENT"},  {3, "&type=FORCED"}, {4, "&type=SCADA"},  {5, "&type=REPORT"},  {6, "&type=GSTD"},
    {7, "&type=GARM"},   {8, "&type=GFO"},    {15, "&type=GXFO"},  {16, "&type=GXFO3"},  {9, "&type=GHEVQ"},
    {10, "&type=GDEVQ"}, {11, "&type=GVEVQ"}, {0, "&type=MAXMIN"}, {12, "&type=TEVE"},   {13, "&type=TMOV"},
    {14, "&type=TCLW"},  {32, "&type=TLOG"},  {24, "&type=TCPLC"}, {18, "&type=TMEKES"}, {19, "&type=WATT"},
    {20, "&type=CLW"}};

} // namespace

bool XCDriverVirtualEngine::buildingDevicesUnread() {
    if (!automaticVars || configurationGiven.load())
        return false;
    CSyncLock lock(&driverMutex);
    return lockOrReport(lock, L"variable") && remoteVariables.empty();
}

bool XCDriverVirtualEngine::isForwardableDevice(const XCWString& remoteName) {
    if (remoteName.isEmpty())
        return false;
    {
        // A device one of whose variables is mirrored ("<device>.<variable>"
        // among the remote names): a variable's own name is no device.
        XCWString prefix = remoteName;
        prefix += L".";
        CSyncLock lock(&driverMutex);
        if (lockOrReport(lock, L"variable")) {
            const auto it = remoteVariables.lower_bound(prefix);
            if (it != remoteVariables.end() &&
                std::wcsncmp(it->first.data(), prefix.data(), static_cast<size_t>(prefix.length())) == 0)
                return true;
        }
    }
    // A device of the mirrored selection tree (the last download of the
    // remote server's configuration), by name or by id.
    XmlDocument device;
    return writeRemoteDeviceXml(remoteName, device);
}

void XCDriverVirtualEngine::appendSelectionTypes(XCString& path, uint64_t mask,
                                                 const SelectionCategoryMasks& categories) {
    if (mask == categories.graph && mask != 0) {
        path += "&type=GRAPH";
    } else if (mask == categories.table && mask != 0) {
        path += "&type=TABLE";
    } else if (mask == categories.logger && mask != 0) {
        path += "&type=LOGGER";
    } else {
        for (const ForwardTypeBit& entry : kForwardTypeBits)
            if ((mask & (uint64_t(1) << entry.bit)) != 0)
                path += entry.parameter;
    }
}

bool XCDriverVirtualEngine::forwardVarsViewer(XmlDocument* answer, const XCWString& type, int cxDpi,
                                              int cyDpi, int fontHeight, const XCWString& deviceId,
                                              const XmlDocument* parameters, bool* awaited) {
    if (awaited != nullptr)
        *awaited = false;
    XCWString remote;
    if (answer == nullptr || !forwardRemoteName(deviceId, remote))
        return false;
    if (!isForwardableDevice(remote)) {
        // Before the building has given its configuration (a first start
        // while it does not answer) any of its devices may be this one:
        // its view comes once the building answers, and says then whether
        // there is one.
        if (awaited != nullptr)
            *awaited = buildingDevicesUnread();
        return false;
    }
    XCString path("/services/devices/varsViewer.xml?id=");
    appendEncoded(path, remote);
    path += "&type=";
    appendEncoded(path, type);
    // The same view of the same device drawn for any metrics and display
    // parameters: what the card gives where it holds no answer to these.
    XCString anyMetrics = path;
    anyMetrics += "&cxDpi=";
    forwardAppendInt(path, "&cxDpi=", cxDpi);
    forwardAppendInt(path, "&cyDpi=", cyDpi);
    forwardAppendInt(path, "&fontHeight=", fontHeight);
    if (parameters != nullptr && parameters->getRoot() != nullptr) {
        const XmlNode* root = parameters->getRoot();
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
            if ((*it)->getName().equals(L"param"))
                forwardAppendParam(path, remoteChildText(*it, L"name"), remoteChildText(*it, L"value"));
    }
    // Out of reach, the remote server is not asked: the view it gave last
    // is drawn, with the driver's status and no values. A building that
    // refuses the central or fails is no answer either: only its own word
    // that the device has no such view (400, 404) says there is none.
    const int status = isRemoteAnswering() ? getXml(path, answer) : 0;
    if (status == 200) {
        keepView(path, *answer);
    } else if (status == 400 || status == 404) {
        return false;
    } else if (!keptView(path, *answer) && !keptViewLike(anyMetrics, *answer)) {
        // Known to the card but never drawn by the building: the view comes
        // once the building answers.
        if (awaited != nullptr)
            *awaited = true;
        return false;
    }
    const XCWString prefix = getName();
    forwardWalk(answer->getRoot(), [&](XmlNode* node) {
        const XCWString& name = node->getName();
        if (name.equals(L"variable") || name.equals(L"setupDialog")) {
            forwardPrefixId(node, prefix);
            return false;
        }
        if (name.equals(L"device") || name.equals(L"displayName") || name.equals(L"sensorName")) {
            forwardPrefixText(node, prefix);
            return false;
        }
        if (name.equals(L"graph")) {
            if (XmlNode* axis = node->findNode(L"zone/axis"))
                for (auto it = axis->childrenBegin(); it != axis->childrenEnd(); ++it)
                    if ((*it)->getName().equals(L"subset"))
                        forwardPrefixId(*it, prefix);
            return false;
        }
        if (name.equals(L"fasorGraph")) {
            for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it) {
                if (!(*it)->getName().equals(L"fasor"))
                    continue;
                if (XmlNode* module = (*it)->findNode(L"module"))
                    forwardPrefixText(module, prefix);
                if (XmlNode* degrees = (*it)->findNode(L"degrees"))
                    forwardPrefixText(degrees, prefix);
            }
            return false;
        }
        return true;
    });
    return true;
}

void XCDriverVirtualEngine::keepView(const XCString& path, const XmlDocument& view) {
    XCString text;
    view.toString(text, false);
    std::lock_guard<std::mutex> hold(keptViewsMutex);
    auto found = keptViews.find(std::string(path.data()));
    if (found == keptViews.end() && keptViews.size() >= kKeptViews)
        keptViews.erase(keptViews.begin());
    keptViews[std::string(path.data())] = std::string(text.data() != nullptr ? text.data() : "");
}

void XCDriverVirtualEngine::keepViewsInAux() {
    XmlDocument scratch;
    XmlNode* views = scratch.createRoot(L"views");
    {
        std::lock_guard<std::mutex> hold(keptViewsMutex);
        if (keptViews.empty())
            return;
        for (const auto& kept : keptViews) {
            XmlNode* view = views->addChild(L"view");
            view->setChildTextUtf8(L"path", XCString(kept.first.c_str()));
            view->setChildTextUtf8(L"document", XCString(kept.second.c_str()));
        }
    }
    keepTreeInAux(L"views", *views);
}

void XCDriverVirtualEngine::restoreKeptViews(const XmlNode& root) {
    const XmlNode* views = root.findNode(L"views");
    if (views == nullptr)
        return;
    std::lock_guard<std::mutex> hold(keptViewsMutex);
    for (auto it = views->childrenBegin(); it != views->childrenEnd() && keptViews.size() < kKeptViews;
         ++it) {
        if (!(*it)->getName().equals(L"view"))
            continue;
        XCString path, document;
        (*it)->getChildTextUtf8(path, L"path", "");
        (*it)->getChildTextUtf8(document, L"document", "");
        if (path.isEmpty() || document.isEmpty())
            continue;
        keptViews.emplace(std::string(path.data()), std::string(document.data()));
    }
}

bool XCDriverVirtualEngine::keptView(const XCString& path, XmlDocument& view) {
    std::string text;
    {
        std::lock_guard<std::mutex> hold(keptViewsMutex);
        const auto found = keptViews.find(std::string(path.data()));
        if (found == keptViews.end())
            return false;
        text = found->second;
    }
    return view.parse(text.c_str()) && view.getRoot() != nullptr;
}

bool XCDriverVirtualEngine::keptViewLike(const XCString& prefix, XmlDocument& view) {
    std::string text;
    {
        const std::string head(prefix.data());
        std::lock_guard<std::mutex> hold(keptViewsMutex);
        const auto found = keptViews.lower_bound(head);
        if (found == keptViews.end() || found->first.compare(0, head.size(), head) != 0)
            return false;
        text = found->second;
    }
    return view.parse(text.c_str()) && view.getRoot() != nullptr;
}

bool XCDriverVirtualEngine::forwardVarsSelection(const XCWString& remoteName, XmlDocument* answer,
                                                 uint64_t mask, const SelectionCategoryMasks& categories) {
    if (!automaticVars || answer == nullptr || !isForwardableDevice(remoteName))
        return false;
    XCString path("/services/devices/varsSelection.xml?id=");
    appendEncoded(path, remoteName);
    path += "&cxDpi=76&cyDpi=76&fontHeight=10";
    appendSelectionTypes(path, mask, categories);
    // Out of reach (or silent on this request), the remote server's last
    // answer of the same selection is given, marked with the status that
    // says the building is out of reach: its device's variables are what
    // they were when it last answered.
    const int status = isRemoteAnswering() ? getXml(path, answer) : 0;
    if (status == 200) {
        keepView(path, *answer);
    } else if (status == 400 || status == 404 || !keptView(path, *answer)) {
        return false;
    } else if (XmlNode* root = answer->getRoot()) {
        // The building's status; a refusal of this request is the
        // building refusing, before its status says so.
        const int own = getStatus();
        const int refused = status == 401 || status == 403 ? STATUS_REFUSED : STATUS_TIMEOUT;
        root->setChildText(L"buildingStatus",
                           XCWString(std::to_wstring(isAnsweringStatus(own) ? refused : own).c_str()));
    }
    const XCWString prefix = getName();
    forwardWalk(answer->getRoot(), [&](XmlNode* node) {
        if (node->getName().equals(L"multiCheck")) {
            for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
                if ((*it)->getName().equals(L"check"))
                    forwardPrefixText(*it, prefix);
            return false;
        }
        if (node->getName().equals(L"check")) {
            forwardPrefixId(node, prefix);
            return false;
        }
        for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
            if (!(*it)->hasChildren() && (*it)->getName().equals(L"device"))
                forwardPrefixText(*it, prefix);
        return true;
    });
    return true;
}

int XCDriverVirtualEngine::writeDeviceStateXmlFor(XmlDocument& answer, bool all, const XCWString& deviceId) {
    XCWString remote;
    if (!forwardRemoteName(deviceId, remote))
        return XCDriverDeviceBaseHttp::writeDeviceStateXmlFor(answer, all, deviceId);
    if (!isForwardableDevice(remote))
        return 0;
    // Out of reach, the remote server is not asked: the answer would come
    // after the full wait, and say nothing more than the driver's status.
    if (!isRemoteAnswering())
        return writeUnreachedDeviceState(answer, remote) ? 2 : 0;
    XCString path("/services/devices/deviceState.xml?id=");
    appendEncoded(path, remote);
    if (all)
        path += "&type=ALL";
    const int status = getXml(path, &answer);
    if (status == 200) {
        XCWString device;
        if (answer.getRoot() != nullptr)
            answer.getRoot()->getChildText(device, L"device", L"");
        forwardRewriteState(answer.getRoot(), getName());
        if (!device.isEmpty() && isHistoryBehind(device))
            forwardMarkDownloading(answer.getRoot(),
                                   remoteJoin(remoteJoin(getName(), device), XCWString(L"STATUS")));
        markHistoryIncomplete(answer.getRoot(), device);
        return 2;
    }
    answer.clear();
    // Without an answer the device is out of reach, not unknown: its state
    // is the driver's status and its mirrored variables, no values while
    // nothing measures them, as a device on a line; so is it while the
    // remote server holds requests off for now (503: starting, reloading
    // its configuration). A refusal
    // of this server's login (401; a 403 refuses this device alone) is the
    // building's state from this answer on: the device is answered refused,
    // as it is once the status request tells it. Any other failure of the
    // remote server stays a failed request.
    if (status == 401)
        takeRefusal(status);
    else if (status != 0 && status != 503)
        return 0;
    return writeUnreachedDeviceState(answer, remote) ? 2 : 0;
}

namespace {

// The driver's status under the device's name, and the mirrored variables
// of the device but the device's own status.
class ForwardUnreachedFilter : public XCDriver::StateVariableFilter {
public:
    explicit ForwardUnreachedFilter(const XCWString& device) : device(device) {
        status = device;
        status += L".STATUS";
    }
    bool include(const XCVSVariable& variable, XCWString& name) const override {
        if (const auto* remote = dynamic_cast<const XCVSVariableRemote*>(&variable))
            return remote->getDevice() == device && !(variable.getName() == status);
        if (variable.getCode() != kCodeStatus)
            return false;
        name = status;
        return true;
    }

private:
    XCWString device;
    XCWString status;
};

} // namespace

bool XCDriverVirtualEngine::writeUnreachedDeviceState(XmlDocument& answer, const XCWString& remote) {
    // The mirrored device's name: the one of the selection tree (local,
    // "<driver>.<name>"), or the remote name itself.
    XCWString device = remote;
    XmlDocument described;
    if (writeRemoteDeviceXml(remote, described) && described.getRoot() != nullptr) {
        XCWString local;
        described.getRoot()->getChildText(local, L"name", L"");
        XCWString prefix = getName();
        prefix += L".";
        if (local.length() > prefix.length() &&
            std::wcsncmp(local.data(), prefix.data(), static_cast<size_t>(prefix.length())) == 0)
            device.assignTail(local, prefix.length());
    }
    answer.clear();
    XmlNode* root = answer.createRoot(L"deviceState");
    if (root == nullptr)
        return false;
    root->setChildText(L"device", remoteJoin(getName(), device));
    const ForwardUnreachedFilter filter(device);
    if (!appendVariableStates(root, getName(), &filter))
        return false;
    markHistoryIncomplete(root, device);
    return true;
}

void XCDriverVirtualEngine::markHistoryIncomplete(XmlNode* root, const XCWString& device) {
    // The copy of the device's records is not complete: said apart from its
    // status (129 only while a download runs), so that a client tells the
    // copy through a failure or a hang of the remote server too.
    if (root != nullptr && !device.isEmpty() && isHistoryIncomplete(device))
        root->setChildText(L"historyCopy", XCWString(L"T"));
}

bool XCDriverVirtualEngine::forwardReadSetup(XCString& answer, const std::vector<XCWString>& parameters,
                                             int cxDpi, int cyDpi, int fontHeight,
                                             const XCWString& deviceId) {
    XCWString remote;
    if (!forwardRemoteName(deviceId, remote) || !isForwardableDevice(remote))
        return false;
    XCString path("/services/devices/readSetup.xml?id=");
    appendEncoded(path, remote);
    forwardAppendInt(path, "&cxDpi=", cxDpi);
    forwardAppendInt(path, "&cyDpi=", cyDpi);
    forwardAppendInt(path, "&fontHeight=", fontHeight);
    for (const XCWString& parameter : parameters) {
        // "name=value": each side encoded, so a value cannot add a parameter.
        const int32_t equal = parameter.find(L"=");
        XCWString name = parameter, value;
        if (equal >= 0) {
            name.assignLeft(parameter, equal);
            value.assignTail(parameter, equal + 1);
        }
        forwardAppendParam(path, name, value);
    }
    XmlDocument document;
    if (getXml(path, &document) != 200)
        return false;
    forwardRewriteState(document.getRoot(), getName());
    answer = "";
    document.toString(answer, false);
    return true;
}

// ------------------------------------------------------------ report layout

int XCDriverVirtualEngine::writeReportLayout(const XCWString& reportId, const XCWString& page,
                                             const XCWString& groupBy, const XCWString& info,
                                             const XCWString& begin, const XCWString& end,
                                             const XmlNode* virtualDevices, const XmlNode* goBackVariables,
                                             const XCHttpRequestHeader& head, XCHttpResponse& response) {
    XCString path("/services/reports/reportLayout.xml?id=");
    appendEncoded(path, reportId);
    const std::pair<const char*, const XCWString*> optional[] = {
        {"&page=", &page}, {"&info=", &info}, {"&groupBy=", &groupBy}, {"&begin=", &begin}, {"&end=", &end}};
    for (const auto& entry : optional) {
        if (entry.second->isEmpty())
            continue;
        path += entry.first;
        appendEncoded(path, *entry.second);
    }
    for (const auto& list : {std::make_pair(virtualDevices, L"virtualDevice"),
                             std::make_pair(goBackVariables, L"goBackVariable")}) {
        if (list.first == nullptr)
            continue;
        for (auto it = list.first->childrenBegin(); it != list.first->childrenEnd(); ++it)
            if ((*it)->getName().equals(list.second))
                forwardAppendParam(path, remoteChildText(*it, L"id"), remoteChildText(*it, L"name"));
    }
    XmlDocument document;
    const int status = getXml(path, &document);
    if (status == 200 && document.getRoot() != nullptr) {
        document.getRoot()->setChildText(L"fromEngineId", getId());
        response.writeHeader(
            200, XCHttpResponse::FlagNoCache |
                     (head.acceptsDeflate() ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked));
        response.writeXmlDocument(&document, false);
        return response.finish();
    }
    // A building that does not answer, or refuses this server's login, is
    // said so: the page names the cause, not a report that is not there.
    if (status == 0 && isRemoteServerSilent()) {
        response.writeErrorAnswer(503,
                                  XCString("The building server did not answer: its report was not read"));
        response.finish();
        return 0;
    }
    if (status == 401 || status == 403) {
        char text[80];
        std::snprintf(text, sizeof text, "The building server refused the report (%d)", status);
        response.writeErrorAnswer(403, XCString(text));
        response.finish();
        return 0;
    }
    response.writeHeader(404, 0);
    response.finish();
    return 0;
}

// ----------------------------------------------------------------- firmware

bool XCDriverVirtualEngine::fetchRemoteVersion(const XCString& deviceUser, const XCString& devicePassword) {
    XCString text;
    if (!httpGetOnes(address, port, XCString("/device-id"), deviceUser, devicePassword, text))
        return false;
    XmlDocument identity;
    if (!parseExportHeader(identity, text) || identity.getRoot() == nullptr)
        return false;
    XCWString version;
    identity.getRoot()->getChildText(version, L"version", L"");
    if (version.isEmpty())
        return false;
    setRemoteVersion(version);
    return true;
}

bool XCDriverVirtualEngine::upgradeFirmware(const uint8_t* bytes, int count, const wchar_t* version) {
    (void)version;
    if (bytes == nullptr || count <= 0)
        return false;
    if (!httpPost(address, port, XCString("/services/system/firmware.upgrade"), user, password,
                  reinterpret_cast<const char*>(bytes), count))
        return false;
    // The version is the one the remote server reports, not the one asked
    // for: an image it did not take leaves its version as it was.
    return fetchRemoteVersion(user, password);
}

// ------------------------------------------------------ descriptions, groups

void XCDriverVirtualEngine::appendEmbeddedVersion(XCString& out) const {
    XCString utf8, escaped;
    wideToUtf8(utf8, getRemoteVersion());
    escapeXmlUtf8(escaped, utf8);
    out.appendChars("<embeddedInfo><version>");
    out.appendChars(escaped.data() != nullptr ? escaped.data() : "");
    out.appendChars("</version></embeddedInfo>");
}

void XCDriverVirtualEngine::writeDescriptionXml(XCString& out) {
    XCDriverDeviceBaseHttp::writeDescriptionXml(out);
    appendEmbeddedVersion(out);
}

int XCDriverVirtualEngine::writeGroupsXml(XmlNode* node) {
    return appendDevicesGroup(node, true);
}

int XCDriverVirtualEngine::appendDevicesGroup(XmlNode* node, bool full) {
    if (node == nullptr)
        return 0;
    CSyncLock hold(&devicesMutex);
    if (!hold.lock(CSyncObject::WAIT_FOREVER))
        return 0;
    XmlNode* group = node->addChild(L"group");
    group->setChildText(L"name", getName());
    if (full)
        group->setChildText(L"id", getId());
    if (const XmlNode* root = devicesDoc.getRoot()) {
        if (full)
            group->setChildText(L"separator", L"T");
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
            group->addChild((*it)->getName().data())->copyFrom(**it);
    }
    return 1;
}

bool XCDriverVirtualEngine::isOwnerOfQualifiedName(const XCWString& qualifiedName,
                                                   const XCWString* driverKey) {
    const XCWString name = getName();
    XCWString owner = name;
    if (driverKey != nullptr && !(*driverKey == getId()) && !(*driverKey == name)) {
        CSyncLock hold(&devicesMutex);
        if (hold.lock(CSyncObject::WAIT_FOREVER)) {
            const XCWString remoteName = remoteChildText(
                remoteChildWith(deviceInfoDoc.getRoot(), L"device", L"id", *driverKey), L"name");
            owner = remoteName.isEmpty() ? *driverKey : remoteJoin(name, remoteName);
        }
    }
    const int32_t last = qualifiedName.reverseFind(L'.');
    if (last < 0)
        return false;
    XCWString head;
    head.assignLeft(qualifiedName, last);
    if (!automaticVars) {
        // A manual remote variable is named "<remote device>.<code>" without
        // the driver's name: it is the driver's own.
        const XCWString prefix = remoteJoin(name, XCWString());
        const std::wstring whole(qualifiedName.data() != nullptr ? qualifiedName.data() : L"");
        const std::wstring cut(prefix.data());
        std::wstring rest;
        for (size_t at = 0; at < whole.size();) {
            if (whole.compare(at, cut.size(), cut) == 0) {
                at += cut.size();
            } else {
                rest += whole[at];
                ++at;
            }
        }
        const XCWString local(rest.c_str());
        VariableHandle handle;
        if (getVariableHandle(local.data(), handle)) {
            XCVSVariable* variable = findVariableByHandle(handle);
            if (variable != nullptr && variable->getKind() == 3)
                head = name;
            releaseVariableHandle(handle);
        }
    }
    return head == owner;
}

bool XCDriverVirtualEngine::getXmlWhenOnline(const XCString& path, XmlDocument* answer) {
    const int status = getStatus();
    if (status == STATUS_TIMEOUT || status == STATUS_NOINIT)
        return false;
    return getXml(path, answer) == 200;
}
