// The mirror of a remote server's configuration kept by a remote engine
// driver with automaticVars on: the configuration check, the mirrored
// devices and variables in the auxiliary file, the data files of mirrored
// devices, and the pruning of what the remote server mirrors of this one.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <set>
#include <string>

#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/RemoteMirrorBound.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/remote_engines/RemoteEngineXml.h"
#include "drivers/remote_engines/XCDriverVirtualEngine.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/sys/logMessage.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/xml/ResolveTextXml.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Looks at direct children and not deeper; pruneLoopedDevices uses it to decide whether an element
// is worth descending into.
bool mirrorHasChildNamed(const XmlNode* node, const wchar_t* name) {
    for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
        if ((*it)->getName().equals(name))
            return true;
    return false;
}

void mirrorAddOnce(std::vector<XCWString>& list, const XCWString& text) {
    for (const XCWString& have : list)
        if (have == text)
            return;
    list.push_back(text);
}

// -1 for an empty text or one with anything after the number: "2024" gives 2024, "12a" gives -1.
// Callers take any negative result as no number and skip the folder.
int mirrorDecimal(const XCWString& text) {
    if (text.isEmpty())
        return -1;
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.data(), &end, 10);
    return end != nullptr && *end == 0 ? static_cast<int>(value) : -1;
}

// Existence is tested by opening for reading, so a file that cannot be read counts as absent.
bool mirrorFileExists(const XCWString& path) {
    FILE* file = fopenW(path, XCWString(L"rb"));
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

// The entries of a folder (plain files, or folders) by name.
std::vector<XCWString> mirrorListFolder(const XCWString& folder, bool folders) {
    // The list is complete before it is returned, so callers may rename and remove files while
    // going through it. The folder must end with its separator, since the pattern is added
    // directly; nothing found gives an empty list.
    std::vector<XCWString> out;
    XCFileFind find;
    XCWString pattern = folder;
    pattern += L"*";
    if (!find.findFile(pattern))
        return out;
    bool more;
    do {
        // The step comes before the name is read, and its result tells whether another entry
        // follows. The current entry is therefore handled before the loop ends, or the last one
        // would be lost.
        more = find.findNextFile();
        if (find.isDots() || find.isDirectory() != folders)
            continue;
        out.push_back(find.getFileName());
    } while (more);
    return out;
}

// A remote variable with at least one of these set to "T" is mirrored. hasDiscriminable is copied
// with the others but does not by itself bring a variable in.
const wchar_t* const kMirrorFlags[] = {L"hasScada",  L"hasReport", L"hasEvent", L"hasForced", L"hasGSTD",
                                       L"hasTMEKES", L"hasTEVE",   L"hasTMOV",  L"hasWATT",   L"hasCLW",
                                       L"hasTCLW",   L"hasTCPLC",  L"hasTLOG",  L"hasGDEVQ",  L"hasGXFO3"};

const wchar_t* const kMirrorCopiedFlags[] = {L"hasScada",  L"hasReport", L"hasEvent",  L"hasDiscriminable",
                                             L"hasForced", L"hasGSTD",   L"hasTMEKES", L"hasTEVE",
                                             L"hasTLOG",   L"hasTMOV",   L"hasWATT",   L"hasCLW",
                                             L"hasTCLW",   L"hasTCPLC",  L"hasGDEVQ",  L"hasGXFO3"};

// The fields a merge brings up to date in a variable already mirrored. guid, id, varType and
// varCode are not among them, so a merge of these fields leaves them as stored. A new field in
// mirrorFillVariable needs an entry here to reach existing variables; valueInfo is compared apart.
const wchar_t* const kMirrorMergedFields[] = {
    L"name",     L"description",      L"sampleMode",  L"units",    L"save",
    L"wr",       L"precision",        L"unitsFactor", L"hasScada", L"hasReport",
    L"hasEvent", L"hasDiscriminable", L"hasForced",   L"hasGSTD",  L"hasTEVE",
    L"hasTLOG",  L"hasTMOV",          L"hasWATT",     L"hasCLW",   L"hasTCLW",
    L"hasTCPLC", L"hasTMEKES",        L"hasGDEVQ",    L"hasGXFO3", L"displayPrecision"};

// Status names that pruneLoopedDevices counts as a fault when it sums up the local devices it
// removes from a branch.
const char* const kMirrorFaultStatuses[] = {"STATUS_OK_ERROR",  "STATUS_BADCONNECTION", "STATUS_TIMEOUT",
                                            "STATUS_BADDEVICE", "STATUS_BADPHASE",      "STATUS_BADVERSION",
                                            "STATUS_ERROR",     "COSENSOR_OK",          "COSENSOR_ERROR",
                                            "STATUS_SDERROR",   "STATUS_FAIL",          "STATUS_REFUSED"};

// One mirrored "variable" element from a remote "var" answer element.
void mirrorFillVariable(XmlNode* variable, const XmlNode* var, int code) {
    // Every import makes a new guid, but the merge does not copy it, so a variable already in the
    // mirror keeps the one it has.
    XCGuid guid;
    guid.generate();
    char guidText[40];
    variable->setChildTextUtf8(L"guid", guid.toText(guidText));
    variable->setChildText(L"id", remoteChildText(var, L"idEx"));
    XCWString title;
    // The display text of the remote description (a language text, literal
    // text or composed text).
    if (const XmlNode* text = var->findNode(L"title/text"))
        composeTextXml(*text, title);
    variable->setChildText(L"name", title);
    variable->setChildText(L"description", L"");
    variable->setChildText(L"sampleMode", remoteChildText(var, L"sampleMode"));
    variable->setChildText(L"units", remoteChildText(var, L"measureUnits"));
    // Just the exact text "T" counts as set; an absent or otherwise written flag is stored as "F"
    // below.
    auto flag = [&](const wchar_t* name) { return remoteChildText(var, name).equals(L"T"); };
    variable->setChildText(L"save", flag(L"hasGSTD") || flag(L"hasReport") ? L"T" : L"F");
    // Without hasForced the variable is read only. With it, hasScada or hasEvent makes it
    // READ_WRITE, and neither of the two leaves it WRITE.
    const wchar_t* access = L"READ";
    if (flag(L"hasForced"))
        access = flag(L"hasScada") || flag(L"hasEvent") ? L"READ_WRITE" : L"WRITE";
    variable->setChildText(L"wr", access);
    XCWString decimals = remoteChildText(var, L"decimals");
    // A server that gives no decimals yields "0", so the element has a number; the units factor
    // below is treated the same way.
    variable->setChildText(L"precision", decimals.isEmpty() ? XCWString(L"0") : decimals);
    // The decimals the remote server shows, kept so that its values are
    // shown here as there; a server that does not give them leaves the
    // value's own.
    const XCWString shown = remoteChildText(var, L"displayDecimals");
    if (!shown.isEmpty())
        variable->setChildText(L"displayPrecision", shown);
    XCWString factor = remoteChildText(var, L"unitsFactor");
    variable->setChildText(L"unitsFactor", factor.isEmpty() ? XCWString(L"0") : factor);
    for (const wchar_t* name : kMirrorCopiedFlags)
        variable->setChildText(name, flag(name) ? L"T" : L"F");
    variable->setChildText(L"varType", remoteChildText(var, L"varType"));
    // The range and the options the remote server gives the variable, so
    // that it is shown and checked here as it is there.
    if (const XmlNode* info = var->findNode(L"valueInfo"))
        variable->addChild(L"valueInfo")->copyFrom(*info);
    // The caller hands out the codes; when a variable is added to an existing mirror,
    // mergeConfiguration replaces this one with the next of the stored numbering.
    variable->setChildInt(L"varCode", code);
}

// Whether the two variables' "valueInfo" elements differ (one missing
// included).
bool mirrorValueInfoDiffers(const XmlNode* a, const XmlNode* b) {
    const XmlNode* x = a->findNode(L"valueInfo");
    const XmlNode* y = b->findNode(L"valueInfo");
    // With at least one pointer null, comparing the pointers is enough: both null are equal, and
    // one null differs from the other.
    if (x == nullptr || y == nullptr)
        return x != y;
    return !x->equals(*y);
}

} // namespace

