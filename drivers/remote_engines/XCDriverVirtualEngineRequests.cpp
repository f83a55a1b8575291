// The editor's questions about the remote server of a remote engine driver
// it configures, asked through the command service before anything is
// saved: the connection, the remote devices, variables, reports and event
// groups. Each asks the remote server with the credentials of the request
// ("deviceParams/user" and "password"), never with the driver's own, and
// answers by replacing the request document. The driver's cached documents
// are not touched.

#include <functional>
#include <vector>

#include "drivers/framework/DriverApplicationHooks.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "drivers/remote_engines/RemoteEngineXml.h"
#include "drivers/remote_engines/XCDriverVirtualEngine.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlNode.h"

namespace {

XCString requestUtf8(const XmlNode* root, const wchar_t* path) {
    XCString out;
    wideToUtf8(out, remoteChildText(root, path));
    return out;
}

bool requestIsTrue(const XmlNode* root, const wchar_t* path) {
    return remoteChildText(root, path).equals(L"T");
}

// Removes the devices of the remote tree ("root") that the device list no
// longer holds; a group that a removal leaves with nothing but its name
// goes too. True when something was removed below the node.
bool requestPruneTree(XmlNode* node, XmlNode* devices) {
    bool removedHere = false;
    const XmlNode::ChildList children = node->copyChildList();
    for (XmlNode* child : children) {
        const bool group = child->getName().equals(L"group");
        if (!group && !child->getName().equals(L"device"))
            continue;
        if (!group && remoteChildWith(devices, L"device", L"id", remoteChildText(child, L"id")) == nullptr) {
            node->removeChild(child);
            removedHere = true;
            continue;
        }
        if (requestPruneTree(child, devices) && child->childCount() == 1 &&
            (*child->childrenBegin())->getName().equals(L"name")) {
            node->removeChild(child);
            removedHere = true;
        }
    }
    return removedHere;
}

} // namespace

int XCDriverVirtualEngine::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                         XmlDocument* document) {
    (void)line, (void)progress;
    switch (type) {
    case RequestDevicesConfig:
        return readDevicesConfigRequest(document);
    case RequestVariablesScreen:
        return readVariablesScreenRequest(document);
    case RequestVariablesInfo:
        return readVariablesInfoRequest(document);
    case RequestCheckConnection:
        return checkConnectionRequest(document);
    case RequestDevicesSelection:
        return devicesSelectionRequest(document);
    case RequestResourcesSelection:
        return resourcesSelectionRequest(document);
    case RequestEventGroupsSelection:
        return eventGroupsSelectionRequest(document);
    default:
        return REQUEST_UNSUPPORTED;
    }
}

int XCDriverVirtualEngine::requestGet(const XmlDocument* document, const XCString& path,
                                      XmlDocument& answer) {
    const XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    XCString body;
    const int status = httpGet(address, port, path, requestUtf8(root, L"deviceParams/user"),
                               requestUtf8(root, L"deviceParams/password"), body);
    if (status != 200 || body.isEmpty() || !answer.parse(body.data()) || !answer.hasRoot())
        return 0;
    return 200;
}

int XCDriverVirtualEngine::checkConnectionRequest(XmlDocument* document) {
    const XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    const XCString requestUser = requestUtf8(root, L"deviceParams/user");
    const XCString requestPassword = requestUtf8(root, L"deviceParams/password");
    // The answer is the bare confirmation, never the request with its
    // credentials.
    if (document != nullptr)
        document->clear();
    return queryDeviceId(requestUser, requestPassword);
}

int XCDriverVirtualEngine::readVariablesInfoRequest(XmlDocument* document) {
    if (document == nullptr || !document->hasRoot())
        return REQUEST_NO_ANSWER;
    XCString path("/services/user/varInfo.xml");
    bool any = false;
    const XmlNode* root = document->getRoot();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        const wchar_t* name = (*it)->getName().equals(L"variable") ? L"var"
                              : (*it)->getName().equals(L"device") ? L"id"
                                                                   : nullptr;
        if (name == nullptr)
            continue;
        path += any ? "&" : "?";
        appendEncoded(path, XCWString(name));
        path += "=";
        appendEncoded(path, (*it)->getText());
        any = true;
    }
    if (!any)
        return REQUEST_NO_ANSWER;
    path += "&mode=raw";
    XmlDocument answer;
    if (requestGet(document, path, answer) != 200)
        return REQUEST_NO_ANSWER;
    document->createRoot(L"answer")->copyFrom(*answer.getRoot());
    return REQUEST_DONE;
}

