#pragma once

#include <string>

#include "foundation/sys/CoreException.h"

// A file the start cannot go without (a driver description) that is
// missing or cannot be read or parsed. Its message is the loaders' own; the
// top level tells it as it tells an unusable configuration file: the file
// as the system names it and why, in one line, with the status of such a
// start.
class UnusableFileError : public Domain::CoreExceptionNS::CoreException {
public:
    // file: the system path ("/usr/share/telvaro/driverJson/X.json"); why:
    // "missing", "not a well-formed JSON document"...
    UnusableFileError(const std::string& file, const std::string& why, const char* message);

    const std::string& file() const { return m_file; }
    const std::string& why() const { return m_why; }

    // Why the file at the system path cannot be used, as a line says it:
    // "missing" when it is not there, "not a regular file", the system's
    // reason when it cannot be read, else `unparsed` (what it is not: "not a
    // well-formed JSON document"). A JSON file's reason, with where it
    // breaks, is JsonDocument::fileRefusal's.
    static std::string fileReason(const std::string& file, const char* unparsed);

private:
    std::string m_file;
    std::string m_why;
};
