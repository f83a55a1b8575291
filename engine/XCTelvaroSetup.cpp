/*
 * Holds the process-wide settings and keeps the stored preferences in step with the application
 * document. The constructor fills in defaults, after which loaders overwrite single groups from
 * XML elements. Driver questions are passed on to the driver-type table, and those asked by name
 * are mostly turned into a code first. Preference records live in members guarded by
 * m_preferencesMutex, while the document has its own treeMutex. A setter for the authorization
 * server or event listener stores the record, saves it through editPreferences and puts the old
 * record back when the save fails. The preference lock is released before the tree lock is taken,
 * and neither mutex is recursive, so that order has to stay.
 */
#include "engine/XCTelvaroSetup.h"

#include <cstring>
#include <cwchar>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "foundation/sys/logMessage.h"

#include "engine/DefaultXCFG.h"
#include "foundation/codec/Base64.h"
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

// Each row becomes one "param" element. The MAIL row, for example, gives type "MAIL", textId
// 36227, maxElements 2 and visible true. The two TAG rows allow ten elements and are the hidden
// ones.
const UserParameterRow kUserParameters[] = {
    {L"NAME", 901, 1, true},      {L"DESCRIPTION", 284, 1, true},    {L"MAIL", 36227, 2, true},
    {L"PHONE", 36228, 2, true},   {L"PHONEGSM", 36229, 2, true},     {L"NIF", 36230, 1, true},
    {L"ADDRESS", 36231, 1, true}, {L"ORGANIZATION", 36232, 1, true}, {L"POSITION", 36233, 1, true},
    {L"TAGID", 35194, 10, false}, {L"TAGNAME", 36234, 10, false},
};

// The virtual types, which show their own type name, by code.
const struct {
    // Codes here must lie between 0 and 250, because loadProgramDrivers uses the table entry of
    // each one without testing it for null. The order of the rows does not matter.
    int code;
    const wchar_t* name;
} kVirtualTypes[] = {{246, L"R$CAL"}, {247, L"R$EVE"},  {245, L"R$PKC"},
                     {248, L"R$SYS"}, {249, L"R$DISC"}, {250, L"R$ZONE"}};

// Builds users/parameters/param, with the four values of a row as children of its "param". The
// root is called "users" like the one loadProgramDrivers creates for a catalogue from the program
// file, so readers find the same root either way.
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

// The program code starts at 0, which is neither the parking nor the local variant, until
// setProgramCode is called. The users document starts without content and is filled by
// loadProgramDrivers.
XCTelvaroSetup::XCTelvaroSetup()
    : XCInstancePointer<XCTelvaroSetup>(this), m_diskFreeSpace(1048576), m_percentDataRemove(10.0f),
      m_programCode(0), m_httpPort(80), m_maxHttpConnections(8), m_usersDocument(new XmlDocument()),
      m_driverTypes(new XCDriverTypeTable()), m_smsSizeQueue(128), m_smsConfigured(false), m_rssActive(false),
      m_rssItems(0), m_anonymousUser(L"anonymous"), m_anonymousPassword(L"pelicarts") {
    for (bool& enabled : m_baudSearch)
        enabled = true;

    // Until the engine file names them, the folders are the engine file's
    // own defaults: system paths, which the host root is put in front of
    // when a file is opened. A path relative to the working folder would
    // write outside the host root, wherever the program was started.
    m_cfgPath = L"/mnt/f1/Cfg/";
    m_dataPath = L"/mnt/f1/Data/";
    m_imagesPath = L"/mnt/f1/Images/";
    m_tempPath = L"/mnt/f1/Temp/Cfg/";
    m_tempImagesPath = L"/mnt/f1/Temp/Images/";
    const XCWString share = getShareDirectory();
    m_languagePath = concat(share, L"lng/");
    // No setter exists for this folder, so it is written only here, before other threads can reach
    // the object. That is why its getter reads it without m_foldersMutex, unlike the other
    // folders.
    m_resourcesPath = concat(share, L"resources/");

    m_programName = L"Telvaro";
    m_companyName = L"Brennik";
    m_clientIcon = L"ClientIco.bmp";
    m_splash.image = L"Telvaro.png";
    m_splash.width = 410;
    m_splash.height = 375;
    m_splash.versionX = 14;
    m_splash.versionY = 69;
    // With red in the low byte this reads as red 0x36 (54), green 0x42 (66) and blue 0x4A (74).
    m_splash.versionColour = 0x004A4236;

    m_systemId.generate();

    // The catalogue loader, the gateway children list and every type's
    // record; a missing or malformed description ends the start-up.
    m_driverTypes->load();

    const XCTimeZone& zone = getCurrentTimeZone();
    // The name falls back to UTC when no zone data is loaded, so the setting is not left empty.
    m_timeZoneName = zone.isLoaded() ? zone.getName() : XCWString(L"UTC");

    // Until a document supplies a server, the record points at this machine with port 0, which
    // isAuthorizationServerRemote answers with false. The anonymous pair is copied, so a later
    // setAnonymousUser does not alter this record.
    m_authorizationServer.ip = L"127.0.0.1";
    m_authorizationServer.port = 0;
    m_authorizationServer.user = m_anonymousUser;
    m_authorizationServer.password = m_anonymousPassword;
    m_eventListener.socket = 0;
    m_eventListener.flags = 0;
}

