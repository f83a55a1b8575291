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
    // The backup could not be made and checked (nothing was changed), or
    // the upgraded document could not be saved (the next start upgrades
    // again from the backup).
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
// From the finished backup until the upgraded document is saved, the file
// "CfgBackup.upgrading" beside the backup marks the upgrade as running: a
// start that finds it puts the original back from the backup and upgrades
// it again, so an upgrade cut off at any moment neither loses the original
// nor runs a step twice over its own output.
// Folders end with "/".
MigrateResult migrateConfig(const XCWString& cfgFolder, const XCWString& dataFolder,
                            const XCWString& imagesFolder);
