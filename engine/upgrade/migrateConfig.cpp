#include "engine/upgrade/migrateConfig.h"

#include <cstdio>
#include <string>

#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "engine/upgrade/UpgradeFiles.h"
#include "engine/upgrade/XCTransformCfgToXX.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/PathNames.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/XCVersion.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

// The whole file; false when it cannot be read.
bool readWholeForBackup(const std::wstring& path, std::string& bytes) {
    FILE* file = fopenW(toXC(path), XCWString(L"rb"));
    if (file == nullptr)
        return false;
    bytes.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// Every entry of the source tree is in the copy, each file with the same
// bytes.
bool sameBackupTree(const std::wstring& source, const std::wstring& copy) {
    for (const UpgradeEntry& entry : listUpgradeFolder(source, L"*")) {
        if (entry.directory) {
            if (!sameBackupTree(source + entry.name + L"/", copy + entry.name + L"/"))
                return false;
            continue;
        }
        std::string original, copied;
        if (!readWholeForBackup(source + entry.name, original) ||
            !readWholeForBackup(copy + entry.name, copied) || original != copied)
            return false;
    }
    return true;
}

std::wstring withoutFinalSlash(const std::wstring& folder) {
    return folder.size() > 1 && folder.back() == L'/' ? folder.substr(0, folder.size() - 1) : folder;
}

// Copies the configuration folder to the backup folder through a staging
// folder; the old backup is replaced only by a checked copy.
bool backUpCfgFolder(const std::wstring& cfgFolder, const std::wstring& backupFolder) {
    const std::wstring staging = withoutFinalSlash(backupFolder) + L".new/";
    if (upgradePathExists(staging))
        removeDirectoryTree(toXC(staging), true, true);
    if (!copyDirectoryTree(toXC(cfgFolder), toXC(staging)) || !sameBackupTree(cfgFolder, staging)) {
        logMessage(LogErr, L"The configuration folder '%ls' could not be copied to '%ls'!", cfgFolder.c_str(),
                   staging.c_str());
        removeDirectoryTree(toXC(staging), true, true);
        return false;
    }
    if (upgradePathExists(backupFolder))
        removeDirectoryTree(toXC(backupFolder), true, true);
    if (renameFileW(toXC(withoutFinalSlash(staging)), toXC(withoutFinalSlash(backupFolder))) != 0) {
        logMessage(LogErr, L"The backup folder '%ls' could not be replaced!", backupFolder.c_str());
        return false;
    }
    return true;
}

} // namespace

MigrateResult migrateConfig() {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return MigrateResult::NoDocument;
    return migrateConfig(setup->getCfgPath(), setup->getDataPath(), setup->getImagesPath());
}

MigrateResult migrateConfig(const XCWString& cfgFolder, const XCWString& dataFolder,
                            const XCWString& imagesFolder) {
    XmlDocument document;
    const XCWString path = concat(cfgFolder, L"default.xcfg");
    if (!document.load(path.data()) || !document.hasRoot())
        return MigrateResult::NoDocument;
    const XmlNode* information = document.getRoot()->findNode(L"information");
    if (information == nullptr)
        return MigrateResult::NoDocument;
    XCWString version, program;
    information->getChildText(version, L"version", L"");
    information->getChildText(program, L"program", L"");

    // A version text that is not plain ASCII cannot be compared; such a
    // document is left as it is.
    bool older = false;
    try {
        XCVersion compare;
        older = compare.isOlder(version.data(), XCEngineSupport::kVersion);
    } catch (...) {
        logMessage(LogErr, L"The application version '%ls' cannot be read: no upgrade", version.data());
        return MigrateResult::Current;
    }
    if (!older)
        return MigrateResult::Current;

    XCWString parent;
    if (!getParentDirectory(cfgFolder, parent))
        return MigrateResult::BackupFailed;
    const std::wstring backupFolder = fromXC(parent) + L"CfgBackup/";
    if (!backUpCfgFolder(fromXC(cfgFolder), backupFolder)) {
        logMessage(LogErr, L"The application of version '%ls' is not upgraded: no backup could be made!",
                   version.data());
        return MigrateResult::BackupFailed;
    }

    XCTransformCfgToXX chain(version, program);
    chain.setPaths(cfgFolder, dataFolder, imagesFolder, XCWString(L""));
    chain.transform(document);
    return MigrateResult::Upgraded;
}
