/*
 * Keeps one record per driver-type code in an array indexed directly by the code, and answers
 * queries on it. Loading fills the gateway children list first, then hands the records to the
 * loader in code order; the loader is kept so that one entry can be registered again later.
 * Queries by name turn the name into a code through the type index and go on as queries by code,
 * an unknown name travelling on as -1. Most field queries pass through available(), where a null
 * selects the default; the raw record, the name and the model number check only the range.
 */
#include "drivers/framework/XCDriverTypeTable.h"

#include <atomic>
#include <string>

#include "drivers/framework/DriverTypeEntry.h"
#include "drivers/framework/DriverTypeIndex.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCTelvaroDriverLoader.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ProgramDirectories.h"
#include "foundation/sys/UnusableFileError.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextIds.h"

namespace {

// Used as an index into the records without a range check, so it must stay below CodeCount.
const int32_t kComUdpCode = 69;
// Inclusive upper bound for hasHTML5MonitorView: codes 245 to 250 get false whatever their records
// hold.
const int32_t kLastViewCode = 244;

const wchar_t kDefaultFamily[] = L"OTHERS";
const wchar_t kDefaultImageLittle[] = L"SYSTEM-null_16.png";
const wchar_t kDefaultImageMedium[] = L"SYSTEM-null_50.png";
const wchar_t kDefaultImageLarge[] = L"SYSTEM-null_100.png";

// A wide name cut to one byte per character, as the index holds names.
XCString narrowBytes(const XCWString& wide) {
    // The cast keeps the low byte alone: 0x0141 would become 0x41, the letter A.
    // findDriverTypeIndex therefore calls isAsciiName before it narrows a name.
    XCString narrow;
    for (int32_t i = 0; i < wide.length(); ++i)
        narrow.appendChar(static_cast<char>(wide.data()[i]));
    return narrow;
}

// Type names are ASCII; a name with any other character would, cut to
// bytes, pass for another type's name.
bool isAsciiName(const XCWString& name) {
    // The unsigned cast matters where wchar_t is signed: a negative character becomes a large
    // number and is refused too. An empty name passes and is left to the index.
    for (int32_t i = 0; i < name.length(); ++i)
        if (static_cast<uint32_t>(name.data()[i]) > 0x7F)
            return false;
    return true;
}

// Shared by load and unreadableGatewayChildrenFile, so that the check and the real load look at
// the same file.
XCWString gatewayChildrenPath() {
    return getShareDirectory() + L"driverJson/GatewaysAllowedSons.json";
}

// The gateway children list from the "allowedDrivers" array of the file;
// true when the list was filled.
bool loadGatewayChildren(const XCWString& path) {
    JsonDocument document;
    if (!document.loadWhole(path.data())) {
        XCString utf8;
        wideToUtf8(utf8, path);
        const std::string message =
            std::string("File '") + utf8.data() + "' is missing or has incorrect format!";
        throw UnusableFileError(utf8.data(), JsonDocument::fileRefusal(utf8.data()), message.c_str());
    }
    // The first child named "allowedDrivers" wins and a second one is ignored. A file that parses
    // but lacks it is no error: the result is false and the gateway children list stays as it was.
    const JsonValue* root = document.getRoot();
    const JsonValue* names = nullptr;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
        if ((*it)->getName().equals(L"allowedDrivers")) {
            names = *it;
            break;
        }
    if (!names)
        return false;
    // Collected locally and handed over only after the loop, so a name that throws half-way leaves
    // the shared list untouched.
    DriverTypeEntryList list;
    for (auto it = names->childrenBegin(); it != names->childrenEnd(); ++it)
        list.emplace_back(narrowBytes((*it)->getString()));
    // An empty array still replaces the shared list, with an empty one. The false returned then
    // tells the destructor that there is nothing to clear.
    setAllowedDriverList(list);
    return !list.empty();
}

} // namespace

XCDriverTypeTable::XCDriverTypeTable()
    : XCInstancePointer<XCDriverTypeTable>(this, false), m_entries(new XCTelvaroDriver[CodeCount]),
      m_parking(false), m_filledGatewayChildren(false) {
    // Published last, once the records and flags exist, so that whoever obtains the instance finds
    // them initialised.
    publishInstance();
}

XCDriverTypeTable::~XCDriverTypeTable() {
    // The gateway children list lives as long as the table that filled it.
    if (m_filledGatewayChildren)
        clearAllowedDriverList();
    // Done in the destructor's body, while the records still exist; the members are destroyed only
    // after it.
    withdrawInstance();
}