// Defined here and not in the header because the unique_ptr members need the complete XmlDocument
// and XCDriverTypeTable types to delete them, and the header only declares those classes.
XCTelvaroSetup::~XCTelvaroSetup() {}

void XCTelvaroSetup::setProgramCode(uint32_t code) {
    m_programCode = code;
    // The table keeps its own copy of the variant, so it must be told at each change of the code.
    // A code of 0x2000000 turns the parking variant on; 0x4000000 alone, the local bit, leaves it
    // off.
    m_driverTypes->setParkingVariant(isParkingProduct() != 0);
}

void XCTelvaroSetup::renewSystemId() {
    m_systemId.generate();
}

bool XCTelvaroSetup::isBaudSearchEnabled(int index) const {
    // The range tests come first so that a bad index is answered with false before the array is
    // read.
    return index >= 0 && index < kBaudSearchSpeeds && m_baudSearch[index];
}

// The array reference fixes the length at compile time: a caller can pass only an array of exactly
// kBaudSearchSpeeds elements. The answer is true in every case.
bool XCTelvaroSetup::getBaudSearchSpeeds(bool (&enabled)[kBaudSearchSpeeds]) const {
    for (int i = 0; i < kBaudSearchSpeeds; ++i)
        enabled[i] = m_baudSearch[i];
    return true;
}

void XCTelvaroSetup::setBaudSearchEnabled(int index, bool enabled) {
    if (index >= 0 && index < kBaudSearchSpeeds)
        m_baudSearch[index] = enabled;
}

void XCTelvaroSetup::setBaudSearchFromText(const char* text) {
    // The mere presence of "bps4800", with any value, marks the text as a real choice.
    // "bps4800=F&bps9600=T" therefore leaves only 9600 on, while "bps9600=T" alone turns all six
    // on. For a null text chosen is false, and the loop below then never searches the text.
    const bool chosen = text != nullptr && std::strstr(text, "bps4800") != nullptr;
    for (int i = 0; i < kBaudSearchSpeeds; ++i)
        m_baudSearch[i] = !chosen || std::strstr(text, kBaudSwitches[i]) != nullptr;
}

int XCTelvaroSetup::findDriverTypeIndex(const XCWString& name) const {
    return m_driverTypes->findDriverTypeIndex(name);
}

bool XCTelvaroSetup::isDriverTypeCodeAvailable(int code) const {
    return m_driverTypes->isAvailable(code);
}

bool XCTelvaroSetup::isDriverTypeAvailable(const XCWString& name) const {
    return m_driverTypes->isDriverTypeAvailable(name);
}

// Each query by code has a twin by type name that answers as the query for
// the name's code (-1, which every query answers with its default, for a
// name the index does not hold).
#define TELVARO_DRIVER_QUERY(Result, Query)                                                                  \
    Result XCTelvaroSetup::Query(int code) const {                                                           \
        return m_driverTypes->Query(code);                                                                   \
    }                                                                                                        \
    Result XCTelvaroSetup::Query##ByType(const XCWString& name) const {                                      \
        return m_driverTypes->Query(findDriverTypeIndex(name));                                              \
    }

