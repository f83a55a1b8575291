/*
 * Answers downloads and folder listings below the configuration and data folders. process() picks
 * the folder from the dispatcher's path but takes the file name from requestedPath(), which
 * decodes the request target itself; the two must agree on the prefix, or the answer is 404. A
 * name is then tested twice, as text by isInsidePath() and, once resolved on disk, by
 * filesIsBelow(). A last step of info.xml leads to answerFolderTree() and its recursion in
 * writeTree(), other names to answerFile(). Folder and relative path travel as arguments, so no
 * state is kept between the steps.
 */
#include "http/query/XCProcessHttpRequestGetFiles.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/StoredSecrets.h"
#include "http/query/EditorQuerySupport.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "platform/XCHostPath.h"

namespace {

// Upper bound of one read and one write in answerFile(), so that an unmasked file is never held in
// memory whole.
const int kFilePieceSize = 32768;
// Sub-folders deeper than this are not listed (links are never followed,
// so only a folder tree made on purpose gets that deep).
const int kMaxTreeDepth = 64;

std::string filesUtf8(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return std::string(out.data(), static_cast<size_t>(out.length()));
}

// The real location of a host path; empty when it does not resolve.
std::string filesRealPath(const std::string& hostPath) {
    // With a null second argument realpath() allocates the result, hence the free() after the
    // copy. It fails for a path that does not exist, so an empty result also stands for a missing
    // file.
    char* resolved = ::realpath(hostPath.c_str(), nullptr);
    if (resolved == nullptr)
        return std::string();
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// Whether real is base itself (when allowed) or lies below it.
bool filesIsBelow(const std::string& base, const std::string& real, bool sameAllowed) {
    // Without this test an empty base would give the prefix "/", and every absolute path would
    // count as lying below it.
    if (base.empty() || real.empty())
        return false;
    if (real == base)
        return sameAllowed;
    // The added slash keeps siblings out: base "/srv/cfg" gives "/srv/cfg/", which "/srv/cfg2/a"
    // does not start with. The root already ends in its slash and is used as it is.
    const std::string prefix = base == "/" ? base : base + "/";
    return real.compare(0, prefix.size(), prefix) == 0;
}

// Keeps a name in two forms: the wide one is sorted and written, the raw bytes build the path of
// the recursion, so the walk does not depend on the conversion being reversible.
struct FilesEntry {
    XCWString name;
    std::string hostName;
};

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetFiles::create() {
    return new XCProcessHttpRequestGetFiles();
}

// Looks at the text alone and never at the disk; links are left to the resolved comparison in the
// answer methods. An empty path passes and means the folder itself.
bool XCProcessHttpRequestGetFiles::isInsidePath(const std::string& relative) {
    if (!relative.empty() && relative[0] == '/')
        return false;
    size_t start = 0;
    // Visits the steps between slashes: "a/../b" fails at its second step, while "a/..b" passes.
    // The bound includes size() so that an empty last step is visited too, after which end + 1
    // ends the loop.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    // Read as unsigned, because the bytes of UTF-8 names from 0x80 up would be negative in a
    // signed char and be refused as control characters. A zero byte is refused as well; it would
    // cut the path short at c_str().
    for (unsigned char c : relative) {
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

std::string XCProcessHttpRequestGetFiles::requestedPath() const {
    // Split on the target as it was sent, so that an encoded "?" stays in a
    // file name, then decode the path part.
    const XCString& target = getRequestHeader()->getTarget();
    // "/services/files/cfg/a%3Fb.xml?x=1" is cut at the literal "?", then decoded, and leaves this
    // method as "cfg/a?b.xml".
    const int32_t query = target.find("?");
    XCString raw, decoded;
    raw.assignLeft(target, query < 0 ? target.length() : query);
    urlDecode(decoded, raw);
    std::string path(decoded.data(), static_cast<size_t>(decoded.length()));
    while (!path.empty() && path[0] == '/')
        path.erase(0, 1);
    static const char prefix[] = "services/files/";
    if (path.compare(0, sizeof prefix - 1, prefix) == 0)
        return path.substr(sizeof prefix - 1);
    // Not the dispatcher's usual road: the handler's own path, its query
    // cut off.
    std::string own(getPath().data(), static_cast<size_t>(getPath().length()));
    const size_t mark = own.find('?');
    if (mark != std::string::npos)
        own.resize(mark);
    return own;
}

int XCProcessHttpRequestGetFiles::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    const bool cfg = matchesRequest(path, "cfg/");
    if (!cfg && !matchesRequest(path, "data/"))
        return XCProcessHttpRequest::process();
    // Asked before the name is examined or the disk touched, so a user without the right learns
    // nothing about which files exist.
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();

    // Compared again, since getPath() chose the folder but this text names the file. 4 and 5 are
    // the lengths of "cfg/" and "data/": "cfg/sub/a.xml" leaves "sub/a.xml".
    const std::string remaining = requestedPath();
    const size_t folderLength = cfg ? 4 : 5;
    if (remaining.size() < folderLength || remaining.compare(0, folderLength, cfg ? "cfg/" : "data/") != 0)
        return answerEditorStatus(*this, 404);
    const std::string relative = remaining.substr(folderLength);
    const XCWString folder = cfg ? editorCfgPath() : editorDataPath();
    if (folder.isEmpty() || !isInsidePath(relative))
        return answerEditorStatus(*this, 404);
    // The relative path is later appended to this text without a separator, so the folder path has
    // to end with one.
    const std::string folderHost = XCHostPath::map(filesUtf8(folder));

    const size_t slash = relative.rfind('/');
    const std::string last = slash == std::string::npos ? relative : relative.substr(slash + 1);
    // The name is reserved at every depth: "sub/info.xml" lists "sub/", and "info.xml" lists the
    // whole folder. A stored file of that name is therefore not downloadable.
    if (last == "info.xml")
        return answerFolderTree(folderHost,
                                slash == std::string::npos ? std::string() : relative.substr(0, slash + 1));
    return answerFile(folderHost, relative, cfg);
}

int XCProcessHttpRequestGetFiles::answerFile(const std::string& folderHostPath, const std::string& relative,
                                             bool maskSecrets) {
    const std::string base = filesRealPath(folderHostPath);
    const std::string real = filesRealPath(folderHostPath + relative);
    // Both sides are resolved first, so a link is judged by its target. The folder itself does not
    // count as a file.
    if (!filesIsBelow(base, real, false))
        return answerEditorStatus(*this, 404);
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return answerEditorStatus(*this, 404);
    struct stat info;
    // Asked of the open descriptor, so type and size belong to the very file that is read below.
    // The size limit exists because writeHeader() takes the length as an int.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT_MAX) {
        ::close(fd);
        return answerEditorStatus(*this, 404);
    }
    const long long size = info.st_size;
    XCHttpResponse* response = getResponse();
    if (maskSecrets) {
        // A configuration file goes out whole with its stored passwords and
        // access codes given only as set.
        std::string text(static_cast<size_t>(size), '\0');
        size_t got = 0;
        // read() may deliver less than asked, so it is repeated until the text is full. Nothing
        // has been sent yet, which is why a file that ends early can still be answered with 404.
        while (got < text.size()) {
            const ssize_t n = ::read(fd, &text[got], text.size() - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        ::close(fd);
        if (got != text.size())
            return answerEditorStatus(*this, 404);
        // Masking can change the length, so the announced length is that of the masked text and
        // not the file size.
        const std::string masked = maskSecretsInXmlText(text);
        if (!response->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagContentLength,
                                   static_cast<int>(masked.size())) ||
            !response->write(masked.data(), static_cast<int>(masked.size())))
            return 0;
        return finish();
    }
    // From here on the status and length are promised to the client; later failures can only break
    // off with 0.
    if (!response->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagContentLength,
                               static_cast<int>(size))) {
        ::close(fd);
        return 0;
    }
    std::vector<char> buffer(kFilePieceSize);
    long long sent = 0;
    while (sent < size) {
        // The last piece is the remainder: 70000 bytes go out as 32768, 32768 and 4464.
        const int asked = size - sent < kFilePieceSize ? static_cast<int>(size - sent) : kFilePieceSize;
        const ssize_t n = ::read(fd, buffer.data(), static_cast<size_t>(asked));
        // A file that shrank or a client that went away ends the answer
        // short of its length: the connection is closed after it.
        if (n != asked || !response->write(buffer.data(), asked)) {
            ::close(fd);
            return 0;
        }
        sent += asked;
    }
    ::close(fd);
    return finish();
}

int XCProcessHttpRequestGetFiles::answerFolderTree(const std::string& folderHostPath,
                                                   const std::string& relative) {
    const std::string base = filesRealPath(folderHostPath);
    // Without a relative part the folder itself is listed, which is why the check below allows
    // base as a result.
    const std::string real = relative.empty() ? base : filesRealPath(folderHostPath + relative);
    struct stat info;
    const bool exists = !real.empty() && ::stat(real.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    // A folder that resolves outside the configuration or data folder is
    // answered like a missing file; a missing one lists nothing.
    if (!real.empty() && !filesIsBelow(base, real, true))
        return answerEditorStatus(*this, 404);
    writeEditorOkHeader(*this, true);
    writeXmlDeclaration();
    writeTag("main");
    if (exists)
        writeTree(real, 0);
    writeTag("/main");
    return finish();
}

// Each folder is read completely and its handle closed before the recursion, so one directory is
// open at a time however deep the tree is.
void XCProcessHttpRequestGetFiles::writeTree(const std::string& hostFolder, int depth) {
    // The starting folder has depth 0, so folders down to depth 64 are read. One at depth 65 still
    // appears by name in its parent, but with no content.
    if (depth > kMaxTreeDepth)
        return;
    std::vector<FilesEntry> folders, files;
    DIR* dir = ::opendir(hostFolder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        FilesEntry item;
        item.hostName = name;
        utf8ToWide(item.name, XCString(name));
        struct stat info;
        // Links are listed as files and never followed.
        const std::string full = hostFolder + "/" + name;
        // An entry whose state cannot be read also ends up among the files instead of being
        // dropped.
        if (::lstat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            folders.push_back(item);
        else
            files.push_back(item);
    }
    ::closedir(dir);
    const auto byName = [](const FilesEntry& a, const FilesEntry& b) {
        // Compares code values without regard to the locale, so "Z" sorts before "a".
        return std::wcscmp(a.name.data(), b.name.data()) < 0;
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    for (const FilesEntry& folder : folders) {
        writeTag("directory");
        writeElementWide("name", folder.name.data());
        writeTree(hostFolder + "/" + folder.hostName, depth + 1);
        writeTag("/directory");
    }
    for (const FilesEntry& file : files)
        writeElementWide("file", file.name.data());
}