// ------------------------------------------------------------ names, files

bool XCDriverVirtualEngine::isSafeMirrorName(const XCWString& name) {
    // A leading point is refused along with the empty name, as it begins relative and hidden
    // names.
    if (name.isEmpty() || name.data()[0] == L'.')
        return false;
    for (int32_t i = 0; i < name.length(); ++i) {
        const wchar_t c = name.data()[i];
        // Separators would lead to another folder, and wildcards could match other files in a
        // search pattern; control characters are refused too. "METER 1" is accepted, "A/B" and
        // "A*" are not.
        if (c < 0x20 || c == 0x7F || c == L'/' || c == L'\\' || c == L'*' || c == L'?' || c == L'[' ||
            c == L']')
            return false;
    }
    return name.find(L"..") < 0;
}

// The driver's id and ".xaux" follow the configuration folder directly, so that path must end with
// its separator. Without settings the name alone is returned.
XCWString XCDriverVirtualEngine::auxPath() const {
    const DriverSettings* settings = DriverSettings::getInstance();
    XCWString path = settings != nullptr ? settings->getCfgPath() : XCWString();
    path += getId();
    path += L".xaux";
    return path;
}

bool XCDriverVirtualEngine::saveAuxDocument() {
    // The document is written to a file beside the old one and renamed over
    // it: a cut write leaves the previous mirror.
    auxDoc.setPath(auxPath().data());
    // A failed write is logged and the document in memory stays as it is. The callers here go on
    // without using the result, and the next save writes the whole document again.
    if (auxDoc.save())
        return true;
    logMessage(LogErr, L"Driver '%ls': its mirror file could not be written", getName().data());
    return false;
}

void XCDriverVirtualEngine::keepTreeInAux(const wchar_t* name, const XmlNode& tree) {
    XmlNode* root = auxDoc.getRoot();
    if (root == nullptr) {
        // A first start reads the building's trees before its configuration
        // gives the mirror file its root: they wait to be written with it,
        // so that the file holds them from its first save.
        XmlNode* pending =
            pendingAuxTrees.hasRoot() ? pendingAuxTrees.getRoot() : pendingAuxTrees.createRoot(L"cfg");
        // A tree that comes again while the root is still missing replaces the one waiting under
        // the same name.
        XmlNode* held = pending->findNode(name);
        if (held == nullptr)
            held = pending->addChild(name);
        held->copyFrom(tree);
        held->setName(name);
        return;
    }
    XmlNode* saved = root->findNode(name);
    if (saved != nullptr) {
        // Both trees are compared as written text, so an unchanged tree does not cause the whole
        // mirror file to be written again.
        XCString before, after;
        saved->writeTo(before);
        tree.writeTo(after);
        if (before == after)
            return;
    } else {
        saved = root->addChild(name);
    }
    saved->copyFrom(tree);
    // The element gets its name again after the copy, so the next call finds it whatever the
    // copied tree was called.
    saved->setName(name);
    saveAuxDocument();
}

// Makes the id the accepted one, in memory and, once the mirror has a root, in its file. It is
// called after a rebuild has succeeded; an earlier call would make the next check take an
// unfinished change as done.
void XCDriverVirtualEngine::commitStateId(const XCWString& id) {
    engineStateId = id;
    if (XmlNode* root = auxDoc.getRoot()) {
        root->setChildText(L"engineStateId", engineStateId);
        saveAuxDocument();
    }
}

