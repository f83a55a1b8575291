#include "views/generic/GenericModbusView.h"

#include "drivers/framework/XCDriver.h"
#include "drivers/generic/modbus_model/GenericModbusConstants.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "views/generic/GenericModbusProperties.h"
#include "views/generic/XCViewXmlCreatorGMODBUSLegacy.h"

int viewXmlCallbackGMODBUS(XCDriver* driver, XmlDocument& out, const XCWString& type,
                           const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    if (driver == nullptr)
        return 0;
    // The families file belongs to the request: read it now, so that a
    // missing or malformed file is reported for the device whose view is
    // asked; the ungrouped view does not depend on it.
    Infrastructure::GenericModbus::InfrastructureGenericModbusPropertiesFromJsonFile properties(
        Infrastructure::GenericModbus::InfrastructureGenericModbusPropertiesFromJsonFile::defaultPath());
    try {
        properties.getFamilyGroup(XCWString(Domain::GenericModbus::FAMILY_GROUP_UNKNOWN));
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        XCWString message;
        utf8ToWide(message, XCString(e.getMessage() != nullptr ? e.getMessage() : "bad entry"));
        logMessage(LogErr, L"Generic Modbus view of '%ls': families file not usable: %ls",
                   driver->getName().data(), message.data());
    }
    XCViewXmlCreatorGMODBUSLegacy creator(driver, metrics);
    return creator.createXml(out, type);
}
