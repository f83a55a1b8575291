#pragma once

#include <functional>

#include "foundation/text/XCStringT.h"

class XmlNode;

// The auxiliary file of a charge point: "<driver id>.xaux" in the
// configuration folder, root "main", shared by the charge-point base (its
// plug records) and the models (their own elements). Every access goes
// through here: one lock per file, the file loaded, changed and saved
// whole through a temporary file and a rename, so that no writer loses
// another's elements.
class ChargePointAuxFile {
public:
    // The file's path for a driver id; empty when the id could lead out of
    // the configuration folder (a separator, "..", a control character) or
    // is empty, or when there is no configuration folder.
    static XCWString pathFor(const XCWString& driverId);

    // Loads the file under its lock (a file that does not load is made anew
    // with an empty root "main" and saved), runs change on the root and,
    // when change answers true, saves the file. True when the change
    // answered true and the file was saved; false for an empty path.
    static bool update(const XCWString& path, const std::function<bool(XmlNode& root)>& change);
    // Loads the file under its lock (made anew as update does when it does
    // not load) and runs read on the root. False for an empty path or a file
    // that could not be made.
    static bool read(const XCWString& path, const std::function<void(const XmlNode& root)>& read);
};