// Each line defines two members: getDriverFamily, for example, gives getDriverFamily(int) and
// getDriverFamilyByType(name). Both must be declared in the class, and the table needs a query of
// the same name that takes a code. A result type with a comma in it would be split into two macro
// arguments, so such a type needs an alias.
TELVARO_DRIVER_QUERY(XCWString, getDriverTypeText)
TELVARO_DRIVER_QUERY(XCWString, getDriverDisplayName)
TELVARO_DRIVER_QUERY(XCWString, getDriverNameAsWritten)
TELVARO_DRIVER_QUERY(XCWString, getDriverFamily)
TELVARO_DRIVER_QUERY(XCWString, getDriverImageLittle)
TELVARO_DRIVER_QUERY(XCWString, getDriverImageMedium)
TELVARO_DRIVER_QUERY(XCWString, getDriverImageLarge)
TELVARO_DRIVER_QUERY(bool, hasAnalogView)
TELVARO_DRIVER_QUERY(bool, hasTextView)
TELVARO_DRIVER_QUERY(bool, hasAdvancedView)
TELVARO_DRIVER_QUERY(bool, hasHTML5MonitorView)
TELVARO_DRIVER_QUERY(const XCTelvaroDriver::ConnectionList*, getDriverConnections)
TELVARO_DRIVER_QUERY(XCTelvaroDriver::AllowedDriverMap, getDriverAllowedChildren)
TELVARO_DRIVER_QUERY(int, getDriverTableEntryField)

#undef TELVARO_DRIVER_QUERY

XCWString XCTelvaroSetup::getDriverImage(int code, bool large) const {
    return m_driverTypes->getDriverImage(code, large);
}

// Written out by hand, as is its twin by code, because the macro handles only queries with a
// single argument.
XCWString XCTelvaroSetup::getDriverImageByType(const XCWString& name, bool large) const {
    return m_driverTypes->getDriverImage(findDriverTypeIndex(name), large);
}

const XCTelvaroDriver* XCTelvaroSetup::getDriverTableEntry(const XCWString& name) const {
    return m_driverTypes->getDriverTableEntry(name);
}

const wchar_t* XCTelvaroSetup::getDriverImageBySize(const XCWString& name, int size) const {
    return m_driverTypes->getDriverImageBySize(name, size);
}

// Names are set in order of precedence: the file's list first, then the virtual types, then the
// registration defaults for types still without a name. The user catalogue comes last and is
// reached only when the root has a "drivers" element.
bool XCTelvaroSetup::loadProgramDrivers(const XmlNode& programRoot) {
    // All names are cleared first, so that a type dropped from the program file does not keep its
    // name from an earlier load. The early return below leaves them cleared, those of the virtual
    // types included.
    for (int code = 0; code < kDriverTypeCount; ++code)
        m_driverTypes->getEntry(code)->setDisplayName(XCWString());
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
        // An id the index does not hold gives code -1, so the entry is tested and the element
        // skipped; the rest of the list is still read.
        if (XCTelvaroDriver* entry = m_driverTypes->getEntry(code))
            entry->setDisplayName(name);
    }
    // This runs after the file's list, so a virtual type shows its type name even when the file
    // gave it another one.
    for (const auto& type : kVirtualTypes)
        m_driverTypes->getEntry(type.code)->setDisplayName(type.name);
    // Types whose registration gives a display name get it when the
    // program file gave none.
    for (const DriverTypeRegistration& type : modelRegistry().all()) {
        if (type.displayNameDefault == nullptr || type.code == DriverTypeRegistration::kNoCode)
            continue;
        XCTelvaroDriver* entry = m_driverTypes->getEntry(type.code);
        if (entry != nullptr && entry->getDisplayName().isEmpty())
            entry->setDisplayName(type.displayNameDefault);
    }

    const XmlNode* users = programRoot.findNode(L"users");
    if (users != nullptr) {
        // The catalogue is copied into the setup's own document, so it does not depend on the
        // program file's tree staying in memory.
        m_usersDocument->createRoot(L"users")->copyFrom(*users);
    } else {
        buildDefaultUserParameters(*m_usersDocument);
    }
    return true;
}

void XCTelvaroSetup::clearTempFolders() {
    removeDirectoryTree(getTempPath(), true, true);
    removeDirectoryTree(getTempImagesPath(), true, true);
}

// ---------------------------------------------------------------------------
// Preferences

