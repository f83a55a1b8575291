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

// Puts the original back from the backup folder after an upgrade that was
// cut off; the copy is checked like the backup itself.
bool restoreCfgFolder(const std::wstring& backupFolder, const std::wstring& cfgFolder) {
    removeDirectoryTree(toXC(cfgFolder), true, true);
    return copyDirectoryTree(toXC(backupFolder), toXC(cfgFolder)) && sameBackupTree(backupFolder, cfgFolder);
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
    XCWString parent;
    const bool hasParent = getParentDirectory(cfgFolder, parent);
    const std::wstring backupFolder = fromXC(parent) + L"CfgBackup/";
    // Present from the moment the backup is complete until the upgraded
    // document is saved: an upgrade that was cut off (a crash, a power
    // failure) starts again from the original in the backup, which is
    // never replaced by a half-upgraded folder.
    const std::wstring marker = fromXC(parent) + L"CfgBackup.upgrading";
    bool backedUp = false;
    if (hasParent && upgradePathExists(marker)) {
        if (!upgradePathExists(backupFolder)) {
            logMessage(LogErr, L"An interrupted upgrade left no backup in '%ls'!", backupFolder.c_str());
            removeUpgradeFile(marker);
        } else if (!restoreCfgFolder(backupFolder, fromXC(cfgFolder))) {
            logMessage(LogErr, L"The configuration folder could not be restored from '%ls'!",
                       backupFolder.c_str());
            return MigrateResult::BackupFailed;
        } else {
            logMessage(LogWarning, L"An interrupted upgrade starts again from the backup in '%ls'",
                       backupFolder.c_str());
            backedUp = true;
        }
    }

    XmlDocument document;
    const XCWString path = concat(cfgFolder, L"default.xcfg");
    const XmlNode* information = nullptr;
    if (document.load(path.data()) && document.hasRoot())
        information = document.getRoot()->findNode(L"information");
    if (information == nullptr) {
        if (backedUp)
            removeUpgradeFile(marker);
        return MigrateResult::NoDocument;
    }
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
    }
    if (!older) {
        if (backedUp)
            removeUpgradeFile(marker);
        return MigrateResult::Current;
    }

    if (!hasParent)
        return MigrateResult::BackupFailed;
    if (!backedUp && !backUpCfgFolder(fromXC(cfgFolder), backupFolder)) {
        logMessage(LogErr, L"The application of version '%ls' is not upgraded: no backup could be made!",
                   version.data());
        return MigrateResult::BackupFailed;
    }
    XmlDocument pending;
    pending.createRoot(L"upgrade")->addChild(L"version")->setText(version);
    if (!pending.saveAs(marker.c_str())) {
        logMessage(LogErr, L"The application is not upgraded: '%ls' could not be written!", marker.c_str());
        return MigrateResult::BackupFailed;
    }

    XCTransformCfgToXX chain(version, program);
    chain.setPaths(cfgFolder, dataFolder, imagesFolder, XCWString(L""));
    chain.transform(document);
    // The marker goes only once the upgraded document is on disk; until
    // then the next start begins again from the backup.
    XmlDocument saved;
    XCWString savedVersion;
    if (saved.load(path.data()) && saved.hasRoot())
        saved.getChildText(savedVersion, L"information/version", L"");
    if (!savedVersion.equals(XCEngineSupport::kVersion)) {
        logMessage(LogErr, L"The upgraded application could not be saved; the next start upgrades it again");
        return MigrateResult::BackupFailed;
    }
    removeUpgradeFile(marker);
    return MigrateResult::Upgraded;
}
