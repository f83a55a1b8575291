#include "engine/XCTelvaroSetup.h"

#include <cstring>
#include <string>

#include "drivers/framework/DriverTypeEntry.h"
#include "drivers/framework/DriverTypeIndex.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"

#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/ProgramDirectories.h"
#include "foundation/time/XCTimeZone.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

// The speeds of the baud search with the switch that enables each.
const char* const kBaudSwitches[XCTelvaroSetup::kBaudSearchSpeeds] = {
    "bps4800=T", "bps9600=T", "bps19200=T", "bps38400=T", "bps57600=T", "bps115200=T"};

// The built-in catalogue of user parameters, used when the program file
// brings none.
struct UserParameterRow {
    const wchar_t* type;
    int textId;
    int maxElements;
    bool visible;
};

const UserParameterRow kUserParameters[] = {
    {L"NAME", 901, 1, true},           {L"DESCRIPTION", 284, 1, true},
    {L"MAIL", 36227, 2, true},         {L"PHONE", 36228, 2, true},
    {L"PHONEGSM", 36229, 2, true},     {L"NIF", 36230, 1, true},
    {L"ADDRESS", 36231, 1, true},      {L"ORGANIZATION", 36232, 1, true},
    {L"POSITION", 36233, 1, true},     {L"TAGID", 35194, 10, false},
    {L"TAGNAME", 36234, 10, false},
};

// The virtual types, which show their own type name, by code.
const struct {
    int code;
    const wchar_t* name;
} kVirtualTypes[] = {{246, L"R$CAL"}, {247, L"R$EVE"}, {245, L"R$PKC"},
                     {248, L"R$SYS"}, {249, L"R$DISC"}, {250, L"R$ZONE"}};
const int kGenericModbusCode = 153;
const int kGenericModbusVantrelCode = 154;

// Reads the gateway children description and fills the process-wide list
// of types that converters and line gateways may hold. True when it filled
// the list.
bool loadGatewayChildren() {
    const XCWString path = concat(getShareDirectory(), L"driverJson/GatewaysAllowedSons.json");
    logMessage(LogEmerg, L"Loading gateway driver sons information '%ls'", path.data());
    JsonDocument doc;
    if (!doc.load(path.data()) || !doc.hasRoot()) {
        const std::string message =
            "File '" + std::string(XCString(path.data()).data()) + "' is missing or has incorrect format!";
        throw Domain::CoreExceptionNS::CoreException(3, message.c_str());
    }
    const JsonValue* root = doc.getRoot();
    for (auto member = root->childrenBegin(); member != root->childrenEnd(); ++member) {
        if (!((*member)->getName() == XCWString(L"allowedDrivers")))
            continue;
        DriverTypeEntryList list;
        for (auto item = (*member)->childrenBegin(); item != (*member)->childrenEnd(); ++item)
            list.push_back(DriverTypeEntry(XCString((*item)->getString().data())));
        if (list.empty())
            return false;
        setAllowedDriverList(list);
        return true;
    }
    return false;
}

void buildDefaultUserParameters(XmlDocument& document) {
    XmlNode* root = document.createRoot(L"users");
    XmlNode* parameters = root->addChild(L"parameters");
    for (const UserParameterRow& row : kUserParameters) {
        XmlNode* param = parameters->addChild(L"param");
        param->addChild(L"type")->setText(row.type);
        param->addChild(L"textId")->setTextInt(row.textId);
        param->addChild(L"maxElements")->setTextInt(row.maxElements);
        param->addChild(L"visible")->setTextBool(row.visible);
    }
}

} // namespace

XCTelvaroSetup::XCTelvaroSetup()
    : XCInstancePointer(this),
      m_diskFreeSpace(1048576),
      m_percentDataRemove(10.0f),
      m_programCode(0),
      m_httpPort(80),
      m_maxHttpConnections(8),
      m_usersDocument(new XmlDocument()),
      m_displayNames(kDriverTypeCount),
      m_filledGatewayChildren(false) {
    for (bool& enabled : m_baudSearch)
        enabled = true;

    m_cfgPath = L"..\\Cfg\\";
    m_dataPath = L"..\\Data\\";
    m_imagesPath = L"..\\Cfg\\Images\\";
    m_tempPath = L"..\\Temp\\";
    m_tempImagesPath = L"..\\Temp\\Images";
    const XCWString share = getShareDirectory();
    m_languagePath = concat(share, L"lng/");
    m_resourcesPath = concat(share, L"resources/");

    m_programName = L"Telvaro";
    m_companyName = L"Brennik";
    m_clientIcon = L"ClientIco.bmp";
    m_splash.image = L"Telvaro.png";
    m_splash.width = 410;
    m_splash.height = 375;
    m_splash.versionX = 14;
    m_splash.versionY = 69;
    m_splash.versionColour = 0x004A4236;

    m_systemId.generate();

    m_filledGatewayChildren = loadGatewayChildren();

    const XCTimeZone& zone = getCurrentTimeZone();
    m_timeZoneName = zone.isLoaded() ? zone.getName() : XCWString(L"UTC");
}

