#pragma once

#include "foundation/text/XCStringT.h"

// What the start-up's configuration upgrade did.
enum class MigrateResult {
    // "default.xcfg" does not load or has no "information": nothing done.
    NoDocument,
    // The stored version is the current one or newer: nothing done.
    Current,
    // Backed up to "CfgBackup/" and upgraded.
    Upgraded,
    // The backup could not be made and checked: nothing was changed.
    BackupFailed,
};

// The upgrade step of start-up, for the setup object's folders.
MigrateResult migrateConfig();

// Upgrades the application of the configuration folder when its stored
// version is older than the current one. The whole folder is first copied
// to "CfgBackup/" beside it: the copy is made in a new folder, compared
// file by file with the original and only then takes the place of an older
// backup. When that fails nothing is upgraded (the original is never
// changed without a checked copy); the next start tries again.
// Folders end with "/".
MigrateResult migrateConfig(const XCWString& cfgFolder, const XCWString& dataFolder,
                            const XCWString& imagesFolder);
