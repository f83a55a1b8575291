#include "foundation/cfgfile/ConfigFileCheck.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/sys/WidePath.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"

// The document load reads regular files only, so a file it takes needs no
// further look; only a refused one is opened again to say why.
XCString unusableFileReason(const XCWString& file) {
    XCString shown;
    wideToUtf8(shown, file);
    std::string host;
    if (!widePathToHost(file, host))
        return shown + ": not a file name";
    {
        XmlDocument document;
        if (document.load(file.data()) && document.hasRoot())
            return XCString();
        // The parser's own words: where the text breaks and why, or where
        // it holds more than a configuration file may.
        if (document.parsePassedABound())
            return shown + ": more than a configuration file holds, at " + document.parseFailure();
        if (!document.parseFailure().isEmpty())
            return shown + ": not a well-formed XML document at " + document.parseFailure();
    }
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return XCString();
        return shown + ": " + std::strerror(errno);
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular)
        return shown + ": not a regular file";
    return shown + ": not a well-formed XML document";
}
