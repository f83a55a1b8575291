#include "http/edit/XCProcessHttpRequestPutDevices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "events/system/SystemEventHttpDeviceForceDenied.h"
#include "events/system/SystemEventHttpDeviceForceGranted.h"
#include "events/system/SystemEventHttpDeviceWriteDenied.h"
#include "events/system/SystemEventHttpDeviceWriteGranted.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/edit/XCHttpCommandBusFactory.h"
#include "http/query/XCProcessHttpRequestGetDevices.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "drivers/framework/StationNumberChange.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "http/wire/XCHttpResponse.h"
#include "views/framework/DriverTable.h"

namespace {

const wchar_t* const kEditionArea = L"EDITION";

const XCProcessHttpRequest::DeviceCommandCode putCommandCodes[] = {
    {"WRITE_CFG", 2},
    {"RESET_MAXDEMAND", 4},
    {"RESET_COUNTER", 14},
    {"RESET_MAXMIN", 62},
    {"RESET_TIME", 57},
    {"SEND_CLOCK", 9},
    {"FORMAT_MEMORY", 12},
    {"RESET_PULSES", 23},
    {"CHANGE_DEVICE_STNUM", 30},
    {"SETUP_STNUM_FROM_SERIAL", 31},
    {"SEND_HEIGHT", 11},
    {"SETUP_IP_FROM_MAC", 32},
    {"SEND_RESET", 3},
    {"WRITE_XPORT_CFG", 33},
    {"WRITE_LELUNPLUS_CFG", 46},
    {"SEND_XPORT_RESET", 35},
    {"DOWNLOAD_FILES", 36},
    {"DELETE_FILES", 37},
    {"PARTIAL_DOWNLOAD", 42},
    {"WRITE_SETUP_GEPED_GPRS", 43},
    {"WRITE_SETUP_GEPED_ALARMS", 44},
    {"CHANGE_GSM_PIN", 45},
    {"CALIBRATION", 51},
    {"UPGRADE_FIRMWARE", 52},
    {"FACTORY_VALUES", 53},
    {"WRITE_BOARDS", 56},
    {"TEST_DISPLAY", 59},
};

XCWString putCommandGuidText() {
    wchar_t text[40];
    XCGuid::makeRandom().toTextW(text, sizeof text / sizeof text[0]);
    for (wchar_t* p = text; *p; ++p)
        *p = static_cast<wchar_t>(std::towupper(*p));
    return XCWString(text);
}

XCWString putCommandChildText(const XmlNode* element, const wchar_t* name) {
    XCWString out;
    element->getChildText(out, name, L"");
    return out;
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestPutDevices::create() {
    const XCHttpCommandBusFactory* factory = XCHttpCommandBusFactory::getInstance();
    return new XCProcessHttpRequestPutDevices(factory ? factory->createBus() : nullptr);
}

XCProcessHttpRequestPutDevices::XCProcessHttpRequestPutDevices(XCHttpCommandBus* bus) : m_bus(bus) {}

XCProcessHttpRequestPutDevices::~XCProcessHttpRequestPutDevices() = default;

int XCProcessHttpRequestPutDevices::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "forceVariables.xml"))
        return answerForceVariables();
    if (matchesRequest(path, "writeSetup.xml"))
        return answerWriteSetup();
    if (matchesRequest(path, "firmware.upgrade"))
        return answerFirmwareUpgrade();
    if (matchesRequest(path, "putCommand.xml"))
        return answerPutCommand();
    return XCProcessHttpRequest::process();
}

XCWString XCProcessHttpRequestPutDevices::queryText(const wchar_t* name) const {
    XCWString out;
    const XmlNode* root = getUriParams().getRoot();
    if (root)
        root->getChildText(out, name, L"");
    return out;
}