// The flag first chooses between "?" and "&": importRemoteConfiguration passes false, because its
// path has parameters already.
void XCDriverVirtualEngine::appendDeviceTypeFilter(XCString& path, bool first) {
    path += first ? "?notDeviceType=" : "&notDeviceType=";
    path += "IPCAM";
    path += "&notDeviceType=";
    path += "R$SYS";
}

// Goes through the year and month folders and renames a device's files to the new name, or, with
// newName null, sets them aside under a mark so that the data of a device that is gone is not
// deleted at once.
void XCDriverVirtualEngine::moveDeviceDataFiles(const XCWString& oldName, const XCWString* newName) {
    const XCWString driverName = getName();
    // Names come from the remote server: one that could reach another
    // device's files or another folder moves nothing.
    if (!isSafeMirrorName(driverName) || !isSafeMirrorName(oldName) ||
        (newName != nullptr && !isSafeMirrorName(*newName))) {
        logMessage(LogErr,
                   L"Driver '%ls': the data files of a mirrored device were not moved (unusable name)",
                   driverName.data());
        return;
    }
    const DriverSettings* settings = DriverSettings::getInstance();
    // An empty data path would turn the search patterns below into ones relative to the current
    // folder.
    if (settings == nullptr || settings->getDataPath().isEmpty())
        return;
    const XCWString data = settings->getDataPath();
    for (const XCWString& yearName : mirrorListFolder(data, true)) {
        // Folders whose name is not a plain number hold no month files and are passed over; the
        // same goes for the months below.
        const int year = mirrorDecimal(yearName);
        if (year < 0)
            continue;
        XCWString yearFolder = data;
        yearFolder += yearName;
        yearFolder += L"/";
        for (const XCWString& monthName : mirrorListFolder(yearFolder, true)) {
            const int month = mirrorDecimal(monthName);
            if (month < 0)
                continue;
            XCWString folder = yearFolder;
            folder += monthName;
            folder += L"/";
            wchar_t stamp[32];
            // Month 3 of 2024 gives " 03-2024", so the prefix is "PLANT.METER1 03-2024.". The
            // blank after the device name keeps "METER10" from matching "METER1".
            std::swprintf(stamp, 32, L" %02d-%04d", month, year);
            XCWString prefix = driverName;
            prefix += L".";
            prefix += oldName;
            prefix += stamp;
            prefix += L".";
            std::vector<XCWString> files;
            // The name must be longer than the prefix: the loops below look at the character just
            // after it.
            for (const XCWString& file : mirrorListFolder(folder, false))
                if (file.length() > prefix.length() &&
                    std::wcsncmp(file.data(), prefix.data(), prefix.length()) == 0)
                    files.push_back(file);
            // The index files go first; the data files rebuild them.
            for (const XCWString& file : files) {
                if (file.data()[prefix.length()] != L'i')
                    continue;
                XCWString path = folder;
                path += file;
                removeFileW(path);
            }
            for (const XCWString& file : files) {
                if (file.data()[prefix.length()] == L'i')
                    continue;
                XCWString from = folder;
                from += file;
                XCWString to = folder;
                if (newName != nullptr) {
                    XCWString extension;
                    // Taken from the last point on, with the point, so "PLANT.METER1 03-2024.dat"
                    // becomes "PLANT.METER9 03-2024.dat".
                    extension.assignTail(file, file.reverseFind(L'.'));
                    to += driverName;
                    to += L".";
                    to += *newName;
                    to += stamp;
                    to += extension;
                } else {
                    XCWString candidate;
                    // The first free mark from "__del00__" to "__del99__" is put before the file
                    // name, so the file no longer begins with the driver's name and is not found
                    // as the device's data. With all hundred taken, the file marked 99 is removed
                    // to make room.
                    for (int n = 0; n < 100; ++n) {
                        wchar_t mark[16];
                        std::swprintf(mark, 16, L"__del%02d__", n);
                        candidate = folder;
                        candidate += mark;
                        candidate += file;
                        if (!mirrorFileExists(candidate))
                            break;
                        if (n == 99)
                            removeFileW(candidate);
                    }
                    to = candidate;
                }
                // A file that cannot be renamed is reported and keeps its old name; the others are
                // still moved.
                if (renameFileW(from, to) != 0)
                    logMessage(LogWarning, L"Driver '%ls': data file '%ls' kept its name", driverName.data(),
                               from.data());
            }
        }
    }
}

// ------------------------------------------------------------ loop pruning

bool XCDriverVirtualEngine::namesOwnDevice(const XmlNode& device) {
    // The guid is the preferred key, with the id in its place when the guid is empty;
    // pruneLoopedDevices chooses in the same way.
    XCWString key = remoteChildText(&device, L"guid");
    if (key.isEmpty())
        key = remoteChildText(&device, L"id");
    XCWString prefix, tail;
    // The key is taken apart from its end: of the parts A, B, C first C is tested, then B. One
    // part that names a driver of this server is enough.
    while (!key.isEmpty() && remoteSplitLast(key, prefix, tail)) {
        key = prefix;
        // A driver that findDriver returns has to be given back with releaseDriver, also where
        // nothing but its existence matters.
        if (XCDriver* local = findDriver(tail)) {
            releaseDriver(local);
            return true;
        }
    }
    return false;
}

// Builds the test that decides, while a device list is parsed, which elements are kept. It counts
// in the caller's variable by reference, so that variable and this driver must live as long as the
// returned function.
XmlDocument::KeepElement XCDriverVirtualEngine::deviceListWithinBound(size_t& listed) {
    const size_t bound = remoteMirrorDeviceBound();
    return [this, &listed, bound](const XmlNode& parent, const XmlNode& element, size_t depth) {
        // Elements other than a device directly under "devices" at depth 3 are kept without being
        // counted.
        if (depth != 3 || !element.getName().equals(L"device") || !parent.getName().equals(L"devices"))
            return true;
        // Devices of this server are kept but not counted: pruning removes them later and needs to
        // see them, and they must not use up the bound.
        if (namesOwnDevice(element))
            return true;
        if (remoteChildText(&element, L"id").isEmpty())
            return false;
        // Counted before it is compared: with a bound of 2 the third device raises the count to 3
        // and is dropped. The count passing the bound is also what stops the reading in
        // readSelectionList.
        return ++listed <= bound;
    };
}

