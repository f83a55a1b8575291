// Device commands of the HTTP services: the device description of the
// query, its resolution to a configured or a temporary driver, the error
// parts and the relay of a command for clients without multipart support.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "drivers/framework/DriverFactories.h"
#include "drivers/framework/XCCommSystem.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverLinkParameters.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/StoredSecrets.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServer.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCDoStreamingHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

// The error code of a request that ended in an exception (no code of its
// own: the generic text).
const int kCommandFailed = -1;

const char* const kCmdDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

XCWString cmdNewGuidText() {
    wchar_t text[40];
    XCGuid::makeRandom().toTextW(text, sizeof text / sizeof text[0]);
    for (wchar_t* p = text; *p; ++p)
        *p = static_cast<wchar_t>(std::towupper(*p));
    return XCWString(text);
}

// The query parameter's text, empty when missing.
XCWString cmdParam(const XmlNode* query, const wchar_t* name) {
    XCWString out;
    if (query)
        query->getChildText(out, name, L"");
    return out;
}

bool cmdHasParam(const XmlNode* query, const wchar_t* name) {
    return query != nullptr && query->findNode(name) != nullptr;
}

void cmdCopy(XmlNode* element, const wchar_t* child, const XmlNode* query, const wchar_t* name) {
    element->setChildText(child, cmdParam(query, name));
}

void cmdCopyIfGiven(XmlNode* element, const wchar_t* child, const XmlNode* query, const wchar_t* name) {
    if (cmdHasParam(query, name))
        cmdCopy(element, child, query, name);
}

// The "connectionLine" or "connectionRS" element of a device description.
void cmdConnection(XmlNode* device, const wchar_t* element, const wchar_t* prefix, const XmlNode* query) {
    const XCWString driverName = XCWString(prefix) + L"Driver";
    const XCWString driver = cmdParam(query, driverName.data());
    if (driver.length() == 0)
        return;
    XmlNode* line = device->addChild(element);
    const XCWString p(prefix);
    cmdCopy(line, L"id", query, (p + L"Id").data());
    cmdCopy(line, L"name", query, (p + L"Name").data());
    line->setChildText(L"driver", driver);
    if (driver.equals(L"COM_TCP")) {
        cmdCopy(line, L"address", query, (p + L"Address").data());
        cmdCopy(line, L"socket", query, (p + L"Socket").data());
        cmdCopy(line, L"socketCfg", query, (p + L"SocketCfg").data());
        cmdCopy(line, L"type", query, (p + L"Type").data());
    } else if (driver.equals(L"COM_RS")) {
        // Both elements take the serial settings of the line's parameters.
        cmdCopy(line, L"baudRate", query, L"connectionLineBaudRate");
        cmdCopy(line, L"port", query, L"connectionLinePort");
    }
}

// Each child of the body root's child of that name, copied (name and text)
// into the element, replacing a child of the same name.
void cmdCopyBodyParams(XmlNode* element, const XmlDocument& body, const wchar_t* name) {
    const XmlNode* root = body.getRoot();
    const XmlNode* params = root ? root->findNode(name) : nullptr;
    if (params == nullptr)
        return;
    for (auto it = params->childrenBegin(); it != params->childrenEnd(); ++it)
        element->setChildText((*it)->getName().data(), (*it)->getText());
}

void cmdBuildDescriptions(const XmlNode* query, const XmlDocument& body, XmlDocument& deviceDoc,
                          XmlDocument& parentDoc) {
    XCWString id = cmdParam(query, L"id");
    if (id.length() == 0)
        id = cmdNewGuidText();

    XmlNode* d = deviceDoc.createRoot(L"device");
    d->setChildText(L"id", id);
    d->setChildText(L"name", id);
    cmdCopy(d, L"driver", query, L"driver");
    cmdCopy(d, L"stNum", query, L"stnum");
    cmdConnection(d, L"connectionLine", L"connectionLine", query);
    cmdConnection(d, L"connectionRS", L"connectionRS", query);
    cmdCopyIfGiven(d, L"stNum2", query, L"stnum2");
    for (const wchar_t* name :
         {L"address", L"socket", L"socketZelbus", L"socketZmodem", L"socketCfg", L"port"})
        cmdCopy(d, name, query, name);
    cmdCopy(d, L"timeOut", query, L"timeout");
    for (const wchar_t* name : {L"type", L"addressLink", L"measure", L"access", L"downloadIEC", L"identifier",
                                L"ftpAddress", L"ftpPort", L"ftpUser", L"ftpPassword", L"uri", L"streaming",
                                L"olsonZone", L"serialNumber", L"folder"})
        cmdCopy(d, name, query, name);
    for (const wchar_t* name : {L"phoneNumber", L"commEnabled", L"logLevel", L"historic", L"visible"})
        cmdCopyIfGiven(d, name, query, name);
    cmdCopyBodyParams(d, body, L"deviceParams");

    XmlNode* p = parentDoc.createRoot(L"device");
    p->setChildText(L"id", id);
    p->setChildText(L"name", id);
    cmdCopy(p, L"driver", query, L"parentDriver");
    cmdCopy(p, L"stNum", query, L"parentStnum");
    cmdCopyIfGiven(p, L"stNum2", query, L"parentStnum2");
    cmdCopy(p, L"address", query, L"parentAddress");
    cmdCopy(p, L"socket", query, L"parentSocket");
    cmdCopy(p, L"socketCfg", query, L"parentSocketCfg");
    cmdCopy(p, L"port", query, L"parentPort");
    cmdCopy(p, L"timeOut", query, L"parentTimeout");
    cmdCopy(p, L"type", query, L"parentType");
    for (const wchar_t* name : {L"addressLink", L"measure", L"access", L"downloadIEC", L"olsonZone"})
        cmdCopy(p, name, query, name);
    cmdCopyBodyParams(p, body, L"parentParams");
}