XCTelvaroSetup::~XCTelvaroSetup() {
    // The list lives as long as the setup object that filled it.
    if (m_filledGatewayChildren)
        clearAllowedDriverList();
}

void XCTelvaroSetup::renewSystemId() { m_systemId.generate(); }

bool XCTelvaroSetup::isBaudSearchEnabled(int index) const {
    return index >= 0 && index < kBaudSearchSpeeds && m_baudSearch[index];
}

void XCTelvaroSetup::setBaudSearchEnabled(int index, bool enabled) {
    if (index >= 0 && index < kBaudSearchSpeeds)
        m_baudSearch[index] = enabled;
}

void XCTelvaroSetup::setBaudSearchFromText(const char* text) {
    const bool chosen = text != nullptr && std::strstr(text, "bps4800") != nullptr;
    for (int i = 0; i < kBaudSearchSpeeds; ++i)
        m_baudSearch[i] = !chosen || std::strstr(text, kBaudSwitches[i]) != nullptr;
}

int XCTelvaroSetup::findDriverTypeIndex(const XCWString& name) const {
    try {
        return driverTypeIndex(XCString(name.data()));
    } catch (const Domain::CoreExceptionNS::CoreException&) {
        logMessage(LogErr, L"Driver '%ls' not found! Not supported in this code release!", name.data());
        return -1;
    }
}

bool XCTelvaroSetup::isDriverTypeCodeAvailable(int code) const {
    if (code < 0 || code >= kDriverTypeCount)
        return false;
    switch (code) {
    case 6:
    case 12:
    case 194:
    case 244:
        return false;
    case 164:
        return isParkingProduct() == 0;
    case 245:
        return isParkingProduct() != 0;
    default:
        return true;
    }
}

bool XCTelvaroSetup::isDriverTypeAvailable(const XCWString& name) const {
    return isDriverTypeCodeAvailable(findDriverTypeIndex(name));
}

XCWString XCTelvaroSetup::getDriverTypeText(int code) const {
    if (!isDriverTypeCodeAvailable(code))
        return XCWString();
    try {
        return XCWString(driverTypeName(code).data());
    } catch (const Domain::CoreExceptionNS::CoreException&) {
        return XCWString(); // a code without a type name
    }
}

XCWString XCTelvaroSetup::getDriverTypeTextByType(const XCWString& name) const {
    return getDriverTypeText(findDriverTypeIndex(name));
}

XCWString XCTelvaroSetup::getDriverDisplayName(int code) const {
    if (code < 0 || code >= kDriverTypeCount)
        return XCWString();
    return m_displayNames[static_cast<size_t>(code)];
}

XCWString XCTelvaroSetup::getDriverDisplayNameByType(const XCWString& name) const {
    return getDriverDisplayName(findDriverTypeIndex(name));
}

bool XCTelvaroSetup::loadProgramDrivers(const XmlNode& programRoot) {
    for (XCWString& name : m_displayNames)
        name = XCWString();
    const XmlNode* drivers = programRoot.findNode(L"drivers");
    if (drivers == nullptr)
        return false;

    for (auto child = drivers->childrenBegin(); child != drivers->childrenEnd(); ++child) {
        const XmlNode& driver = **child;
        if (!(driver.getName() == XCWString(L"driver")))
            continue;
        XCWString name;
        driver.getChildText(name, L"name", L"");
        if (name.isEmpty())
            continue;
        XCWString id;
        driver.getChildText(id, L"id", L"");
        const int code = findDriverTypeIndex(id);
        if (code >= 0 && code < kDriverTypeCount)
            m_displayNames[static_cast<size_t>(code)] = name;
    }
    for (const auto& type : kVirtualTypes)
        m_displayNames[static_cast<size_t>(type.code)] = type.name;
    if (m_displayNames[kGenericModbusCode].isEmpty())
        m_displayNames[kGenericModbusCode] = L"Generic Modbus";
    if (m_displayNames[kGenericModbusVantrelCode].isEmpty())
        m_displayNames[kGenericModbusVantrelCode] = L"Generic Modbus from Vantrel";

    const XmlNode* users = programRoot.findNode(L"users");
    if (users != nullptr) {
        m_usersDocument->createRoot(L"users")->copyFrom(*users);
    } else {
        buildDefaultUserParameters(*m_usersDocument);
    }
    return true;
}

void XCTelvaroSetup::clearTempFolders() {
    removeDirectoryTree(m_tempPath, true, true);
    removeDirectoryTree(m_tempImagesPath, true, true);
}