int XCDriverVirtualEngine::readSelectionList(const XCString& path, XmlDocument& answer, size_t& listed,
                                             bool& cut, const XCString* login, const XCString* secret) {
    // Reset before the filter is built, as the filter adds to this same count during the reading.
    listed = 0;
    cut = false;
    const size_t bound = remoteMirrorDeviceBound();
    const XmlDocument::KeepElement keep = deviceListWithinBound(listed);
    const auto enough = [&] { return listed > bound; };
    // Without both a login and a secret the driver's own request is used; with both, the list is
    // read under that account. Filter and stop condition are the same.
    if (login == nullptr || secret == nullptr)
        return getXmlUntil(path, &answer, &keep, enough, cut);
    bool parsed = false;
    const int status = getInPiecesAs(*login, *secret, path, answer, &keep, enough, cut, parsed);
    // Any outcome but a complete, parsed answer becomes 0, so callers compare with 200 in both
    // cases.
    return status == 200 && parsed && answer.hasRoot() ? 200 : 0;
}

// Removes from the remote tree the devices that lead back to drivers of this server, and collects
// in prefixes the paths in front of them. The import later leaves out devices whose guid is one of
// those paths.
void XCDriverVirtualEngine::pruneLoopedDevices(XmlNode* parent, std::vector<XCWString>& prefixes) {
    if (parent == nullptr)
        return;
    const char* aggregate = "STATUS_OK";
    XCWString lastPrefix;
    // Children are marked here and removed after the loop, because removing one during the walk
    // would disturb the iteration.
    std::vector<XmlNode*> marked;
    for (auto it = parent->childrenBegin(); it != parent->childrenEnd(); ++it) {
        XmlNode* child = *it;
        if (child->getName().equals(L"device")) {
            XCWString key = remoteChildText(child, L"guid");
            if (key.isEmpty())
                key = remoteChildText(child, L"id");
            XCWString prefix, tail;
            // The walk goes on after a match, so a key that passes through several local drivers
            // contributes the prefix in front of each.
            while (!key.isEmpty() && remoteSplitLast(key, prefix, tail)) {
                key = prefix;
                XCDriver* local = findDriver(tail);
                if (local == nullptr)
                    continue;
                // The status is read before the driver is released.
                const char* status = statusName(local->getStatus());
                releaseDriver(local);
                for (const char* fault : kMirrorFaultStatuses)
                    if (std::string(status) == fault)
                        aggregate = "STATUS_OK_ERROR";
                // Several matching parts belong to the same child, which would then be the last
                // one marked; a second entry would have it removed twice.
                if (marked.empty() || marked.back() != child)
                    marked.push_back(child);
                mirrorAddOnce(prefixes, prefix);
                lastPrefix = prefix;
            }
        }
        // A child already marked is still descended into, so the prefixes of devices nested in it
        // are collected before it goes.
        if (child->hasChildren() && mirrorHasChildNamed(child, L"device")) {
            sleepMs(100);
            pruneLoopedDevices(child, prefixes);
        }
    }
    // The parent's image takes the summed status of the local devices removed below it: STATUS_OK,
    // or STATUS_OK_ERROR once one had a fault. Without a prefix that is not empty the image is
    // left as it was.
    if (!lastPrefix.isEmpty())
        if (XmlNode* image = parent->findNode(L"imageId"))
            image->setTextUtf8(aggregate);
    for (XmlNode* child : marked)
        parent->removeChild(child);
}

// Removes report ids that lead back to this server, working up from the innermost leaves. The last
// part of an id is compared with the report files, the parts before it with the drivers.
void XCDriverVirtualEngine::pruneLoopedReports(XmlNode* parent, std::vector<XCWString>& prefixes) {
    if (parent == nullptr)
        return;
    const DriverSettings* settings = DriverSettings::getInstance();
    const XCWString cfg = settings != nullptr ? settings->getCfgPath() : XCWString();
    std::vector<XmlNode*> marked;
    for (auto it = parent->childrenBegin(); it != parent->childrenEnd(); ++it) {
        XmlNode* child = *it;
        if (child->getName().equals(L"leaf")) {
            pruneLoopedReports(child, prefixes);
            // Tested after the leaf's own content was pruned, so a leaf that has just lost its
            // last id goes too, and so may the leaf above it.
            if (child->findNode(L"leaf") == nullptr && child->findNode(L"id") == nullptr)
                marked.push_back(child);
            continue;
        }
        if (!child->getName().equals(L"id"))
            continue;
        XCWString key = child->getText();
        XCWString prefix, tail;
        bool first = true;
        while (remoteSplitLast(key, prefix, tail)) {
            key = prefix;
            if (first) {
                first = false;
                // A local report: "<tail>.<anything>.xrpt" in the
                // configuration folder, the tail compared literally.
                bool found = false;
                if (!cfg.isEmpty() && !tail.isEmpty())
                    for (const XCWString& file : mirrorListFolder(cfg, false)) {
                        // For the tail "R7" the file "R7.a.xrpt" matches with 9 characters against
                        // a limit of 8. "R7.xrpt" has 7 and does not, as nothing stands between
                        // the two points.
                        const int32_t n = tail.length();
                        if (file.length() > n + 6 && std::wcsncmp(file.data(), tail.data(), n) == 0 &&
                            file.data()[n] == L'.' &&
                            std::wcscmp(file.data() + file.length() - 5, L".xrpt") == 0) {
                            found = true;
                            break;
                        }
                    }
                // A local report also records the path in front of it; a match with a driver
                // further down marks the id without a prefix.
                if (found) {
                    marked.push_back(child);
                    mirrorAddOnce(prefixes, prefix);
                    break;
                }
                // The last part names a report, so it is not looked up as a driver.
                continue;
            }
            XCDriver* local = findDriver(tail);
            if (local != nullptr) {
                releaseDriver(local);
                marked.push_back(child);
                break;
            }
        }
    }
    for (XmlNode* child : marked)
        parent->removeChild(child);
}

