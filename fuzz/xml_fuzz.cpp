// XML bodies of PUT and POST requests and configuration files read into a
// tree and written back as a save writes them (with the comments and
// instructions kept around and inside the root). The bytes are read twice:
// as a request's text, and as a file that a start or a reload loads, whose
// NUL bytes, byte-order mark and declared encoding (UTF-16, ISO-8859-1)
// reach the reader whole.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "RoundTrip.h"

#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"

namespace {

bool rewriteText(const std::string& text, std::string& out) {
    XmlDocument doc;
    if (!doc.parse(text.c_str()))
        return false;
    XCString written;
    doc.toFileText(written);
    out.assign(written.data(), static_cast<size_t>(written.length()));
    return true;
}

// The scratch file the bytes are loaded from, made once for the process
// and removed when it exits.
const std::string& scratchPath() {
    static const std::string path = [] {
        // In the folder the run names for its work files, else the
        // system's own.
        const char* folder = std::getenv("TMPDIR");
        std::string name = (folder != nullptr && *folder != '\0') ? folder : P_tmpdir;
        name += "/xml_fuzz.XXXXXX";
        const int fd = ::mkstemp(&name[0]);
        if (fd < 0)
            std::abort();
        ::close(fd);
        return name;
    }();
    static const bool removedAtExit = std::atexit([] { ::unlink(scratchPath().c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}

// The bytes loaded from a file; what a save of the tree would write must
// read again, and then read and write to the same text.
void checkFileLoad(const uint8_t* data, size_t size) {
    const std::string& path = scratchPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    XCWString widePath;
    utf8ToWide(widePath, XCString(path.c_str()));
    XmlDocument doc;
    if (!doc.load(widePath.data()) || !doc.hasRoot())
        return;
    XCString written;
    doc.toFileText(written);
    const std::string saved(written.data(), static_cast<size_t>(written.length()));
    std::string first;
    std::string second;
    if (!rewriteText(saved, first) || !rewriteText(first, second) || first != second)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size <= (1u << 20))
        checkFileLoad(data, size);
    return checkRoundTrip(data, size, rewriteText);
}