bool cmdTypeAvailable(const XCWString& type) {
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    return table != nullptr && type.length() > 0 && table->isDriverTypeAvailable(type);
}

// Whether the parent type's catalogue entry lists the child type among the
// types it may hold.
bool cmdParentTypeAllows(const XCWString& parentType, const XCWString& childType) {
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    if (table == nullptr)
        return false;
    const int32_t parentCode = table->findDriverTypeIndex(parentType);
    const int32_t childCode = table->findDriverTypeIndex(childType);
    if (parentCode < 0 || childCode < 0)
        return false;
    const XCTelvaroDriver::AllowedDriverMap allowed = table->getDriverAllowedChildren(parentCode);
    return allowed.find(childCode) != allowed.end();
}

// A made driver leaves the registry's lists at once and is configured;
// null (the driver deleted) when its configuration does not load.
XCDriver* cmdConfigure(XCDriver* made, const XmlNode* element) {
    if (made == nullptr)
        return nullptr;
    unlistDriver(made);
    if (made->loadConfig(element) == 0) {
        delete made;
        return nullptr;
    }
    return made;
}

// A component of a query: letters, digits and "-._~" as they stand, every
// other byte of the UTF-8 text as "%XX".
void cmdAppendEncoded(std::string& out, const XCWString& text) {
    XCString utf8;
    wideToUtf8(utf8, text);
    static const char* const hex = "0123456789ABCDEF";
    for (const char* p = utf8.data(); p && *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

// A query value read as a base-10 integer (0 when it does not start with
// one).
int cmdDecimal(const XCWString& text) {
    if (text.data() == nullptr)
        return 0;
    return static_cast<int>(std::wcstol(text.data(), nullptr, 10));
}

std::string cmdUtf8(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return out.data() ? out.data() : "";
}

// The stored device (a "device" or "childDevice" element of the
// communication tree) with this id, and the device it is a child of; nulls
// when none has it.
void cmdFindStored(const XmlNode* node, const XCWString& id, const XmlNode* owner, const XmlNode*& device,
                   const XmlNode*& parent) {
    for (auto it = node->childrenBegin(); it != node->childrenEnd() && device == nullptr; ++it) {
        const XmlNode* child = *it;
        const bool isDevice = child->getName().equals(L"device") || child->getName().equals(L"childDevice");
        if (isDevice && cmdParam(child, L"id") == id) {
            device = child;
            parent = owner;
            return;
        }
        cmdFindStored(child, id, isDevice ? child : owner, device, parent);
    }
}

// Each secret child of the element that holds the placeholder takes the
// stored device's secret of the same name (none stored: empty).
void cmdRestoreSecrets(XmlNode* element, const XmlNode* stored) {
    if (element == nullptr)
        return;
    for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it) {
        XmlNode* child = *it;
        if (!isSecretElementName(child->getName()) || !(child->getText() == XCWString(kSecretIsSet)))
            continue;
        child->setText(stored != nullptr ? cmdParam(stored, child->getName().data()) : XCWString());
    }
}

// The clear access code of a stored meter ("access", scrambled when its
// attribute "scrambled" is "T"); empty when it has none that can be read.
XCWString cmdStoredAccess(const XmlNode* stored) {
    const XmlNode* node = stored != nullptr ? stored->findNode(L"access") : nullptr;
    if (node == nullptr)
        return XCWString();
    const XCWString& text = node->getText();
    std::vector<wchar_t> buffer(text.data(), text.data() + text.length());
    buffer.push_back(0);
    XCWString scrambled;
    node->getAttribute(scrambled, L"scrambled", L"F");
    if (scrambled.equals(L"T") && unscrambleHexText(buffer.data(), static_cast<int>(buffer.size())) != 1)
        return XCWString();
    return XCWString(buffer.data());
}

// In a command's document "access" is the link's access code wherever it
// stands (the copy of the query, the link values a device answers with,
// a meter's configuration): each one that holds a text is given only as
// set, as a stored access code never leaves the server.
void cmdMaskAccessCodes(XmlNode* node) {
    if (node == nullptr)
        return;
    for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it) {
        XmlNode* child = *it;
        if (child->getName().equals(L"access") && !child->hasChildren()) {
            if (!child->getText().isEmpty())
                child->setText(kSecretIsSet);
            continue;
        }
        cmdMaskAccessCodes(child);
    }
}

} // namespace