// Works like the pruning of reports, but tests every part split off an id against the drivers and
// collects no prefixes.
void XCDriverVirtualEngine::pruneLoopedGroups(XmlNode* parent) {
    if (parent == nullptr)
        return;
    std::vector<XmlNode*> marked;
    for (auto it = parent->childrenBegin(); it != parent->childrenEnd(); ++it) {
        XmlNode* child = *it;
        if (child->getName().equals(L"group")) {
            pruneLoopedGroups(child);
            // A group left with neither ids nor groups after its own pruning is removed as well.
            if (child->findNode(L"group") == nullptr && child->findNode(L"id") == nullptr)
                marked.push_back(child);
            continue;
        }
        if (!child->getName().equals(L"id"))
            continue;
        XCWString key = child->getText(), prefix, tail;
        while (remoteSplitLast(key, prefix, tail)) {
            key = prefix;
            if (XCDriver* local = findDriver(tail)) {
                releaseDriver(local);
                marked.push_back(child);
                break;
            }
        }
    }
    for (XmlNode* child : marked)
        parent->removeChild(child);
}

// ------------------------------------------------------------ import, merge

bool XCDriverVirtualEngine::importRemoteConfiguration(XmlDocument& out) {
    // Builds a new "cfg" tree from the remote server: the device list, pruned of loops, then one
    // request for the variables of each device. A list that cannot be read or is empty, a lock not
    // obtained or a stop gives false; a single device that does not answer just marks the import
    // as incomplete.
    XCString path("/services/devices/devicesSelectionInfo.xml?type=EVENT&type=SCADA&type=REPORT"
                  "&type=FORCED&type=GSTD&type=TMEKES&type=TEVE&type=TLOG&type=WATT&type=CLW"
                  "&type=TCLW&type=TCPLC");
    extendSelectionInfoRequest(path);
    appendDeviceTypeFilter(path, false);
    path += "&extraInfo=T";
    // What is taken of one building is bounded: the first devices of its
    // list up to the bound, each learnt with one request; the list is read
    // no further than its first device past the bound, never kept nor
    // asked past it.
    size_t listed = 0;
    bool cut = false;
    XmlDocument answer;
    if (readSelectionList(path, answer, listed, cut) != 200 || !answer.hasRoot())
        return false;
    XmlNode* root = out.createRoot(L"cfg");
    XmlNode* devices = answer.getRoot()->findNode(L"devices");
    // An empty list is a failure and not a result: merged, it would remove every mirrored device
    // and set its data files aside.
    if (devices == nullptr || !devices->hasChildren()) {
        logMessage(LogErr, L"Driver '%ls': the remote server listed no devices", getName().data());
        return false;
    }
    // Said as soon as the list is read, not once every device within the
    // bound has been learnt (a request each, a minute for a thousand).
    selectionListListed = listed;
    selectionListCut = cut;
    reportListsAgainstBound();
    int lastVarCode = 0;
    {
        // The lock covers just the counting and is gone before the requests below, which can take
        // long. The count is the first code for the variables of a new mirror.
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return false;
        lastVarCode = static_cast<int>(getVariables()->variableCount());
    }
    std::vector<XCWString> looped;
    pruneLoopedDevices(devices, looped);
    // Both belong to this import: checkRemoteConfiguration reads importIncomplete afterwards, and
    // mergeConfiguration reads refusedGuids.
    importIncomplete = false;
    refusedGuids.clear();
    for (auto it = devices->childrenBegin(); it != devices->childrenEnd(); ++it) {
        // A stop ends the import between two devices: learning a thousand
        // takes longer than a stop may.
        if (threadState.load() == ThreadStopAsked)
            return false;
        const XmlNode* source = *it;
        if (!source->getName().equals(L"device"))
            continue;
        const XCWString guid = remoteChildText(source, L"guid");
        const XCWString id = remoteChildText(source, L"id");
        // A guid among the looped prefixes is a device through which the remote server reaches
        // this one, so it is left out along with entries that have no id.
        if (remoteListed(looped, guid) || id.isEmpty())
            continue;
        // The remote id names local files: one that could reach other files
        // is not mirrored.
        if (!isSafeMirrorName(id)) {
            // Remembered so that the merge leaves a stored device with this guid alone; it would
            // otherwise look like one the remote server no longer has.
            refusedGuids.push_back(guid);
            logMessage(LogErr, L"Driver '%ls': remote device '%ls' is not mirrored (unusable name)",
                       getName().data(), id.data());
            continue;
        }
        // A guid listed again uses the element already made for it.
        XmlNode* device = remoteChildWith(root, L"device", L"guid", guid);
        if (device == nullptr)
            device = root->addChild(L"device");
        device->setChildText(L"name", id);
        device->setChildText(L"guid", guid);
        XCString request("/services/user/varInfo.xml?mode=raw&id=");
        appendEncoded(request, id);
        XmlDocument info;
        if (getXml(request, &info) != 200 || !info.hasRoot()) {
            // The device stays in the tree with name and guid but no variables. The merge then
            // finds nothing to compare and keeps the stored variables, where a missing device
            // would have been removed.
            importIncomplete = true;
            continue;
        }
        const XmlNode* list = info.getRoot();
        if (!list->hasChildren())
            continue;
        XmlNode* variables = device->addChild(L"variables");
        // Every device has its status and the time of its last reading,
        // whatever its model lists of them: one the list leaves out (or
        // lists without a use) is mirrored as what it is.
        XCWString statusId = id;
        statusId += L".STATUS";
        XCWString readingId = id;
        readingId += L".VDTTM";
        bool statusMirrored = false;
        bool readingMirrored = false;
        for (auto v = list->childrenBegin(); v != list->childrenEnd(); ++v) {
            if (!(*v)->getName().equals(L"var"))
                continue;
            const XCWString varId = remoteChildText(*v, L"idEx");
            const bool isStatus = varId.equals(statusId.data());
            const bool isReading = varId.equals(readingId.data());
            bool any = false;
            for (const wchar_t* flag : kMirrorFlags)
                any = any || remoteChildText(*v, flag).equals(L"T");
            // The status and the last reading time are mirrored even with no flag set; any other
            // variable needs at least one.
            if (!any && !isStatus && !isReading)
                continue;
            statusMirrored = statusMirrored || isStatus;
            readingMirrored = readingMirrored || isReading;
            // Codes run on across the devices, so no two variables of this tree share one.
            mirrorFillVariable(variables->addChild(L"variable"), *v, lastVarCode++);
            sleepMs(1);
        }
        const struct {
            bool mirrored;
            const XCWString& id;
            const wchar_t* units;
            const wchar_t* type;
        } standard[] = {{statusMirrored, statusId, L"", L"word"},
                        {readingMirrored, readingId, L"#DATETIME", L"date"}};
        // A missing standard variable is built as a remote answer element and passes through the
        // same filling as the others. With hasScada alone set it comes out as READ and with save
        // "F".
        for (const auto& entry : standard) {
            if (entry.mirrored)
                continue;
            XmlDocument made;
            XmlNode* var = made.createRoot(L"var");
            var->setChildText(L"idEx", entry.id);
            var->setChildText(L"sampleMode", L"last");
            var->setChildText(L"hasScada", L"T");
            var->setChildText(L"decimals", L"0");
            var->setChildText(L"measureUnits", entry.units);
            var->setChildText(L"varType", entry.type);
            mirrorFillVariable(variables->addChild(L"variable"), var, lastVarCode++);
        }
        sleepMs(10);
    }
    // The next free code. The merge continues from it, so codes of variables since removed are not
    // given out again.
    root->setChildInt(L"lastVarCode", lastVarCode);
    return true;
}

