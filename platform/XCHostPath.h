#pragma once

#include <string>

// Puts the host root in front of the system's fixed absolute paths.
//
// The system keeps paths in their own form everywhere ("/mnt/f1/Data/...",
// "/etc/system.conf"); only at the moment a file is opened, created, listed,
// renamed, removed or executed does the platform layer call `map`, which
// prefixes the host root. The root is "/" unless the environment variable
// TELVARO_ROOT names a folder (tests and the demo run use their own).
class XCHostPath {
public:
    // The host root without a trailing separator; empty when the root is "/".
    static std::string root();

    // True when a root other than "/" is in force.
    static bool hasRoot();

    // The host path of a system path. Relative paths and paths that already
    // lie under the root are returned unchanged, so a root is never applied
    // twice.
    static std::string map(const std::string& systemPath);
    static std::string map(const char* systemPath);

    // Replaces the root read from the environment (tests). An empty text or
    // "/" means no root.
    static void setRoot(const std::string& root);

    // Forgets an explicit root so the environment is read again.
    static void resetRoot();
};