int XCProcessHttpRequest::commandErrorTextId(int code) {
    switch (code) {
    case 4097:
        return 35096;
    case 4098:
        return 35097;
    case 4100:
        return 35095;
    case 4104:
        return 35098;
    case 4112:
        return 35099;
    case 4128:
        return 35100;
    case 4160:
        return 35268;
    case 4224:
        return 35437;
    case 4352:
        return 38436;
    case 4368:
        return 39599;
    case 4608:
        return 38437;
    case 5120:
        return 38438;
    default:
        return 35101;
    }
}

XCWString XCProcessHttpRequest::restoreCommandSecrets(XmlDocument& body, int flags, XCDriver* device,
                                                      XCDriver* parent) {
    // Only a configured driver the command resolved to gets its stored
    // secrets: a device the query describes anew (its address chosen by the
    // client) never receives them.
    const XmlNode* storedDevice = nullptr;
    const XmlNode* storedParent = nullptr;
    XmlDocument tree;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr && hooks->copyApplicationNode(L"commSystem", tree) && tree.hasRoot()) {
        const XmlNode* owner = nullptr;
        if (device != nullptr && (flags & CommandDeviceTemporary) == 0)
            cmdFindStored(tree.getRoot(), device->getId(), nullptr, storedDevice, owner);
        if (parent != nullptr && (flags & CommandParentTemporary) == 0)
            cmdFindStored(tree.getRoot(), parent->getId(), nullptr, storedParent, owner);
    }
    cmdRestoreSecrets(getUriParams().getRoot(), storedDevice);
    if (XmlNode* root = body.getRoot()) {
        cmdRestoreSecrets(root, storedDevice);
        cmdRestoreSecrets(root->findNode(L"deviceParams"), storedDevice);
        cmdRestoreSecrets(root->findNode(L"parentParams"), storedParent);
        // Any other placeholder is a secret the device itself holds: empty,
        // which every set-up write takes as "keep the one the device has".
        keepStoredSecrets(root, nullptr, 0);
    }
    return cmdStoredAccess(storedDevice);
}

int XCProcessHttpRequest::resolveCommandDevice(XCDriver*& device, XCDriver*& parent,
                                               const XmlDocument& body) {
    XmlDocument deviceDoc, parentDoc;
    cmdBuildDescriptions(getUriParams().getRoot(), body, deviceDoc, parentDoc);
    return resolveCommandDeviceXml(device, parent, deviceDoc.getRoot(), parentDoc.getRoot(), false);
}