void XCDriverVirtualEngine::reportListsAgainstBound() {
    // A cut list names more than the bound, how many more is not known:
    // what its last pieces held before the cut is no figure of it (and
    // would tell the line again at each read).
    const size_t bound = remoteMirrorDeviceBound();
    // A cut list counts as at most one more than the bound: with a bound of 1000, a count of 1040
    // at the cut is told as 1001.
    const size_t selection =
        selectionListCut ? std::min(selectionListListed, bound + 1) : selectionListListed;
    const size_t devices = devicesListCut ? std::min(devicesListListed, bound + 1) : devicesListListed;
    // Lists that name as many devices, one of them cut, may name more.
    const bool cut = (selectionListCut && selection >= devices) || (devicesListCut && devices >= selection);
    // The larger of the two lists is reported. With a cut selection list of 1001 and a complete
    // devices list of 1200, cut is false and the exact 1200 is told.
    reportMirrorBound(std::max(selection, devices), bound, cut);
}

// The count is shifted left by one and the lowest bit tells whether the list was cut: 1200 read in
// full gives 2400, 1001 cut gives 2003. Zero means that the list fits, so a change of either part
// is a new state.
void XCDriverVirtualEngine::reportMirrorBound(size_t listed, size_t bound, bool cut) {
    // Said once while the building lists more than the bound, and once
    // more when its list fits again. The count and whether the list was
    // cut are kept as one figure (devicesListedPastBound reads both).
    const size_t past = listed > bound ? (listed << 1) | (cut ? 1u : 0u) : 0;
    XCWString cause(L"devices of ");
    cause += getName();
    tellDataStopState(mirrorListedPastBound, past, cause, [&] {
        XCWString line = remoteServerLine();
        if (past == 0)
            return line += L" lists no more devices than this server mirrors: all are mirrored";
        if (cut) {
            line += L" lists more than the ";
            line += XCWString(std::to_wstring(bound).c_str());
            line += L" devices this server mirrors of one server (its list was read no further): the first ";
            line += XCWString(std::to_wstring(bound).c_str());
            return line += L" of its list are mirrored";
        }
        line += L" lists ";
        line += XCWString(std::to_wstring(listed).c_str());
        line += L" devices, more than the ";
        line += XCWString(std::to_wstring(bound).c_str());
        line += L" this server mirrors of one server: the first ";
        line += XCWString(std::to_wstring(bound).c_str());
        return line += L" of its list are mirrored";
    });
}