XCWString XCProcessHttpRequestPutDevices::buildForceVariableExpression(const XCWString& forceName,
                                                                       const XCWString& deviceName) {
    XCWString text = forceName;
    const int32_t length = text.length();
    if (length >= 2 && text.data()[0] == L'[' && text.data()[length - 1] == L']')
        text.assignSubstring(forceName, 1, length - 2);
    const int32_t dot = text.find(L".");
    if (dot < 0)
        return XCWString();
    XCWString device;
    device.assignLeft(text, dot);
    if (!(device == deviceName))
        return XCWString();
    return text;
}

int XCProcessHttpRequestPutDevices::answerForceVariables() {
    const XCWString id = queryText(L"id");
    int result = 0;
    XCWString deviceName, deviceId;
    HeldDevice driver = requireSeenDevice(id, result, new SystemEventHttpDeviceForceDenied());
    if (!driver)
        return result;
    // Only the names are kept past the check of the variables: the commands
    // find the device again by id.
    deviceName = driver->getName();
    deviceId = driver->getId();
    // Forcing needs its own right on a device the user sees; a profile
    // grants it under the device's id and name alike, so it is asked of the
    // id as the request gives it (a mirrored one of its building), and a
    // refusal names only that.
    const XCWString asked = devicePartOfId(id);
    if (!requireDeviceRight(XCSecurityResourceKinds::KindDeviceForce, id)) {
        postSystemEvent(new SystemEventHttpDeviceForceDenied(), asked);
        return finish();
    }
    XmlDocument body;
    if (!parseBody(body) || body.getRoot() == nullptr ||
        !(body.getRoot()->getName() == XCWString(L"forceVariables"))) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    postSystemEvent(new SystemEventHttpDeviceForceGranted(), deviceName);
    wchar_t nullText[40];
    const XCWString engineId(XCGuid::nullGuid().toTextW(nullText, sizeof nullText / sizeof nullText[0]));
    std::vector<XCHttpEngineCommand> commands;
    const XmlNode* root = body.getRoot();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        const XmlNode* entry = *it;
        if (!(entry->getName() == XCWString(L"forceVar")))
            continue;
        XCWString name, value;
        entry->getChildText(name, L"forceName", L"");
        entry->getChildText(value, L"forceValue", L"");
        if (value.length() == 0)
            continue;
        // A variable of another device (or none this user sees) is never
        // passed over as if forced: the request is refused, naming it, and
        // nothing of it is written.
        const XCWString expression = buildForceVariableExpression(name, deviceName);
        if (expression.length() == 0 || !forcedVariableOfDevice(name, id, *driver)) {
            // A mirrored device whose information is not read yet is judged
            // once its building has given it.
            const int known = expression.length() == 0 ? 200 : driver->readMirroredDeviceInformation(id);
            if (known != 200)
                return answerDeviceInformationUnread(known, "forced");
            if (expression.length() == 0 || !forcedVariableOfDevice(name, id, *driver)) {
                logMessage(2, L"forceVariables.xml: %ls: not a variable of %ls", name.data(), id.data());
                return answerNotForceable(id, name);
            }
        }
        XCHttpEngineCommand command;
        command.name = L"HttpRequestPutDevices_ForceEngineDeviceVariable_Command";
        command.type = L"ForceEngineDeviceVariableValue";
        command.engineUUID = engineId;
        command.deviceUUID = deviceId;
        command.variableExpressionUUID = expression;
        command.newVariableValue = value;
        commands.push_back(command);
    }
    if (!commands.empty() && !m_bus) {
        getResponse()->writeHeader(503, 0);
        return finish();
    }
    // Every forcing is checked first (the variable binds, the value is a
    // value it can hold): one that cannot be made refuses the request,
    // naming its variable, and nothing is written. A bus held by another
    // command all along is no fault of the request: 503, nothing written.
    for (const XCHttpEngineCommand& command : commands) {
        XCHttpEngineCommand check = command;
        check.type = L"CheckEngineDeviceVariableValue";
        try {
            m_bus->dispatch(check);
        } catch (const XCHttpCommandBusBusy&) {
            logMessage(2, L"forceVariables.xml: %ls: the command bus is busy",
                       command.variableExpressionUUID.data());
            getResponse()->writeHeader(503, 0);
            return finish();
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            // A mirrored variable not bound while its building is still
            // being read is not a value the variable cannot take.
            const int known = e.getCode() == 1 ? 200 : driver->readMirroredDeviceInformation(id);
            if (known != 200)
                return answerDeviceInformationUnread(known, "forced");
            return answerForceRefused(command, e.getCode() == 1 ? e.getMessage() : nullptr);
        } catch (const std::exception& e) {
            return answerForceRefused(command, nullptr);
        }
    }
    if (clientHasLeft())
        return answerClientLeft("forcing");
    // Values a driver hands on to another server at once (a mirrored
    // device's, to its building) are answered as that server answers them:
    // its refusal with its words, and nothing of them stays queued.
    {
        std::vector<std::pair<XCWString, XCWString>> forced;
        for (const XCHttpEngineCommand& command : commands)
            forced.emplace_back(command.variableExpressionUUID, command.newVariableValue);
        XCString words;
        std::vector<XCWString> made;
        const int status = commands.empty() ? -1 : driver->forwardForcedValues(forced, words, made);
        if (status >= 0) {
            // What a failure left forced is said, with what it did not.
            std::vector<XCWString> notMade;
            for (const auto& value : forced)
                if (std::find(made.begin(), made.end(), value.first) == made.end())
                    notMade.push_back(value.first);
            return answerForwarded(status, words, "forcing", "forced", made, notMade);
        }
    }
    driver = HeldDevice();
    // A command that fails now (the device has gone meanwhile, the device
    // refuses) is logged and the others still run; the answer then tells
    // the failure.
    bool failed = false;
    for (const XCHttpEngineCommand& command : commands) {
        try {
            m_bus->dispatch(command);
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            failed = true;
            logMessage(2, L"forceVariables.xml: %ls: %s", command.variableExpressionUUID.data(),
                       e.getMessage() ? e.getMessage() : "");
        } catch (const std::exception& e) {
            failed = true;
            logMessage(2, L"forceVariables.xml: %ls: %s", command.variableExpressionUUID.data(), e.what());
        }
    }
    getResponse()->writeHeader(failed ? 400 : 204, 0);
    return finish();
}