namespace {

const wchar_t* const kLoopback = L"127.0.0.1";
const wchar_t* const kAuthorizationUri = L"/services/auth/tagAccess.xml";
const wchar_t* const kListenerUri = L"/services/events/events.xml";

XCWString childText(const XmlNode& node, const wchar_t* name, const wchar_t* defaultValue) {
    XCWString text;
    node.getChildText(text, name, defaultValue);
    return text;
}

// The default stands in for a missing element, not for an unreadable number. "25x" reads as 25,
// while "x25" reads as 0 whatever the default is.
int childDecimal(const XmlNode& node, const wchar_t* name, const wchar_t* defaultValue) {
    const XCWString text = childText(node, name, defaultValue);
    return static_cast<int>(std::wcstol(text.data(), nullptr, 10));
}

// Listener flags are written as "0x" and eight hexadecimal digits. A text
// with that prefix or with a hexadecimal letter reads as hexadecimal; a text
// of decimal digits only, as older documents hold, reads as decimal.
uint32_t parseFlags(const XCWString& text) {
    const wchar_t* p = text.data();
    while (*p == L' ' || *p == L'\t')
        ++p;
    int base = 10;
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
        base = 16;
        p += 2;
    } else {
        // The whole text is scanned, since the letter may come after any number of digits: "100A"
        // must not stop at 100 but read as 0x100A, which is 4106.
        for (const wchar_t* q = p; *q; ++q) {
            if ((*q >= L'a' && *q <= L'f') || (*q >= L'A' && *q <= L'F'))
                base = 16;
        }
    }
    return static_cast<uint32_t>(std::wcstoul(p, nullptr, base));
}

// The prefix is what makes the value survive a reload. 16 is written as "0x00000010"; without the
// "0x" parseFlags would find digits only and read ten.
XCWString formatFlags(uint32_t flags) {
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08X", static_cast<unsigned>(flags));
    return XCWString(text);
}

XCWString formatDecimal(int value) {
    // The longest result, "-2147483648", takes 11 characters and the terminator, so 16 are enough.
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", value);
    return XCWString(text);
}

// The decoded bytes of a base64 text up to the first zero byte; empty, and
// logged without the text, when the text is not base64.
XCString decodeBase64Text(const XCString& text) {
    if (text.isEmpty())
        return XCString();
    const int32_t size = base64DecodedLength(text) + 4;
    // The buffer is zero-filled and has four spare bytes, so the bytes the decoder leaves alone
    // end the text. Setting the last byte to zero afterwards ends it even if the decoder wrote to
    // the very end.
    std::vector<char> bytes(static_cast<size_t>(size), 0);
    if (!base64Decode(bytes.data(), text.data(), size)) {
        logMessage(LogErr, L"SMTP PASSWORD IS NOT BASE64, IGNORED");
        return XCString();
    }
    bytes.back() = '\0';
    return XCString(bytes.data());
}

// Reusing the element keeps repeated saves from piling up copies of it.
XmlNode* findOrAddChild(XmlNode* parent, const wchar_t* name) {
    XmlNode* child = parent->findNode(name);
    return child != nullptr ? child : parent->addChild(name);
}

// Runs edit on the application document's "preferences" (created when
// missing) and saves the document when edit answers true; false, logged,
// when the save failed, and edit's false as it is. The document is held
// exclusively throughout: these edits come from request threads, while
// other requests copy from the tree and a reload may replace it. `absent`
// answers when there is no document with a root.
template <class Edit> bool editPreferences(bool absent, Edit edit) {
    DefaultXCFG* document = DefaultXCFG::getInstance();
    if (document == nullptr)
        return absent;
    // The lock is taken before the root is looked at, because a reload could replace the tree
    // between the two steps. It is held until the save is done, so edit must not lock treeMutex
    // itself, and must not keep node pointers for use after it returns.
    std::unique_lock<std::shared_mutex> tree(document->treeMutex());
    if (!document->hasRoot())
        return absent;
    XmlNode* root = document->getRoot();
    XmlNode* existing = root->findNode(L"preferences");
    // What the preferences held before the edit: a refused edit is undone
    // in memory too, so that a later save never writes it.
    XmlDocument before;
    if (existing != nullptr)
        before.createRoot(L"preferences")->copyFrom(*existing);
    XmlNode* preferences = existing != nullptr ? existing : root->addChild(L"preferences");
    // A false from edit means there is nothing to write, so save is not called. When "preferences"
    // was created just for this edit it is taken out again; otherwise its earlier content is
    // copied back.
    if (!edit(preferences)) {
        if (existing == nullptr)
            root->removeChild(preferences);
        else
            preferences->copyFrom(*before.getRoot());
        return false;
    }
    // A failed save is undone in the same way as a refused edit, which keeps the tree in memory
    // equal to what was last stored.
    if (document->save())
        return true;
    if (existing == nullptr)
        root->removeChild(preferences);
    else
        preferences->copyFrom(*before.getRoot());
    logMessage(LogErr, L"APPLICATION FILE NOT SAVED");
    return false;
}

} // namespace