// Brings the stored mirror in line with a fresh import, matching devices by guid and variables by
// id. What was matched is taken out of fresh, so the remainder is new; fresh is used up by this.
// The result tells whether stored was changed and has to be saved.
bool XCDriverVirtualEngine::mergeConfiguration(XmlNode* stored, XmlNode* fresh) {
    if (stored == nullptr || fresh == nullptr)
        return false;
    bool changed = false;
    int lastVarCode = 0;
    // Numbering continues from the stored figure; without one it begins at the driver's present
    // number of variables.
    if (stored->findNode(L"lastVarCode") != nullptr) {
        lastVarCode = stored->getChildInt(L"lastVarCode", 0);
    } else {
        CSyncLock lock(&driverMutex);
        if (lockOrReport(lock, L"variable"))
            lastVarCode = static_cast<int>(getVariables()->variableCount());
    }
    std::set<std::wstring> seen;
    // Works on a copy of the list, as devices are removed from stored during the loop.
    const XmlNode::ChildList storedChildren = stored->copyChildList();
    for (XmlNode* device : storedChildren) {
        if (!device->getName().equals(L"device"))
            continue;
        const XCWString guid = remoteChildText(device, L"guid");
        // The first device with a guid takes its match out of fresh. A second one with the same
        // guid would find none and be removed as gone, so it is skipped.
        if (!seen.insert(std::wstring(guid.data(), static_cast<size_t>(guid.length()))).second)
            continue;
        if (remoteListed(refusedGuids, guid))
            continue;
        XmlNode* match = remoteChildWith(fresh, L"device", L"guid", guid);
        const XCWString oldName = remoteChildText(device, L"name");
        // The remote server no longer lists the device: it leaves the mirror, and its data files
        // are set aside under a deletion mark.
        if (match == nullptr) {
            stored->removeChild(device);
            moveDeviceDataFiles(oldName, nullptr);
            changed = true;
            continue;
        }
        const XCWString newName = remoteChildText(match, L"name");
        const bool renamed = !(newName == oldName);
        if (renamed) {
            device->setChildText(L"name", newName);
            // The data files carry the device name, so they are renamed with it; the history
            // queries would otherwise look for files that do not exist.
            moveDeviceDataFiles(oldName, &newName);
            changed = true;
        }
        if (XmlNode* freshVariables = match->findNode(L"variables")) {
            XmlNode* variables = device->findNode(L"variables");
            if (variables == nullptr)
                variables = device->addChild(L"variables");
            const XmlNode::ChildList list = variables->copyChildList();
            for (XmlNode* variable : list) {
                if (!variable->getName().equals(L"variable"))
                    continue;
                // Ids begin with the device name: for the new name "METER9", "METER1.AE" becomes
                // "METER9.AE". This has to come before the search below, because the fresh ids
                // already use the new name.
                if (renamed) {
                    const XCWString id = remoteChildText(variable, L"id");
                    XCWString renamedId = newName;
                    const int32_t dot = id.reverseFind(L'.');
                    if (dot >= 0) {
                        XCWString rest;
                        rest.assignTail(id, dot);
                        renamedId += rest;
                    }
                    variable->setChildText(L"id", renamedId);
                }
                XmlNode* same =
                    remoteChildWith(freshVariables, L"variable", L"id", remoteChildText(variable, L"id"));
                // A variable the remote server no longer gives is removed. Its code is not handed
                // out again, as the numbering just goes up.
                if (same == nullptr) {
                    variables->removeChild(variable);
                    changed = true;
                    continue;
                }
                for (const wchar_t* field : kMirrorMergedFields) {
                    const XCWString value = remoteChildText(same, field);
                    if (!(remoteChildText(variable, field) == value)) {
                        variable->setChildText(field, value);
                        changed = true;
                    }
                }
                if (mirrorValueInfoDiffers(variable, same)) {
                    // Replaced as a whole: the old element goes first, so one that disappeared on
                    // the remote server disappears here too.
                    variable->removeChildren(L"valueInfo");
                    if (const XmlNode* info = same->findNode(L"valueInfo"))
                        variable->addChild(L"valueInfo")->copyFrom(*info);
                    changed = true;
                }
                // After the loop freshVariables holds the variables that are new for this device.
                freshVariables->removeChild(same);
            }
            for (auto v = freshVariables->childrenBegin(); v != freshVariables->childrenEnd(); ++v) {
                if (!(*v)->getName().equals(L"variable"))
                    continue;
                XmlNode* added = variables->addChild(L"variable");
                added->copyFrom(**v);
                // The import numbered its variables from a start of its own, which could repeat
                // codes in use here, so new ones get the next codes of the stored numbering.
                added->setChildInt(L"varCode", lastVarCode++);
                changed = true;
            }
        }
        // Taken out once merged, so the loop after this one meets just the devices that stored did
        // not have.
        fresh->removeChild(match);
    }
    for (auto it = fresh->childrenBegin(); it != fresh->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"device"))
            continue;
        XmlNode* added = stored->addChild(L"device");
        added->copyFrom(**it);
        // A new device is copied whole, then its variables are renumbered for the same reason as
        // single new variables.
        if (XmlNode* variables = added->findNode(L"variables"))
            for (auto v = variables->childrenBegin(); v != variables->childrenEnd(); ++v)
                if ((*v)->getName().equals(L"variable"))
                    (*v)->setChildInt(L"varCode", lastVarCode++);
        changed = true;
    }
    // Does not count as a change: the figure grows where a variable was added, and those places
    // have set changed already.
    stored->setChildInt(L"lastVarCode", lastVarCode);
    return changed;
}

// ------------------------------------------------------------ check, rebuild

int XCDriverVirtualEngine::readConfigurationStateId() {
    // Gives 0 when the remote configuration differs from the accepted one, 1 when it is the same
    // and 4096 when no usable answer came. A refusal with 401 also gives 1, so the caller goes on
    // without a rebuild.
    XmlDocument answer;
    const int status = getXml(XCString("/services/system/guids.xml"), &answer);
    if (status == 401)
        return 1;
    if (status != 200 || !answer.hasRoot())
        return 4096;
    static const wchar_t* const kParts[] = {L"commsystem",    L"events",  L"calculatedVariables",
                                            L"authoritation", L"devices", L"devicesTree"};
    XCWString id;
    for (size_t i = 0; i < sizeof(kParts) / sizeof(kParts[0]); ++i) {
        // The guids are joined in a fixed order, with an empty place for one that is missing. Five
        // points are in the text even then, so it cannot equal the empty id that commitStateId
        // gets after an incomplete import.
        if (i > 0)
            id += L".";
        id += remoteChildText(answer.getRoot(), kParts[i]);
    }
    if (id == engineStateId)
        return 1;
    // Held apart from engineStateId until the caller has applied the change.
    pendingStateId = id;
    return 0;
}