int XCProcessHttpRequestPutDevices::answerForceRefused(const XCHttpEngineCommand& command,
                                                       const char* reason) {
    logMessage(2, L"forceVariables.xml: %ls: refused", command.variableExpressionUUID.data());
    if (reason != nullptr && reason[0] != '\0')
        return answerError(400, XCString(reason));
    XCString name;
    wideToUtf8(name, command.variableExpressionUUID);
    return answerError(400, XCString("The value cannot be forced into ") + name);
}

int XCProcessHttpRequestPutDevices::answerWriteSetup() {
    const XCWString id = queryText(L"id");
    // The access is checked before the body is read: a client that has not
    // authenticated yet (Digest sends its first request without the body)
    // gets the challenge, not a refusal of its empty body.
    int result = 0;
    const HeldDevice held = requireSeenDevice(id, result, new SystemEventHttpDeviceWriteDenied());
    if (!held)
        return result;
    const XCWString resource = devicePartOfId(id);
    if (!requireDeviceRight(XCSecurityResourceKinds::KindDeviceConfig, id)) {
        postSystemEvent(new SystemEventHttpDeviceWriteDenied(), resource);
        return finish();
    }
    XmlDocument body;
    if (!parseBody(body)) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    postSystemEvent(new SystemEventHttpDeviceWriteGranted(), resource);
    std::vector<XCWString> params;
    if (const XmlNode* query = getUriParams().getRoot()) {
        for (auto it = query->childrenBegin(); it != query->childrenEnd(); ++it) {
            if ((*it)->getName() == XCWString(L"id"))
                continue;
            XCWString entry = (*it)->getName();
            entry += L"=";
            entry += (*it)->getText();
            params.push_back(entry);
        }
    }
    if (clientHasLeft())
        return answerClientLeft("set-up");
    if (callWriteSetupCallback(held.get(), params, body, id) != 0) {
        getResponse()->writeHeader(204, 0);
        held.get()->markChanged();
    } else if (held.get()->isRemoteServerSilent()) {
        // A mirrored device's set-up goes to its building, which gave no
        // answer: the set-up may have reached it.
        return answerError(504, XCString("The building server did not answer in time: the set-up may have "
                                         "been written; reading it again shows what holds"));
    } else if (held.get()->remoteRefusedStatus() != 0) {
        // The building refused this server's login: nothing was written.
        return answerForwarded(held.get()->remoteRefusedStatus(), XCString(), "set-up", "written");
    } else {
        getResponse()->writeHeader(400, 0);
    }
    return finish();
}