bool XCTelvaroSetup::loadSmtpSettings(const XmlNode* node) {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    // The flag is cleared first and set again only after every field is read. With a null node the
    // other fields keep their old values, so callers have to go by configured and not by the
    // server name.
    m_smtp.configured = false;
    if (node == nullptr)
        return false;
    node->getChildTextUtf8(m_smtp.from, L"from", "");
    node->getChildTextUtf8(m_smtp.server, L"server", "");
    m_smtp.port = childDecimal(*node, L"port", L"0");
    m_smtp.authenticated = childText(*node, L"authenticated", L"") == XCWString(L"T");
    m_smtp.ssl = childText(*node, L"ssl", L"") == XCWString(L"T");
    // The test runs the other way round from the two above. Those are on only for exactly "T",
    // while the certificate check is off only for exactly "F"; a missing or different text leaves
    // it on.
    m_smtp.tlsCertCheck = !(childText(*node, L"tlsCertCheck", L"") == XCWString(L"F"));
    node->getChildTextUtf8(m_smtp.user, L"user", "");
    m_smtp.sizeQueue = childDecimal(*node, L"sizeQueue", L"128");
    XCString password;
    node->getChildTextUtf8(password, L"password", "");
    m_smtp.password = decodeBase64Text(password);
    m_smtp.configured = true;
    return true;
}

bool XCTelvaroSetup::loadSmsSettings(const XmlNode* node) {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    m_smsConfigured = false;
    if (node == nullptr)
        return false;
    m_smsSizeQueue = childDecimal(*node, L"sizeQueue", L"128");
    m_smsConfigured = true;
    return true;
}