int XCDriverVirtualEngine::readVariablesScreenRequest(XmlDocument* document) {
    if (document == nullptr || !document->hasRoot())
        return REQUEST_NO_ANSWER;
    const XmlNode* root = document->getRoot();
    const XCWString device = remoteChildText(root, L"deviceParams/deviceName");
    if (device.isEmpty())
        return REQUEST_NO_ANSWER;
    XCString path("/services/devices/varsSelection.xml?id=");
    appendEncoded(path, device);
    path += "&cxDpi=96&cyDpi=96&fontHeight=12";
    const struct {
        const wchar_t* flag;
        const char* parameter;
    } kinds[] = {{L"deviceParams/forced", "&type=FORCED"},
                 {L"deviceParams/event", "&type=EVENT"},
                 {L"deviceParams/scada", "&type=SCADA"},
                 {L"deviceParams/report", "&type=REPORT"},
                 {L"deviceParams/gstd", "&type=GSTD"}};
    for (const auto& kind : kinds)
        if (requestIsTrue(root, kind.flag))
            path += kind.parameter;
    XmlDocument answer;
    const int status = requestGet(document, path, answer);
    document->clear();
    if (status != 200)
        return REQUEST_NO_ANSWER;
    document->createRoot(L"answer")->copyFrom(*answer.getRoot());
    return REQUEST_DONE;
}

int XCDriverVirtualEngine::readRemoteDeviceList(XmlDocument* document, const XCString& path) {
    // Read as the mirror reads it: within the bound, no further than its
    // first device past it.
    const XmlNode* asked = document != nullptr ? document->getRoot() : nullptr;
    const XCString login = requestUtf8(asked, L"deviceParams/user");
    const XCString secret = requestUtf8(asked, L"deviceParams/password");
    XmlDocument answer;
    size_t listed = 0;
    bool cut = false;
    if (readSelectionList(path, answer, listed, cut, &login, &secret) != 200)
        return REQUEST_NO_ANSWER;
    document->createRoot(L"answer")->copyFrom(*answer.getRoot());
    XmlNode* root = document->getRoot();
    XmlNode* devices = root->findNode(L"devices");
    if (devices == nullptr)
        return REQUEST_NO_ANSWER;
    std::vector<XCWString> looped;
    pruneLoopedDevices(devices, looped);
    for (const XCWString& guid : looped)
        while (XmlNode* device = remoteChildWith(devices, L"device", L"guid", guid))
            devices->removeChild(device);
    if (XmlNode* tree = root->findNode(L"root"))
        requestPruneTree(tree, devices);
    return REQUEST_DONE;
}

int XCDriverVirtualEngine::readDevicesConfigRequest(XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    XCString path("/services/devices/devicesSelectionInfo.xml?type=EVENT&type=SCADA&type=REPORT&type=FORCED"
                  "&type=GSTD&type=WATT&type=CLW");
    appendDeviceTypeFilter(path, false);
    path += "&extraInfo=T";
    return readRemoteDeviceList(document, path);
}

int XCDriverVirtualEngine::remoteVersionCheck(XmlDocument* document, const wchar_t* statusValue,
                                              const wchar_t* editorVersion, const wchar_t* shortRoot,
                                              const wchar_t* shortChild, XCWString& remoteStamp) {
    if (document == nullptr || !document->hasRoot() ||
        !requestIsTrue(document->getRoot(), L"deviceParams/automaticVars"))
        return REQUEST_NO_ANSWER;
    XmlDocument status;
    if (requestGet(document, XCString("/services/system/status.xml"), status) != 200)
        return REQUEST_NO_ANSWER;
    remoteStamp = remoteChildText(status.getRoot(), statusValue);
    if (!(remoteStamp == remoteChildText(document->getRoot(), editorVersion)))
        return 2;
    // The editor holds the current version: the answer tells it again.
    document->createRoot(shortRoot)->setChildText(shortChild, remoteStamp);
    return 1;
}