// Imports the remote configuration and puts it into the mirror document: merged when the document
// has a root, taken over whole when it has none. A failed import leaves the document untouched.
bool XCDriverVirtualEngine::refreshAuxConfiguration() {
    XmlDocument fresh;
    if (!importRemoteConfiguration(fresh))
        return false;
    if (XmlNode* root = auxDoc.getRoot()) {
        if (mergeConfiguration(root, fresh.getRoot())) {
            // This is still the previously accepted id. The new one is written after the rebuild,
            // so a stop in between has the next check find the difference again.
            root->setChildText(L"engineStateId", engineStateId);
            saveAuxDocument();
        }
        return true;
    }
    auxDoc.createRoot(L"cfg")->copyFrom(*fresh.getRoot());
    auxDoc.getRoot()->setChildText(L"engineStateId", engineStateId);
    // Comes before the save, so the trees that waited for a root are in the file from its first
    // writing.
    takePendingAuxTrees();
    saveAuxDocument();
    return true;
}

// Moves the trees that keepTreeInAux held back under the root, replacing any of the same name.
// Without a root they go on waiting.
void XCDriverVirtualEngine::takePendingAuxTrees() {
    XmlNode* root = auxDoc.getRoot();
    const XmlNode* pending = pendingAuxTrees.getRoot();
    if (root == nullptr || pending == nullptr)
        return;
    for (auto it = pending->childrenBegin(); it != pending->childrenEnd(); ++it) {
        XmlNode* saved = root->findNode((*it)->getName().data());
        if (saved == nullptr)
            saved = root->addChild((*it)->getName().data());
        saved->copyFrom(**it);
        saved->setName((*it)->getName().data());
    }
    // Emptied once taken, so a later call cannot put old trees over newer ones.
    pendingAuxTrees.clear();
}

// Renews the mirror, then replaces all variables of the driver. Gives 2 when done and 3 when the
// import or the lock failed. The remote requests for the mirror come first, while readers can
// still use the driver; they are kept out just for the replacement.
int XCDriverVirtualEngine::resynchronizeConfiguration() {
    if (!refreshAuxConfiguration())
        return 3;
    // The rebuilt devices begin with the times of their last readings.
    keepLastReadingsInAux();
    // The driver's own status is the remote server's reach as last told,
    // not the status of a new table (4): the server answered this check.
    const int status = getStatus();
    // No reader is inside the driver while its variables are replaced.
    acquireAllUses();
    // Taken after all use permits: a reader that holds a permit can then finish without meeting
    // this lock held by the thread that waits for it. The early return has to give the permits
    // back.
    CSyncLock lock(&driverMutex);
    if (!lock.lock(CSyncObject::WAIT_FOREVER)) {
        releaseAllUses();
        return 3;
    }
    endDownloadFailures();
    // These collections refer to the variables about to be removed, so they are emptied before
    // clearVariables and filled again from the new ones.
    downloadItems.clear();
    historyBehind.clear();
    historyDevices.clear();
    remoteVariables.clear();
    mirroredRanges.clear();
    remoteRecordPeriods.clear();
    clearVariables();
    getVariables()->createVariables();
    // The status read before the rebuild is put back into the new status variable; a zero is not
    // written.
    if (XCVSVariable* own = findVariableByCode(kCodeStatus))
        if (status != 0)
            own->setValueInt(status);
    // The order matters: the mirrored variables must exist before their last readings are restored
    // and their display formats applied.
    importAutomaticVariables();
    restoreLastReadingsLocked();
    applyMirroredDisplayFormats();
    // The cursor is an iterator into remoteVariables, which was emptied above, so the old position
    // is no longer valid.
    pollCursor = remoteVariables.begin();
    // Given back in the reverse order of taking, the lock before the permits.
    lock.unlock();
    releaseAllUses();
    return 2;
}

// Works in steps over several calls: one call notes that the check is due, the next one carries it
// out. After a change the remote version is read again. False means that a step failed and will be
// tried again.
bool XCDriverVirtualEngine::checkRemoteConfiguration() {
    XCDateTime now;
    now.setToNowUtc();
    if (!configCheckDue) {
        if (!(now < nextConfigCheck))
            configCheckDue = true;
    } else {
        const int result = readConfigurationStateId();
        // Leaves configCheckDue set, so the next call repeats the check without waiting for the
        // period. The error is not counted while the status is STATUS_OTHER_MODEL.
        auto failed = [this] {
            if (getStatus() != STATUS_OTHER_MODEL)
                ++errorCount;
            return false;
        };
        if (result == 4096)
            return failed();
        if (result == 0) {
            if (automaticVars) {
                if (resynchronizeConfiguration() != 2)
                    return failed();
                // Taken only now: a rebuild that failed is tried again at
                // the next check. An import that lacked a device's
                // variables leaves no id, so the next check rebuilds.
                commitStateId(importIncomplete ? XCWString() : pendingStateId);
            } else {
                // Without automatic variables there is nothing to rebuild; the new id is just
                // accepted so that the same change is not found again.
                commitStateId(pendingStateId);
            }
            setStatus(STATUS_OK);
            // A changed configuration may come with another version of the server, so the part
            // below reads it again in this same call.
            identifyFirst = true;
        }
        // Reached both for an unchanged and for a newly applied configuration, but not after a
        // failure.
        configurationGiven.store(true);
        errorCount = 0;
        // Counted from the planned time and not from now, which keeps the rhythm: a check planned
        // for 10:00 and done at 10:02 with a period of 10 minutes is next due at 10:10.
        nextConfigCheck = nextConfigCheck + configCheckPeriod;
        configCheckDue = false;
    }
    if (!identifyFirst)
        return true;
    // On failure identifyFirst stays set, so the next call asks for the version again even when no
    // configuration check is due.
    if (!readRemoteVersion()) {
        setStatus(STATUS_TIMEOUT);
        return false;
    }
    markChanged();
    setStatus(STATUS_OK);
    identifyFirst = false;
    return true;
}
