#include "engine/XCTelvaroSetup.h"

#include <cstring>

#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/ProgramDirectories.h"
#include "foundation/time/XCTimeZone.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

XCTelvaroSetup* g_instance = nullptr;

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
    : m_diskFreeSpace(1048576),
      m_percentDataRemove(10.0f),
      m_programCode(0),
      m_httpPort(80),
      m_maxHttpConnections(8),
      m_usersDocument(new XmlDocument()) {
    g_instance = this;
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

    const XCTimeZone& zone = getCurrentTimeZone();
    m_timeZoneName = zone.isLoaded() ? zone.getName() : XCWString(L"UTC");
}

XCTelvaroSetup::~XCTelvaroSetup() {
    if (g_instance == this)
        g_instance = nullptr;
}

XCTelvaroSetup* XCTelvaroSetup::getInstance() { return g_instance; }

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

bool XCTelvaroSetup::loadProgramDrivers(const XmlNode& programRoot) {
    const XmlNode* drivers = programRoot.findNode(L"drivers");
    if (drivers == nullptr)
        return false;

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