int XCProcessHttpRequest::resolveCommandDeviceXml(XCDriver*& device, XCDriver*& parent,
                                                  const XmlNode* deviceElement, const XmlNode* parentElement,
                                                  bool reportFirstLevel) {
    device = nullptr;
    parent = nullptr;
    if (deviceElement == nullptr)
        return CommandDeviceFailed;
    XCWString deviceType;
    deviceElement->getChildText(deviceType, L"driver", L"");
    if (!cmdTypeAvailable(deviceType))
        return CommandDeviceFailed;
    XCCommSystem* comm = XCCommSystem::getInstance();
    if (comm != nullptr) {
        if (XCDriver* found = comm->findDriverByConfig(deviceElement)) {
            device = found;
            return CommandDeviceReady | CommandDeviceFirstLevel;
        }
    }
    if (XCDriver* made = createOtherDriver(deviceType.data(), reportFirstLevel)) {
        device = cmdConfigure(made, deviceElement);
        return device ? CommandDeviceReady | CommandDeviceFirstLevel | CommandDeviceTemporary
                      : CommandDeviceFailed;
    }

    XCWString parentType;
    if (parentElement != nullptr)
        parentElement->getChildText(parentType, L"driver", L"");
    if (!cmdTypeAvailable(parentType))
        return CommandParentFailed;
    if (!cmdParentTypeAllows(parentType, deviceType))
        return CommandParentNotAllowed;

    if (XCDriver* found = comm ? comm->findDriverByConfig(parentElement) : nullptr) {
        if (XCDriver* child = found->findChildByConfig(deviceElement)) {
            parent = found;
            device = child;
            return CommandDeviceReady;
        }
        XCDriver* made = cmdConfigure(createDeviceDriver(deviceType.data()), deviceElement);
        if (made == nullptr)
            return CommandDeviceFailed;
        parent = found;
        device = made;
        return CommandDeviceReady | CommandDeviceTemporary;
    }

    XCDriver* madeParent = cmdConfigure(createOtherDriver(parentType.data(), true), parentElement);
    if (madeParent == nullptr)
        return CommandParentFailed;
    XCDriver* made = cmdConfigure(createDeviceDriver(deviceType.data()), deviceElement);
    if (made == nullptr) {
        delete madeParent;
        return CommandDeviceFailed;
    }
    parent = madeParent;
    device = made;
    return CommandDeviceReady | CommandDeviceTemporary | CommandParentTemporary;
}

void XCProcessHttpRequest::releaseCommandDrivers(int flags, XCDriver* device, XCDriver* parent) {
    // The device goes first: it may refer to its line.
    if ((flags & CommandDeviceTemporary) != 0)
        delete device;
    if ((flags & CommandParentTemporary) != 0)
        delete parent;
}

int XCProcessHttpRequest::runCommandRequest(int flags, XCDriver* device, XCDriver* parent, int code,
                                            XCHttpTaskProgress* progress, XmlDocument* document) {
    XCDriver* target = (flags & CommandDeviceFirstLevel) != 0 ? device : parent;
    if (target == nullptr)
        return XCDriver::REQUEST_UNSUPPORTED;
    // A request that throws (a type missing from one of the drivers' tables,
    // a malformed answer) is a failed command, answered as an error part.
    try {
        if (auto* line = dynamic_cast<XCDriverConnection*>(target))
            return line->lineRequest(code, progress, device, document);
        // A first-level driver that is no line talks through its own means.
        return target->deviceRequest(nullptr, code, progress, document);
    } catch (const Domain::CoreExceptionNS::CoreException&) {
        return kCommandFailed;
    } catch (const std::exception&) {
        return kCommandFailed;
    }
}

int XCProcessHttpRequest::writeCommandFailure(const char* root, const char* innerXml) {
    XCHttpResponse* response = getResponse();
    response->beginMultipartPart(0);
    std::string part = kCmdDeclaration;
    part += std::string("<") + root + "><errors><error>" + innerXml + "</error></errors></" + root + ">";
    response->writeText(part.c_str(), static_cast<int>(part.size()));
    response->endMultipart();
    return finish();
}

int XCProcessHttpRequest::writeCommandAnswer(XmlDocument& document) {
    maskSecrets(document.getRoot());
    cmdMaskAccessCodes(document.getRoot());
    XCHttpResponse* response = getResponse();
    response->beginMultipartPart(0);
    if (document.hasRoot())
        response->writeXmlDocument(&document, true);
    else
        response->writeText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                            "<sendCommand><isValid>T</isValid></sendCommand>");
    response->endMultipart();
    return finish();
}

int XCProcessHttpRequest::writeCommandError(int code) {
    char inner[160];
    std::snprintf(inner, sizeof inner, "<errorCode>%d</errorCode><text><textId>IDS_%05d</textId></text>",
                  code, commandErrorTextId(code));
    return writeCommandFailure("sendCommand", inner);
}