bool XCProcessHttpRequestPutDevices::takesTextBody() const {
    return std::strncmp(getPath().data(), "firmware.upgrade", 16) != 0;
}

int XCProcessHttpRequestPutDevices::answerFirmwareUpgrade() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    const XCWString device = queryText(L"device");
    // The editing right reaches every device of the configuration, the
    // editor reads them all: what this user may see does not apply.
    const HeldDevice held = findDeviceIgnoringRights(device);
    if (!held) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    const XCWString version = queryText(L"versionEmbedded");
    const bool done = held.get()->upgradeFirmware(reinterpret_cast<const uint8_t*>(getBody()),
                                                  getBodyLength(), version.data());
    getResponse()->writeHeader(done ? 200 : 400, 0);
    return finish();
}

int XCProcessHttpRequestPutDevices::answerPutCommand() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    if (queryText(L"stream").equals(L"F"))
        return forwardStreamingRequest("/services/devices/putCommand.xml");
    // The line speeds a baud search of this request may try.
    bool speeds[XCProcessHttpRequestGetDevices::kSearchSpeedCount];
    XCProcessHttpRequestGetDevices::readSearchSpeeds(getPath(), speeds);
    XCBaudSearchSpeedsScope speedScope(speeds);

    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagMultipart);
    XCHttpTaskProgress progress(getResponse(), L"result");
    progress.start();

    XCString command;
    wideToUtf8(command, queryText(L"command"));
    int code = -1;
    for (const DeviceCommandCode& entry : putCommandCodes)
        if (command.data() != nullptr && std::strcmp(command.data(), entry.name) == 0)
            code = entry.code;
    if (code < 0) {
        progress.stop();
        return writeCommandFailure("sendCommand", "<text><textId>IDS_35086</textId></text>");
    }
    XmlDocument body;
    if (getBodyLength() > 0 && !parseBody(body)) {
        progress.stop();
        return writeCommandFailure("getCfg", "<text><textId>IDS_34925</textId></text>");
    }
    if (code == 11)
        return sendHeightCommand(progress, body);

    progress.setTitle(getLanguageString(35035).data());
    progress.setDescription(getLanguageString(24561).data());
    XCDriver* device = nullptr;
    XCDriver* parent = nullptr;
    const int flags = resolveCommandDevice(device, parent, body);
    if ((flags & CommandDeviceReady) == 0) {
        progress.stop();
        const char* text = (flags & CommandDeviceFailed)       ? "EL DISPOSITIVO NO EXISTE"
                           : (flags & CommandParentFailed)     ? "EL DISPOSITIVO PADRE NO EXISTE"
                           : (flags & CommandParentNotAllowed) ? "EL DISPOSITIVO ES INCOMPATIBLE CON EL PADRE"
                                                               : "ERROR DESCONOCIDO";
        const std::string inner = std::string("<text><textStr>") + text + "</textStr></text>";
        return writeCommandFailure("sendCommand", inner.c_str());
    }
    (void)restoreCommandSecrets(body, flags, device, parent);
    const int result = runCommandRequest(flags, device, parent, code, &progress, &body);
    progress.stop();
    releaseCommandDrivers(flags, device, parent);
    if (result != 0)
        return writeCommandError(result);
    return writeCommandAnswer(body);
}