void XCDriverTypeTable::load() {
    m_loader.reset(new XCTelvaroDriverLoader);

    const XCWString path = gatewayChildrenPath();
    logMessage(LogEmerg, L"Loading gateway driver sons information '%ls'", path.data());
    // An exception here leaves load before the loop below, so no record has been registered by
    // this call and the flag keeps its former value.
    m_filledGatewayChildren = loadGatewayChildren(path);

    for (uint32_t code = 0; code < static_cast<uint32_t>(CodeCount); ++code)
        m_loader->loadDriverCatalogue(code, m_entries[code], m_parking);
}

// Parses the file and throws the result away, so the children list is not touched. It covers
// reading and parsing only: a missing "allowedDrivers" array or a name unknown to the index is not
// reported here.
std::string XCDriverTypeTable::unreadableGatewayChildrenFile() {
    const XCWString path = gatewayChildrenPath();
    JsonDocument document;
    if (document.loadWhole(path.data()))
        return std::string();
    XCString utf8;
    wideToUtf8(utf8, path);
    return std::string(utf8.data()) + ": " + JsonDocument::fileRefusal(utf8.data());
}

// Before load there is no loader, so only the flag is stored and load passes it to every
// registration. Afterwards one entry is registered again; availability needs no rerun, because
// isAvailable reads the flag on each call.
void XCDriverTypeTable::setParkingVariant(bool parking) {
    m_parking = parking;
    if (m_loader)
        m_loader->loadDriverCatalogue(kComUdpCode, m_entries[kComUdpCode], m_parking);
}

bool XCDriverTypeTable::isAvailable(int32_t code) const {
    // This check also protects available(), which indexes the records on the strength of a true
    // result, and it turns the -1 of a failed name look-up into false.
    if (code < 0 || code >= CodeCount)
        return false;
    const DriverTypeRegistration* registration = modelRegistry().byCode(code);
    if (registration == nullptr)
        return true;
    switch (registration->available) {
    case DriverTypeRegistration::NeverAvailable:
        return false;
    case DriverTypeRegistration::OutsideParkingOnly:
        return !m_parking;
    case DriverTypeRegistration::ParkingOnly:
        return m_parking;
    // Leaves the switch for the final true, which also answers for a value that matches no case.
    case DriverTypeRegistration::Available:
        break;
    }
    return true;
}

// The pointer leads into the table's own array: it is valid until the table is destroyed, and
// setParkingVariant can have the record of code 69 registered again behind it.
XCTelvaroDriver* XCDriverTypeTable::getEntry(int32_t code) {
    return (code >= 0 && code < CodeCount) ? &m_entries[code] : nullptr;
}

const XCTelvaroDriver* XCDriverTypeTable::getEntry(int32_t code) const {
    return (code >= 0 && code < CodeCount) ? &m_entries[code] : nullptr;
}

// Needs no range check of its own, since isAvailable has already refused every code outside the
// array.
const XCTelvaroDriver* XCDriverTypeTable::available(int32_t code) const {
    return isAvailable(code) ? &m_entries[code] : nullptr;
}

int32_t XCDriverTypeTable::findDriverTypeIndex(const XCWString& name) {
    // Two failures meet at the log line below: a non-ASCII name skips the look-up, and a name the
    // index lacks makes it throw. Exceptions of other types pass through to the caller.
    try {
        if (isAsciiName(name))
            return driverTypeIndex(narrowBytes(name));
    } catch (const Domain::CoreExceptionNS::CoreException&) {
    }
    logMessage(LogErr, L"Driver '%ls' not found! Not supported in this code release!", name.data());
    return -1;
}

const XCTelvaroDriver* XCDriverTypeTable::getDriverTableEntry(const XCWString& name) const {
    return getEntry(findDriverTypeIndex(name));
}

bool XCDriverTypeTable::isDriverTypeAvailable(const XCWString& name) const {
    return isAvailable(findDriverTypeIndex(name));
}

XCWString XCDriverTypeTable::getDriverIcon(const XCWString& name, int32_t size) const {
    const wchar_t* icon = getDriverImageBySize(name, size);
    return XCWString(icon != nullptr ? icon : L"");
}

// Two methods differ only in capitals: Html5 takes a type name, HTML5 takes a code.
bool XCDriverTypeTable::hasHtml5MonitorView(const XCWString& name) const {
    return hasHTML5MonitorView(findDriverTypeIndex(name));
}

