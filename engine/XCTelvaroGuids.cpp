#include "engine/XCTelvaroGuids.h"

#include "engine/XCTelvaroSetup.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

#define WIDEN2(x) L##x
#define WIDEN(x) WIDEN2(x)
#define WFILE WIDEN(__FILE__)

namespace {

const wchar_t* const kKindNames[XCTelvaroGuids::KindCount] = {
    L"application",  L"authoritation",   L"calculatedVariables",
    L"commsystem",   L"devices",         L"devicesTree",
    L"devicesUnits", L"devicesViews",    L"discriminators",
    L"events",       L"eventsCalendars", L"images",
    L"parking",      L"preferences",     L"reports",
    L"scadas",       L"styles",          L"reportsTree",
    L"scadasTree",   L"imagesTree",      L"usersDataBase",
    L"zones",        L"qRXCalendars"};

bool isParking() {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    return setup != nullptr && setup->isParkingProduct() != 0;
}

} // namespace

XCTelvaroGuids::XCTelvaroGuids() : XCInstancePointer(this) {
    for (XCGuid& guid : m_guids)
        guid.setNull();
}

XCTelvaroGuids::~XCTelvaroGuids() = default;

bool XCTelvaroGuids::isAvailable(int kind) const {
    if (kind < 0 || kind >= KindCount) {
        logMessage(LogEmerg, L"%ls (%d): IS ALLOWED INVALID RESOURCE", WFILE, __LINE__);
        return false;
    }
    return kind != Parking || isParking();
}

XCGuid XCTelvaroGuids::getGuid(int kind) const {
    if (!isAvailable(kind))
        return XCGuid::nullGuid();
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_guids[kind];
}

XCWString XCTelvaroGuids::getKindName(int kind) const {
    return isAvailable(kind) ? XCWString(kKindNames[kind]) : XCWString();
}

void XCTelvaroGuids::setGuid(int kind, const XCGuid& guid, bool save) {
    if (!isAvailable(kind))
        return;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_guids[kind] = guid;
    }
    if (save)
        saveGuid(kind);
}

void XCTelvaroGuids::renewGuid(int kind, bool save) {
    if (kind < 0 || kind >= KindCount) {
        isAvailable(kind); // logs the invalid kind
        return;
    }
    if (!isAvailable(kind)) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_guids[kind].setNull();
        return;
    }
    setGuid(kind, XCGuid::makeRandom(), save);
}

XCWString XCTelvaroGuids::filePath() const {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    const XCWString folder = setup != nullptr ? setup->getCfgPath() : XCWString();
    return concat(folder, L"default.xgid");
}

void XCTelvaroGuids::openFile(XmlDocument& document) const {
    const XCWString path = filePath();
    if (!document.load(path.data()) || !document.hasRoot()) {
        document.createRoot(L"guids");
        document.setPath(path.data());
    }
}

void XCTelvaroGuids::writeKind(XmlDocument& document, int kind) const {
    document.getRoot()->setChildGuid(kKindNames[kind], m_guids[kind]);
}

bool XCTelvaroGuids::saveGuid(int kind) {
    if (!isAvailable(kind))
        return false;
    std::lock_guard<std::mutex> guard(m_mutex);
    XmlDocument document;
    openFile(document);
    writeKind(document, kind);
    if (document.save())
        return true;
    logMessage(LogErr, L"STAMP FILE NOT SAVED");
    return false;
}

bool XCTelvaroGuids::writeAvailable(XmlDocument& document) const {
    for (int kind = 0; kind < KindCount; ++kind) {
        if (isAvailable(kind))
            writeKind(document, kind);
    }
    if (document.save())
        return true;
    logMessage(LogErr, L"STAMP FILE NOT SAVED");
    return false;
}

bool XCTelvaroGuids::saveAll() {
    std::lock_guard<std::mutex> guard(m_mutex);
    XmlDocument document;
    openFile(document);
    return writeAvailable(document);
}

bool XCTelvaroGuids::load() {
    std::lock_guard<std::mutex> guard(m_mutex);
    XmlDocument document;
    openFile(document);
    const XmlNode* root = document.getRoot();
    bool changed = false;
    wchar_t nullBuffer[40];
    const XCWString nullText(XCGuid::nullGuid().toTextW(nullBuffer, 40));
    for (int kind = 0; kind < KindCount; ++kind) {
        if (!isAvailable(kind))
            continue;
        XCWString text;
        root->getChildText(text, kKindNames[kind], L"");
        XCGuid guid;
        guid.parse(text);
        if (guid.isNull()) {
            if (kind != Application) {
                guid = XCGuid::makeRandom();
                changed = true;
            } else if (!(text == nullText)) {
                changed = true; // missing or malformed: written as the null GUID
            }
        }
        m_guids[kind] = guid;
    }
    if (changed) {
        // The new stamps go into the file, so that a restart shows the same
        // ones instead of making every client read everything again.
        writeAvailable(document);
    }
    return true;
}