int XCProcessHttpRequestPutDevices::sendHeightCommand(XCHttpTaskProgress& progress, const XmlDocument& body) {
    progress.setDescriptions(getLanguageString(24561).data(), getLanguageString(35028).data());
    const XmlNode* root = body.getRoot();
    const int sensors = root ? root->getChildInt(L"numSensors", 0) : 0;
    if (root == nullptr || sensors <= 0 || root->findNode(L"height") == nullptr) {
        progress.stop();
        return writeCommandFailure("getCfg", "<text><textStr>XML INCORRECTO</textStr></text>");
    }
    XmlDocument command;
    command.createRoot(L"cfgSensor")
        ->addChild(L"height")
        ->setChildText(L"value", putCommandChildText(root, L"height/value"));
    const double step = 100.0 / sensors;
    progress.setPercentDone(0);
    XCWString titleFormat;
    getLanguageString(35048, titleFormat);
    int errors = 0;
    int k = 0;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        const XmlNode* entry = *it;
        if (!entry->getName().equals(L"device"))
            continue;
        XmlDocument parentDoc;
        XmlNode* p = parentDoc.createRoot(L"device");
        const XCWString parentId = putCommandGuidText();
        p->setChildText(L"id", parentId);
        p->setChildText(L"name", parentId);
        for (const wchar_t* name : {L"driver", L"stNum", L"address", L"socket", L"port", L"type"})
            p->setChildText(name, putCommandChildText(entry, name));
        p->setChildText(L"timeOut", putCommandChildText(entry, L"timeout"));
        for (auto c = entry->childrenBegin(); c != entry->childrenEnd(); ++c) {
            const XmlNode* child = *c;
            if (!child->getName().equals(L"childDevice"))
                continue;
            ++k;
            XmlDocument childDoc;
            XmlNode* d = childDoc.createRoot(L"device");
            const XCWString childId = putCommandGuidText();
            d->setChildText(L"id", childId);
            d->setChildText(L"name", childId);
            d->setChildText(L"driver", putCommandChildText(child, L"driver"));
            d->setChildText(L"stNum", putCommandChildText(child, L"stNum"));
            // The title format comes from the language table: filled by the
            // safe formatter, never handed to printf.
            XCWString title = XCSafeFormat::format(
                titleFormat, {XCSafeFormat::Param::ofInteger(child->getChildInt(L"stNum", 0)),
                              XCSafeFormat::Param::ofInteger(k), XCSafeFormat::Param::ofInteger(sensors)});
            if (title.length() > 127)
                title = XCWString(title.data(), 127);
            progress.setTitle(title.data());
            XCDriver* device = nullptr;
            XCDriver* parent = nullptr;
            const int flags = resolveCommandDeviceXml(device, parent, d, p);
            int result = -1;
            if ((flags & CommandDeviceReady) != 0) {
                result = runCommandRequest(flags, device, parent, 11, &progress, &command);
                releaseCommandDrivers(flags, device, parent);
            }
            progress.setPercentDone(step * k);
            if (result != 0)
                ++errors;
        }
    }
    progress.stop();
    XCHttpResponse* response = getResponse();
    response->beginMultipartPart(0);
    const std::string part =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><sendCommand><numErrors>" +
        std::to_string(errors) + "</numErrors></sendCommand>";
    response->writeText(part.c_str(), static_cast<int>(part.size()));
    response->endMultipart();
    return finish();
}
