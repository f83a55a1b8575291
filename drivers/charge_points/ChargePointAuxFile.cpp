#include "drivers/charge_points/ChargePointAuxFile.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "drivers/framework/DriverSettings.h"
#include "foundation/sys/WidePath.h"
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

// The text with each tag named by a bare number ("<1>", "</1>", as the plug
// records were written before) named "plug<number>" instead, which XML
// reads; false when it holds no such tag.
bool renameNumberTags(std::string& text) {
    std::string out;
    bool renamed = false;
    for (size_t at = 0; at < text.size();) {
        const size_t open = text.find('<', at);
        if (open == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, open - at + 1);
        size_t name = open + 1;
        if (name < text.size() && text[name] == '/')
            out += text[name++];
        size_t end = name;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end > name && end < text.size() && text[end] == '>') {
            out += "plug";
            renamed = true;
        }
        out.append(text, name, end - name);
        at = end;
    }
    if (renamed)
        text.swap(out);
    return renamed;
}

// A file of the earlier form, read with its plug records renamed; the next
// save writes the new names.
bool loadEarlierAuxFile(XmlDocument& document, const XCWString& path) {
    std::string host;
    if (!widePathToHost(path, host))
        return false;
    std::ifstream in(host, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    if (!in || !renameNumberTags(text) || !document.parse(text.c_str()) || !document.hasRoot())
        return false;
    document.setPath(path.data());
    return true;
}

// The caller holds the file's mutex. False when a missing file could not
// be made.
bool loadAuxFile(XmlDocument& document, const XCWString& path) {
    if (document.load(path.data()) && document.hasRoot())
        return true;
    if (!document.parseFailure().isEmpty() && loadEarlierAuxFile(document, path))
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
