#include "views/generic/GenericModbusView.h"

#include <atomic>
#include <string>

#include "drivers/framework/XCDriver.h"
#include "drivers/generic/modbus_model/GenericModbusConstants.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "views/generic/ApplicationGenericModbus.h"
#include "views/generic/ApplicationGenericModbusLayout.h"
#include "views/generic/GenericModbusProperties.h"
#include "views/generic/TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases.h"
#include "views/generic/XCViewXmlCreatorGMODBUSLegacy.h"
#include "views/framework/DriverTable.h"

namespace {

// The families file that cannot be used is named once for each load of the
// application (or at the first view that needs it): the file, why, and what
// goes without it.
std::atomic<bool> g_familiesNamed{false};

void nameUnusableFamilies(const Domain::CoreExceptionNS::CoreException& e) {
    if (g_familiesNamed.exchange(true))
        return;
    XCString path;
    wideToUtf8(
        path,
        Infrastructure::GenericModbus::InfrastructureGenericModbusPropertiesFromJsonFile::defaultPath());
    const std::string file(path.data() != nullptr ? path.data() : "");
    const std::string message(e.getMessage() != nullptr ? e.getMessage() : "");
    // Its own message names a file that does not load as "missing"; the
    // file's state says which it is.
    const std::string why =
        message.empty() || message.rfind("File '", 0) == 0 ? JsonDocument::fileRefusal(file) : message;
    const std::string line = "Generic Modbus families file " + file + " cannot be used (" + why +
                             "): the text view by families of a Generic Modbus device whose variables name "
                             "families is refused; its other views are made without it";
    XCWString wide;
    utf8ToWide(wide, XCString(line.c_str()));
    reportDataEvent(wide);
}

} // namespace

void nameUnusableFamiliesFileNeededBy(const std::vector<XCDriver*>& drivers) {
    // Each load (the start, every reload) says it once again: a reload says
    // what the start said. The views it then serves add no line.
    g_familiesNamed.store(false);
    using namespace Application::GenericModbus;
    Infrastructure::GenericModbus::InfrastructureGenericModbusPropertiesFromJsonFile properties(
        Infrastructure::GenericModbus::InfrastructureGenericModbusPropertiesFromJsonFile::defaultPath());
    ApplicationGenericModbus application(&properties);
    for (XCDriver* driver : drivers) {
        if (driver == nullptr || getDriverTableEntry(*driver).view != &viewXmlCallbackGMODBUS ||
            !XCUsrGMODBUS::hasValidatedGenericModbusMetadata(application, driver))
            continue;
        try {
            properties.getFamilyGroup(XCWString(Domain::GenericModbus::FAMILY_GROUP_UNKNOWN));
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            nameUnusableFamilies(e);
        }
        return;
    }
}

int viewXmlCallbackGMODBUS(XCDriver* driver, XmlDocument& out, const XCWString& type,
                           const XCDriverLayoutMetrics* metrics, const XCWString&, const XmlDocument&) {
    if (driver == nullptr)
        return 0;
    using namespace Application::GenericModbus;
    Infrastructure::GenericModbus::InfrastructureGenericModbusPropertiesFromJsonFile properties(
        Infrastructure::GenericModbus::InfrastructureGenericModbusPropertiesFromJsonFile::defaultPath());
    ApplicationGenericModbus application(&properties);
    IMetadataValidator& validator = application;
    const bool textRequested = XCUsrGMODBUS::isTextViewRequested(driver->getId(), type);
    if (textRequested && XCUsrGMODBUS::hasValidatedGenericModbusMetadata(validator, driver)) {
        // The grouped view is made from the families file. One that cannot
        // be read fails the request here (the view guard logs the message
        // and answers an error) rather than answering a view from which
        // every variable with metadata is missing.
        try {
            properties.getFamilyGroup(XCWString(Domain::GenericModbus::FAMILY_GROUP_UNKNOWN));
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            nameUnusableFamilies(e);
            throw;
        }
        ApplicationGenericModbusLayoutPropertiesFixed layoutProperties;
        ApplicationGenericModbusLayout layout(&layoutProperties);
        XCUsrGMODBUS::TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases creator(
            driver, metrics, application, validator, layout);
        return creator.createXml(out, type);
    }
    // The ungrouped view does not depend on the families file; a file that
    // cannot be read is still reported for the device whose view is asked.
    try {
        properties.getFamilyGroup(XCWString(Domain::GenericModbus::FAMILY_GROUP_UNKNOWN));
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        XCWString message;
        utf8ToWide(message, XCString(e.getMessage() != nullptr ? e.getMessage() : "bad entry"));
        logMessage(LogErr, L"Generic Modbus view of '%ls': families file not usable: %ls",
                   driver->getName().data(), message.data());
        nameUnusableFamilies(e);
    }
    XCViewXmlCreatorGMODBUSLegacy creator(driver, metrics);
    return creator.createXml(out, type);
}