bool XCTelvaroSetup::loadRssSettings(const XmlNode* node) {
    if (node == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    m_rssActive = childText(*node, L"active", L"") == XCWString(L"T");
    m_rssItems = childDecimal(*node, L"items", L"0");
    m_rssUrl = childText(*node, L"url", L"");
    return true;
}

bool XCTelvaroSetup::loadAuthorizationServer(const XmlNode* node) {
    if (node == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    AuthorizationServer& server = m_authorizationServer;
    server.ip = childText(*node, L"ip", kLoopback);
    server.port = childDecimal(*node, L"socket", L"0");
    // The members are read directly because getAnonymousUser would lock m_preferencesMutex a
    // second time in the same thread. The lock held here also keeps the text behind data() valid
    // during the call.
    server.user = childText(*node, L"user", m_anonymousUser.data());
    server.password = childText(*node, L"password", m_anonymousPassword.data());
    server.name = childText(*node, L"name", L"");
    server.id = childText(*node, L"id", L"");
    server.uri = childText(*node, L"uri", kAuthorizationUri);
    return true;
}

bool XCTelvaroSetup::loadEventListener(const XmlNode* node) {
    // The element is read into a local record before the lock is taken, since readEventListener
    // locks the same mutex itself. The finished record then replaces the old one in one step.
    EventListener listener;
    if (!readEventListener(node, listener))
        return false;
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    m_eventListener = listener;
    return true;
}

bool XCTelvaroSetup::readEventListener(const XmlNode* node, EventListener& listener) const {
    if (node == nullptr)
        return false;
    // Nothing of the setup is written here; the lock protects the anonymous user and password that
    // serve as defaults.
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    listener.name = childText(*node, L"name", L"");
    listener.id = childText(*node, L"id", L"");
    listener.ip = childText(*node, L"ip", kLoopback);
    listener.socket = childDecimal(*node, L"socket", L"0");
    listener.uri = childText(*node, L"uri", kListenerUri);
    listener.user = childText(*node, L"user", m_anonymousUser.data());
    listener.password = childText(*node, L"password", m_anonymousPassword.data());
    // An element without "flags" gets every bit set and so matches an event type with any bit at
    // all. This differs from the constructor and resetEventListener, whose 0 matches none.
    listener.flags = parseFlags(childText(*node, L"flags", L"0xFFFFFFFF"));
    return true;
}

XCTelvaroSetup::SmtpSettings XCTelvaroSetup::getSmtpSettings() const {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    // The whole record is copied under one lock, so server, user and password come from the same
    // load.
    return m_smtp;
}

int XCTelvaroSetup::getSmsSizeQueue() const {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    return m_smsSizeQueue;
}

bool XCTelvaroSetup::isSmsConfigured() const {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    return m_smsConfigured;
}

bool XCTelvaroSetup::isRssActive() const {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    return m_rssActive;
}

int XCTelvaroSetup::getRssItems() const {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    return m_rssItems;
}

XCWString XCTelvaroSetup::getRssUrl() const {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    return m_rssUrl;
}

bool XCTelvaroSetup::setAuthorizationServer(const AuthorizationServer& server) {
    // The old record is kept for the case that the save fails. The new one must be stored first,
    // because saveAuthorizationServer takes what it writes from the member, and the inner scope
    // ends the lock before that call locks again.
    AuthorizationServer before;
    {
        std::lock_guard<std::mutex> guard(m_preferencesMutex);
        before = m_authorizationServer;
        m_authorizationServer = server;
    }
    // The save also answers true when there is no application document with a root. The new record
    // then stays in force in memory only.
    if (saveAuthorizationServer())
        return true;
    // Refused: the setting in force stays the saved one.
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    m_authorizationServer = before;
    return false;
}

void XCTelvaroSetup::getAuthorizationServer(AuthorizationServer& out) const {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    out = m_authorizationServer;
}

bool XCTelvaroSetup::isAuthorizationServerRemote() const {
    AuthorizationServer server;
    getAuthorizationServer(server);
    // The address is compared as text, and only these two spellings count as loop-back. Any other
    // text, an empty one included, is answered with true whatever the port is.
    if (!(server.ip == XCWString(kLoopback)) && !(server.ip == XCWString(L"localhost")))
        return true;
    // With our HTTP port at 80, a loop-back server on port 0 (none set) or 80 is this program
    // itself and gives false, while port 8080 gives true.
    return server.port > 0 && server.port != m_httpPort;
}

// User, password, name, id and uri stay empty in the new record; the anonymous defaults are not
// filled in here. The record goes through the setter, so it is saved and is rolled back on
// failure.
bool XCTelvaroSetup::resetAuthorizationServer() {
    AuthorizationServer server;
    server.ip = kLoopback;
    server.port = 0;
    return setAuthorizationServer(server);
}

bool XCTelvaroSetup::setEventListener(const EventListener& listener) {
    // Same sequence as setAuthorizationServer: keep the old record, store the new one, release the
    // lock, save, and restore if the save is refused.
    EventListener before;
    {
        std::lock_guard<std::mutex> guard(m_preferencesMutex);
        before = m_eventListener;
        m_eventListener = listener;
    }
    if (saveEventListener())
        return true;
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    m_eventListener = before;
    return false;
}

void XCTelvaroSetup::getEventListener(EventListener& out) const {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    out = m_eventListener;
}

bool XCTelvaroSetup::resetEventListener() {
    EventListener listener;
    listener.ip = kLoopback;
    listener.socket = 0;
    // With no bit set, no event type can share one, so nothing is sent to the listener after a
    // reset.
    listener.flags = 0;
    return setEventListener(listener);
}

bool XCTelvaroSetup::saveAuthorizationServer() {
    // The copy is taken before editPreferences locks the tree, so m_preferencesMutex is not held
    // while this thread waits for a reload or another request to release it.
    AuthorizationServer server;
    getAuthorizationServer(server);
    return editPreferences(true, [&server](XmlNode* preferences) {
        XmlNode* node = findOrAddChild(preferences, L"authorizationServer");
        node->setChildText(L"ip", server.ip);
        node->setChildText(L"socket", formatDecimal(server.port));
        node->setChildText(L"user", server.user);
        node->setChildText(L"password", server.password);
        node->setChildText(L"name", server.name);
        node->setChildText(L"id", server.id);
        node->setChildText(L"uri", server.uri);
        return true;
    });
}

// Returns the first match in document order. A listener without an "id" counts as having an empty
// one, so an empty id finds it. The pointer leads into the live tree, so the caller must hold the
// tree's lock for as long as it uses the result.
XmlNode* XCTelvaroSetup::findDeviceListener(XmlNode* preferences, const XCWString& id) {
    if (preferences == nullptr)
        return nullptr;
    XmlNode* listeners = preferences->findNode(L"deviceListeners");
    if (listeners == nullptr)
        return nullptr;
    for (auto child = listeners->childrenBegin(); child != listeners->childrenEnd(); ++child) {
        if ((*child)->getName() == XCWString(L"deviceListener") && childText(**child, L"id", L"") == id)
            return *child;
    }
    return nullptr;
}

bool XCTelvaroSetup::saveEventListener() {
    EventListener listener;
    getEventListener(listener);
    return editPreferences(true, [&listener](XmlNode* preferences) {
        // A listener with the same id is updated in place. A record with an id not yet in the list
        // is added beside the others, which keep their content.
        XmlNode* node = findDeviceListener(preferences, listener.id);
        if (node == nullptr)
            node = findOrAddChild(preferences, L"deviceListeners")->addChild(L"deviceListener");
        node->setChildText(L"name", listener.name);
        node->setChildText(L"id", listener.id);
        node->setChildText(L"ip", listener.ip);
        node->setChildText(L"socket", formatDecimal(listener.socket));
        node->setChildText(L"uri", listener.uri);
        node->setChildText(L"user", listener.user);
        node->setChildText(L"password", listener.password);
        node->setChildText(L"flags", formatFlags(listener.flags));
        return true;
    });
}

bool XCTelvaroSetup::removeDeviceListener(const XmlNode* listener) {
    if (listener == nullptr)
        return false;
    // The id is copied before the edit starts, because the element passed in may belong to the
    // very tree that is about to change.
    const XCWString id = childText(*listener, L"id", L"");
    // With no document there is no listener to find, so the answer is false here, while the two
    // saves and removeAllDeviceListeners answer true in that case.
    return editPreferences(false, [&id](XmlNode* preferences) {
        XmlNode* found = findDeviceListener(preferences, id);
        if (found == nullptr)
            return false;
        preferences->removeChild(found);
        return true;
    });
}

bool XCTelvaroSetup::removeAllDeviceListeners() {
    // The edit answers true even when there was no such element, so a document with a root is
    // saved either way.
    return editPreferences(true, [](XmlNode* preferences) {
        preferences->removeChildren(L"deviceListeners");
        return true;
    });
}

bool XCTelvaroSetup::hasDeviceListeners() const {
    const DefaultXCFG* document = DefaultXCFG::getInstance();
    if (document == nullptr)
        return false;
    // A shared lock is enough for reading: several readers may hold it together, while an edit or
    // a save keeps them waiting.
    std::shared_lock<std::shared_mutex> tree(document->treeMutex());
    return document->findNode(L"preferences/deviceListeners") != nullptr;
}

XCWString XCTelvaroSetup::getAnonymousUser() const {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    return m_anonymousUser;
}

// The new name serves as default for elements loaded from now on. Authorization server and
// listener records already in memory keep the user they were given.
void XCTelvaroSetup::setAnonymousUser(const XCWString& user) {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    m_anonymousUser = user;
}

XCWString XCTelvaroSetup::getAnonymousPassword() const {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    return m_anonymousPassword;
}

void XCTelvaroSetup::setAnonymousPassword(const XCWString& password) {
    std::lock_guard<std::mutex> guard(m_preferencesMutex);
    m_anonymousPassword = password;
}

bool XCTelvaroSetup::copyDeviceNode(const XCWString& idOrName, XmlDocument& out) const {
    // Clearing first means that a caller who gets false holds an empty document, not the device of
    // an earlier call.
    out.clear();
    const DefaultXCFG* document = DefaultXCFG::getInstance();
    if (document == nullptr)
        return false;
    std::shared_lock<std::shared_mutex> tree(document->treeMutex());
    const XmlNode* device = document->findDeviceNode(idOrName);
    if (device == nullptr)
        return false;
    XmlNode* root = out.createRoot(L"device");
    if (root == nullptr)
        return false;
    root->copyFrom(*device);
    // This needs the original device node as well as the copy, so it must run before the shared
    // lock is released. Afterwards the caller's document stands on its own and can be used without
    // a lock.
    document->restorePackedLists(*device, *root);
    return true;
}