const wchar_t* XCDriverTypeTable::getDriverImageBySize(const XCWString& name, int32_t size) const {
    // The look-up comes before the size is examined, so an unknown name is logged even when the
    // size then gives null.
    const XCTelvaroDriver* entry = available(findDriverTypeIndex(name));
    switch (size) {
    case 0:
        return entry ? entry->getImageLittle().data() : kDefaultImageLittle;
    case 1:
        return entry ? entry->getImageMedium().data() : kDefaultImageMedium;
    case 2:
        return entry ? entry->getImageLarge().data() : kDefaultImageLarge;
    default:
        return nullptr;
    }
}

XCWString XCDriverTypeTable::getDriverTypeText(int32_t code) const {
    const XCTelvaroDriver* entry = available(code);
    return entry ? entry->getType() : XCWString();
}

XCWString XCDriverTypeTable::getDriverDisplayName(int32_t code) const {
    const XCWString name = getDriverNameAsWritten(code);
    int32_t id = 0;
    // A name that is not a text id, the empty one included, is returned unchanged; the language
    // table is consulted only for an id.
    if (!readStringId(name, id))
        return name;
    XCWString text;
    return getLanguageString(id, text);
}

XCWString XCDriverTypeTable::getDriverNameAsWritten(int32_t code) const {
    // Uses getEntry, not available(): for code 164 in the parking variant the name still comes
    // back, while getDriverTypeText gives an empty text.
    const XCTelvaroDriver* entry = getEntry(code);
    return entry ? entry->getDisplayName() : XCWString();
}

XCWString XCDriverTypeTable::getDriverFamily(int32_t code) const {
    const XCTelvaroDriver* entry = available(code);
    return entry ? entry->getFamily() : XCWString(kDefaultFamily);
}

XCWString XCDriverTypeTable::getDriverImageLittle(int32_t code) const {
    const XCTelvaroDriver* entry = available(code);
    return entry ? entry->getImageLittle() : XCWString(kDefaultImageLittle);
}

XCWString XCDriverTypeTable::getDriverImageMedium(int32_t code) const {
    const XCTelvaroDriver* entry = available(code);
    return entry ? entry->getImageMedium() : XCWString(kDefaultImageMedium);
}

XCWString XCDriverTypeTable::getDriverImageLarge(int32_t code) const {
    const XCTelvaroDriver* entry = available(code);
    return entry ? entry->getImageLarge() : XCWString(kDefaultImageLarge);
}

XCWString XCDriverTypeTable::getDriverImage(int32_t code, bool large) const {
    return large ? getDriverImageLarge(code) : getDriverImageLittle(code);
}

bool XCDriverTypeTable::hasAnalogView(int32_t code) const {
    const XCTelvaroDriver* entry = available(code);
    return entry && entry->hasAnalogView();
}

bool XCDriverTypeTable::hasTextView(int32_t code) const {
    const XCTelvaroDriver* entry = available(code);
    return entry && entry->hasTextView();
}

bool XCDriverTypeTable::hasAdvancedView(int32_t code) const {
    const XCTelvaroDriver* entry = available(code);
    return entry && entry->hasAdvancedView();
}

bool XCDriverTypeTable::hasHTML5MonitorView(int32_t code) const {
    const XCTelvaroDriver* entry = available(code);
    // Code 245 in the parking variant shows why the bound is tested as well: the type is available
    // and has an entry, yet 245 exceeds 244 and the answer is false.
    return entry && code <= kLastViewCode && entry->hasHTML5MonitorView();
}

const XCTelvaroDriver::ConnectionList* XCDriverTypeTable::getDriverConnections(int32_t code) const {
    const XCTelvaroDriver* entry = available(code);
    // The address of the record's own list, not a copy, so it must not outlive the table. Null
    // means not available; an available type without connections gives an empty list instead.
    return entry ? &entry->getConnections() : nullptr;
}

XCTelvaroDriver::AllowedDriverMap XCDriverTypeTable::getDriverAllowedChildren(int32_t code) const {
    const XCTelvaroDriver* entry = available(code);
    return entry ? entry->getAllowedDrivers() : XCTelvaroDriver::AllowedDriverMap();
}

int32_t XCDriverTypeTable::getDriverTableEntryField(int32_t code) const {
    const XCTelvaroDriver* entry = getEntry(code);
    // Since this reads through getEntry, a model number does not imply that the type is available;
    // callers that care must ask isAvailable.
    return entry ? entry->getModelCode() : -1;
}
