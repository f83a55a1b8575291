#include "drivers/charge_points/ChargePointAuxFile.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "drivers/framework/DriverSettings.h"
#include "foundation/text/FileLookup.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

// One mutex per file path, for the life of the process.
std::mutex& auxFileMutex(const XCWString& path) {
    static std::mutex tableMutex;
    static std::map<std::wstring, std::unique_ptr<std::mutex>> table;
    std::lock_guard<std::mutex> hold(tableMutex);
    std::unique_ptr<std::mutex>& entry = table[std::wstring(path.data())];
    if (!entry)
        entry.reset(new std::mutex());
    return *entry;
}

// The caller holds the file's mutex. False when a missing file could not
// be made.
bool loadAuxFile(XmlDocument& document, const XCWString& path) {
    if (document.load(path.data()) && document.hasRoot())
        return true;
    document.clear();
    document.createRoot(L"main");
    return document.saveAs(path.data());
}

} // namespace

XCWString ChargePointAuxFile::pathFor(const XCWString& driverId) {
    const DriverSettings* settings = DriverSettings::getInstance();
    if (settings == nullptr || !isFolderBoundName(driverId))
        return XCWString();
    XCWString path = settings->getCfgPath();
    if (path.isEmpty())
        return path;
    path += driverId;
    path += L".xaux";
    return path;
}

bool ChargePointAuxFile::update(const XCWString& path, const std::function<bool(XmlNode& root)>& change) {
    if (path.isEmpty())
        return false;
    std::lock_guard<std::mutex> hold(auxFileMutex(path));
    XmlDocument document;
    loadAuxFile(document, path);
    if (!change(*document.getRoot()))
        return false;
    return document.saveAs(path.data());
}

bool ChargePointAuxFile::read(const XCWString& path, const std::function<void(const XmlNode& root)>& read) {
    if (path.isEmpty())
        return false;
    std::lock_guard<std::mutex> hold(auxFileMutex(path));
    XmlDocument document;
    const bool made = loadAuxFile(document, path);
    read(*document.getRoot());
    return made;
}