int XCDriverVirtualEngine::devicesSelectionRequest(XmlDocument* document) {
    XCWString stamp;
    const int check = remoteVersionCheck(document, L"deviceId", L"deviceParams/treeId",
                                         L"devicesSelectionInfo", L"treeId", stamp);
    if (check != 2)
        return check == 1 ? REQUEST_DONE : check;
    XCString path("/services/devices/devicesSelectionInfo.xml");
    appendDeviceTypeFilter(path, true);
    const int result = readRemoteDeviceList(document, path);
    if (result != REQUEST_DONE)
        return result;
    document->getRoot()->setChildText(L"treeId", stamp);
    return REQUEST_DONE;
}

int XCDriverVirtualEngine::resourcesSelectionRequest(XmlDocument* document) {
    XCWString stamp;
    const int check =
        remoteVersionCheck(document, L"reportId", L"deviceParams/treeId", L"tree", L"treeId", stamp);
    if (check != 2)
        return check == 1 ? REQUEST_DONE : check;
    XmlDocument answer;
    if (requestGet(document, XCString("/services/reports/information.xml"), answer) != 200)
        return REQUEST_NO_ANSWER;
    XmlNode* reports = answer.getRoot();
    localizeReports(reports);

    XmlNode* root = document->createRoot(L"tree");
    root->setChildText(L"treeId", stamp);
    XCWString imageId(L"NODE_");
    imageId += XCWString(getType());
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    const wchar_t* icon = table != nullptr ? table->getDriverImageBySize(XCWString(getType()), 0) : nullptr;
    const DriverApplicationHooks* hooks = driverApplicationHooks();
    XCString base64;
    if (hooks == nullptr ||
        !hooks->loadImageAsBase64(base64, XCWString(icon != nullptr ? icon : L"SYSTEM-null_16.png")))
        return REQUEST_DONE;
    XmlNode* image = root->addChild(L"image");
    image->setChildText(L"imageId", imageId);
    image->setChildTextUtf8(L"image64", base64);
    XmlNode* leaf = root->addChild(L"leaf");
    leaf->setChildText(L"id", getId());
    leaf->addChild(L"image")->setChildText(L"imageId", imageId);
    leaf->addChild(L"text")->setChildText(L"textStr", getName());
    leaf->setChildText(L"isVisible", L"T");
    leaf->setChildText(L"canBeSelected", L"T");
    leaf->setChildText(L"isEnabled", L"T");
    for (auto it = reports->childrenBegin(); it != reports->childrenEnd(); ++it) {
        const XmlNode* child = *it;
        if (child->getName().equals(L"leaf"))
            leaf->addChild(L"leaf")->copyFrom(*child);
        else if (child->getName().equals(L"image") &&
                 remoteChildWith(root, L"image", L"imageId", remoteChildText(child, L"imageId")) == nullptr)
            root->addChild(L"image")->copyFrom(*child);
    }
    return REQUEST_DONE;
}

int XCDriverVirtualEngine::eventGroupsSelectionRequest(XmlDocument* document) {
    XCWString stamp;
    const int check =
        remoteVersionCheck(document, L"eventId", L"deviceParams/eventId", L"systemEvents", L"id", stamp);
    if (check != 2)
        return check == 1 ? REQUEST_DONE : check;
    XmlDocument answer;
    if (requestGet(document, XCString("/services/user/eventsInfo.xml?info=GROUPS"), answer) != 200)
        return REQUEST_NO_ANSWER;
    pruneLoopedEvents(answer.getRoot());
    prefixEventIds(answer.getRoot());
    document->createRoot(L"systemEvents")->copyFrom(*answer.getRoot());
    return REQUEST_DONE;
}