int XCProcessHttpRequest::forwardStreamingRequest(const char* servicePath) {
    std::string target = servicePath ? servicePath : "";
    bool first = true;
    if (const XmlNode* query = getUriParams().getRoot()) {
        for (auto it = query->childrenBegin(); it != query->childrenEnd(); ++it) {
            if ((*it)->getName().equals(L"stream"))
                continue;
            target += first ? "?" : "&";
            first = false;
            cmdAppendEncoded(target, (*it)->getName());
            target += "=";
            cmdAppendEncoded(target, (*it)->getText());
        }
    }
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    const int port = hooks != nullptr ? hooks->getHttpPort() : 0;
    const int deflate =
        getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked;
    if (port <= 0) {
        getResponse()->writeHeader(503, 0);
        return finish();
    }
    XmlDocument body;
    bool hasBody = false;
    if (getBodyLength() > 0 && getBody() != nullptr) {
        hasBody = std::strlen(getBody()) == static_cast<size_t>(getBodyLength()) && body.parse(getBody());
    }
    // The inner request runs with the rights of the requesting user, never
    // with more.
    std::string user, password;
    if (const XCHttpRequestUser* requester = getUser()) {
        user = cmdUtf8(requester->getName());
        password = cmdUtf8(requester->getPassword());
    }
    const int put = getRequestHeader()->getMethod() != XCHttpRequestHeader::MethodGet ? 1 : 0;
    // The inner request's body takes its own room.
    releaseBodyRoom();
    XCDoStreamingHttpRequest forward("127.0.0.1", port, put, target.c_str(), hasBody ? &body : nullptr,
                                     user.c_str(), password.c_str());
    forward.setTargetEncoded(true);
    {
        XCHttpServerWorkerLoan loan(port);
        if (forward.start() != 0) {
            getResponse()->writeHeader(503, 0);
            return finish();
        }
        while (!forward.isFinished())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int status = forward.getStatus() > 0 ? forward.getStatus() : 502;
    XmlDocument& result = forward.getDocument();
    const bool hasResult = forward.isParsed() && result.hasRoot();
    getResponse()->writeHeader(status, XCHttpResponse::FlagNoCache | deflate);
    if (hasResult)
        getResponse()->writeXmlDocument(&result, true);
    else if (status == 200)
        getResponse()->writeText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                 "<sendCommand><isValid>T</isValid></sendCommand>");
    return finish();
}

int XCProcessHttpRequest::runDeviceCommand(const DeviceCommandCode* table, size_t count,
                                           const wchar_t* rootName, const char* servicePath) {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    if (cmdParam(getUriParams().getRoot(), L"stream").equals(L"F"))
        return forwardStreamingRequest(servicePath);
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagMultipart);
    XCHttpTaskProgress progress(getResponse(), rootName);
    progress.start();

    const std::string command = cmdUtf8(cmdParam(getUriParams().getRoot(), L"command"));
    int code = -1;
    for (size_t i = 0; i < count; ++i)
        if (command == table[i].name)
            code = table[i].code;
    if (code < 0) {
        progress.stop();
        return writeCommandFailure("sendCommand", "<text><textId>IDS_35086</textId></text>");
    }
    progress.setTitle(35035);
    progress.setDescription(24561);

    XmlDocument document;
    if (getBodyLength() > 0 && getBody() != nullptr) {
        if (std::strlen(getBody()) != static_cast<size_t>(getBodyLength()) || !document.parse(getBody()))
            document.clear();
    }

    XCDriver* device = nullptr;
    XCDriver* parent = nullptr;
    const int flags = resolveCommandDevice(device, parent, document);
    if ((flags & CommandDeviceReady) == 0) {
        progress.stop();
        const int textId = (flags & CommandDeviceFailed)       ? 35087
                           : (flags & CommandParentFailed)     ? 35088
                           : (flags & CommandParentNotAllowed) ? 37541
                                                               : 190;
        char inner[64];
        std::snprintf(inner, sizeof inner, "<text><textId>IDS_%05d</textId></text>", textId);
        return writeCommandFailure("sendCommand", inner);
    }
    const XCWString storedAccess = restoreCommandSecrets(document, flags, device, parent);

    if (const XmlNode* query = getUriParams().getRoot()) {
        if (!document.hasRoot())
            document.createRoot(L"main");
        XmlNode* copy = document.getRoot()->findNode(L"uriParams");
        if (copy == nullptr)
            copy = document.getRoot()->addChild(L"uriParams");
        copy->copyFrom(*query);
    }

    // A meter behind a link layer of its own takes the link values of the
    // request before the command runs on its line.
    if ((flags & CommandDeviceFirstLevel) == 0) {
        if (auto* link = dynamic_cast<XCDriverLinkParameters*>(device)) {
            const XmlNode* query = getUriParams().getRoot();
            // The access code given as the placeholder is the stored meter's.
            const XCWString access = cmdParam(query, L"access");
            link->setLinkParameters(cmdDecimal(cmdParam(query, L"addressLink")),
                                    cmdDecimal(cmdParam(query, L"measure")),
                                    cmdDecimal(access == XCWString(kSecretIsSet) ? storedAccess : access),
                                    cmdParam(query, L"downloadIEC").equals(L"T"));
        }
    }

    const int result = runCommandRequest(flags, device, parent, code, &progress, &document);
    progress.stop();
    releaseCommandDrivers(flags, device, parent);
    if (result != 0)
        return writeCommandError(result);
    return writeCommandAnswer(document);
}
