#include "http/edit/XCProcessHttpRequestPutDevices.h"

#include <exception>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "events/system/SystemEventHttpDeviceForceDenied.h"
#include "events/system/SystemEventHttpDeviceForceGranted.h"
#include "events/system/SystemEventHttpDeviceWriteDenied.h"
#include "events/system/SystemEventHttpDeviceWriteGranted.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/edit/XCHttpCommandBusFactory.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpResponse.h"
#include "views/framework/DriverTable.h"

namespace {

const wchar_t* const kEditionArea = L"EDITION";

// Hands a driver of findDriver back on every path.
class HeldDriver {
public:
    explicit HeldDriver(XCDriver* driver) : m_driver(driver) {}
    ~HeldDriver() {
        if (m_driver)
            releaseDriver(m_driver);
    }
    HeldDriver(const HeldDriver&) = delete;
    HeldDriver& operator=(const HeldDriver&) = delete;
    XCDriver* get() const { return m_driver; }

private:
    XCDriver* m_driver;
};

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
    XCDriver* driver = id.length() > 0 ? findDriver(id) : nullptr;
    if (driver == nullptr) {
        getResponse()->writeHeader(404, 0);
        return finish();
    }
    // Only the pointer is kept: the commands find the device again by id.
    const XCWString deviceName = driver->getName();
    const XCWString deviceId = driver->getId();
    releaseDriver(driver);
    if (!checkAccess(XCSecurityResourceKinds::KindDeviceForce, deviceName.data())) {
        postSystemEvent(new SystemEventHttpDeviceForceDenied(), deviceName);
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
        const XCWString expression = buildForceVariableExpression(name, deviceName);
        if (expression.length() == 0)
            continue;
        entry->getChildText(value, L"forceValue", L"");
        if (value.length() == 0)
            continue;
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
    // A command that fails (the device has gone, the value does not fit) is
    // logged and the others still run; the answer then tells the failure.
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

int XCProcessHttpRequestPutDevices::answerWriteSetup() {
    const XCWString id = queryText(L"id");
    HeldDriver held(id.length() > 0 ? findDriver(id) : nullptr);
    if (held.get() == nullptr) {
        getResponse()->writeHeader(404, 0);
        return finish();
    }
    XmlDocument body;
    if (!parseBody(body)) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    const int32_t dot = id.find(L".");
    XCWString resource = id;
    if (dot >= 0)
        resource.assignLeft(id, dot);
    if (!checkAccess(XCSecurityResourceKinds::KindDeviceConfig, resource.data())) {
        postSystemEvent(new SystemEventHttpDeviceWriteDenied(), resource);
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
    if (callWriteSetupCallback(held.get(), params, body, id) != 0) {
        getResponse()->writeHeader(204, 0);
        held.get()->markChanged();
    } else {
        getResponse()->writeHeader(400, 0);
    }
    return finish();
}

int XCProcessHttpRequestPutDevices::answerFirmwareUpgrade() {
    if (!checkAccess(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    const XCWString device = queryText(L"device");
    HeldDriver held(device.length() > 0 ? findDriver(device) : nullptr);
    if (held.get() == nullptr) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    const XCWString version = queryText(L"versionEmbedded");
    const bool done = held.get()->upgradeFirmware(reinterpret_cast<const uint8_t*>(getBody()),
                                                  getBodyLength(), version.data());
    getResponse()->writeHeader(done ? 200 : 400, 0);
    return finish();
}
