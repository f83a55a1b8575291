#include "http/server/sendStaticFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/sys/ProgramDirectories.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/XmlEscape.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "platform/XCHostPath.h"

namespace {

const int kPieceSize = 0x8000;

// One file opened for sending, closed when the object goes.
struct OpenFile {
    int fd = -1;
    long long size = 0;
    XCDateTime modified;
    // The modification time to the nanosecond, for the entity tag: a file
    // replaced within the second of the one before still gets a new tag.
    long long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    ~OpenFile() {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string shareDirectory() {
    XCString share;
    wideToUtf8(share, getShareDirectory());
    return std::string(share.data(), static_cast<size_t>(share.length()));
}

// The real location of a host path; empty when it does not resolve.
std::string realLocation(const std::string& hostPath) {
    char* resolved = ::realpath(hostPath.c_str(), nullptr);
    if (resolved == nullptr)
        return std::string();
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// The real location of what an open descriptor names, as the kernel keeps
// it (one look-up, where resolving the path again takes one per step);
// the resolved host path when the kernel does not tell it.
std::string realLocationOf(int fd, const std::string& hostPath) {
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target || target[0] != '/')
        return realLocation(hostPath);
    return std::string(target, static_cast<size_t>(n));
}

// The file at hostPath, opened only when no link lies anywhere on its path
// (then the file is where its path says); -1 otherwise: a link on the way,
// missing, or a kernel without this call.
int openWithoutLinks(const std::string& hostPath) {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
    struct open_how how;
    std::memset(&how, 0, sizeof how);
    how.flags = O_RDONLY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd;
    do {
        fd = ::syscall(SYS_openat2, AT_FDCWD, hostPath.c_str(), &how, sizeof how);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -1 : static_cast<int>(fd);
#else
    (void)hostPath;
    return -1;
#endif
}

// Opens the file at relative and checks where the opened file really is:
// its real location must lie inside the folder's real location.
bool openAndCheckLocation(int baseFd, const std::string& baseHostPath, const std::string& hostPath,
                          OpenFile& file) {
    const std::string base = realLocationOf(baseFd, baseHostPath);
    file.fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0)
        return false;
    const std::string real = realLocationOf(file.fd, hostPath);
    return !base.empty() && real.size() > base.size() + 1 && real.compare(0, base.size(), base) == 0 &&
           real[base.size()] == '/';
}

// Opens the regular file at relative (a normalised path below the shared
// folder) when its real location lies inside the shared folder's
// subfolder folder (ending with "/"). False for anything else.
//
// A file whose path holds no link is opened in one step: the path is the
// folder's path and a normalised rest, so the file lies inside. Any other
// is checked by where the opened file really is, so a link changed
// meanwhile cannot lead outside.
bool openInside(const std::string& folder, const std::string& relative, OpenFile& file) {
    const std::string share = shareDirectory();
    const std::string hostPath = XCHostPath::map(share + relative);
    if (relative.size() > folder.size() && relative.compare(0, folder.size(), folder) == 0)
        file.fd = openWithoutLinks(hostPath);
    if (file.fd < 0) {
        const std::string baseHostPath = XCHostPath::map(share + folder);
        const int baseFd = ::open(baseHostPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (baseFd < 0)
            return false;
        const bool inside = openAndCheckLocation(baseFd, baseHostPath, hostPath, file);
        ::close(baseFd);
        if (!inside)
            return false;
    }
    struct stat info;
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT_MAX)
        return false;
    file.size = info.st_size;
    file.modified = XCDateTime(static_cast<double>(info.st_mtime));
    file.modifiedSeconds = static_cast<long long>(info.st_mtim.tv_sec);
    file.modifiedNanoseconds = static_cast<long>(info.st_mtim.tv_nsec);
    return true;
}

// The folder a normalised path of the shared folder belongs to: its first
// step with its "/".
std::string firstFolder(const std::string& relative) {
    const size_t slash = relative.find('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
}

std::string cutQuery(const XCString& path, std::string* query = nullptr) {
    std::string text(path.data(), static_cast<size_t>(path.length()));
    const size_t mark = text.find('?');
    if (mark != std::string::npos) {
        if (query != nullptr)
            *query = text.substr(mark);
        text.resize(mark);
    }
    return text;
}

int answerStaticStatus(XCHttpResponse& response, int status) {
    response.writeHeader(status, 0);
    return response.finish();
}

bool notModified(const XCHttpRequestHeader& head, const OpenFile& file) {
    return head.hasIfModifiedSince() && head.getIfModifiedSince() == file.modified;
}

// The weak entity tag of a file as it is sent: its size and modification
// time, and a mark for the deflated form. Weak, since the bytes of a deflated
// answer are not promised to be the same from one answer to the next; the
// deflated form has a tag of its own, so that a cache holding both forms
// never takes one's 304 for the other.
std::string entityTag(const OpenFile& file, bool deflated) {
    char tag[96];
    std::snprintf(tag, sizeof tag, "W/\"%llx-%llx-%lx%s\"", static_cast<unsigned long long>(file.size),
                  static_cast<unsigned long long>(file.modifiedSeconds),
                  static_cast<unsigned long>(file.modifiedNanoseconds), deflated ? "-deflate" : "");
    return tag;
}

// The tag without its weakness mark, for the weak comparison of
// If-None-Match.
std::string opaqueTag(const std::string& tag) {
    return tag.compare(0, 2, "W/") == 0 ? tag.substr(2) : tag;
}

// Whether the If-None-Match list of the request names the tag (or is "*").
bool matchesEntityTag(const XCHttpRequestHeader& head, const std::string& tag) {
    const XCString& list = head.getIfNoneMatch();
    const std::string text(list.data(), static_cast<size_t>(list.length()));
    const std::string wanted = opaqueTag(tag);
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == ','))
            ++at;
        size_t end = at;
        if (text.compare(at, 2, "W/") == 0)
            end += 2;
        if (end < text.size() && text[end] == '"') {
            const size_t close = text.find('"', end + 1);
            end = close == std::string::npos ? text.size() : close + 1;
        } else {
            while (end < text.size() && text[end] != ',')
                ++end;
        }
        std::string one = text.substr(at, end - at);
        while (!one.empty() && (one.back() == ' ' || one.back() == '\t'))
            one.pop_back();
        if (one == "*" || (!one.empty() && opaqueTag(one) == wanted))
            return true;
        at = end;
    }
    return false;
}

// The client's own pages, scripts and style sheets: they change with an
// upgrade, so a browser asks again each time whether its copy still holds.
bool isRevalidatedClientFile(const std::string& relative) {
    static const char* const kEndings[] = {".html", ".js", ".css"};
    for (const char* ending : kEndings) {
        const size_t n = std::strlen(ending);
        if (relative.size() > n && relative.compare(relative.size() - n, n, ending) == 0)
            return true;
    }
    return false;
}

void setMimeType(const XCHttpRequestHeader& head, XCHttpResponse& response) {
    XCString type;
    head.getMimeType(type);
    if (!type.isEmpty())
        response.setContentType(type);
}

XCDateTime nowPlus(int days, int hours) {
    XCDateTime now;
    now.setToNowUtc();
    return now + XCTimeSpan(days, hours, 0, 0, 0, 0);
}

// Sends the rest of the file in pieces; false when a read comes short or a
// write fails.
bool sendFileBody(OpenFile& file, XCHttpResponse& response) {
    // On the worker's stack: only the pages a read fills are ever touched,
    // where a buffer of every thread would be made (and zeroed) with each
    // thread of the process.
    char buffer[kPieceSize];
    long long remaining = file.size;
    while (remaining > 0) {
        const int asked = remaining < kPieceSize ? static_cast<int>(remaining) : kPieceSize;
        const ssize_t n = ::read(file.fd, buffer, static_cast<size_t>(asked));
        if (n != asked || !response.write(buffer, asked))
            return false;
        remaining -= asked;
    }
    return true;
}

// A file with its length, its time and the expiry.
int sendWithLength(OpenFile& file, XCHttpResponse& response, const XCDateTime& expires) {
    if (!response.writeHeader(200,
                              XCHttpResponse::FlagContentLength | XCHttpResponse::FlagLastModified |
                                  XCHttpResponse::FlagExpires,
                              static_cast<int>(file.size), &file.modified, &expires))
        return 0;
    if (!sendFileBody(file, response))
        return 0;
    return response.finish();
}

bool isRssPublished() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    return hooks != nullptr && hooks->isRssActive();
}

bool beginsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// The link element of the RSS feed, its values escaped.
std::string rssLink() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    std::string url;
    if (hooks != nullptr) {
        XCString text;
        wideToUtf8(text, hooks->getRssUrl());
        url = text.data();
    }
    size_t hostStart = 0;
    if (beginsWithNoCase(url, "http://"))
        hostStart = 7;
    else if (beginsWithNoCase(url, "https://"))
        hostStart = 8;
    else
        url = "http://" + url;
    if (hostStart == 0)
        hostStart = 7;
    if (url.find(':', hostStart) == std::string::npos) {
        url += ":" + std::to_string(hooks != nullptr ? hooks->getHttpPort() : 80);
    }
    url += "/html/events.rss";
    XCString title, escapedTitle, escapedUrl;
    getLanguageStringUtf8(32782, title);
    escapeXmlUtf8(escapedTitle, title);
    escapeXmlUtf8(escapedUrl, XCString(url.c_str()));
    return std::string("<link rel=\"alternate\" type=\"application/rss+xml\" title=\"") +
           escapedTitle.data() + "\" href=\"" + escapedUrl.data() + "\" />";
}

// The position behind the first "<head>" (any letter case), or the end.
size_t afterHeadTag(const std::string& page) {
    for (size_t i = 0; i + 6 <= page.size(); ++i) {
        if (page[i] == '<' && beginsWithNoCase(page.substr(i + 1, 4), "head") && page[i + 5] == '>')
            return i + 6;
    }
    return page.size();
}

// An index page with the feed's link inserted.
int sendIndexWithRss(OpenFile& file, XCHttpResponse& response) {
    std::string page(static_cast<size_t>(file.size), '\0');
    size_t done = 0;
    while (done < page.size()) {
        const ssize_t n = ::read(file.fd, &page[done], page.size() - done);
        if (n <= 0)
            return 0;
        done += static_cast<size_t>(n);
    }
    page.insert(afterHeadTag(page), rssLink());
    const XCDateTime expires = nowPlus(0, 12);
    if (!response.writeHeader(200,
                              XCHttpResponse::FlagContentLength | XCHttpResponse::FlagLastModified |
                                  XCHttpResponse::FlagExpires,
                              static_cast<int>(page.size()), &file.modified, &expires))
        return 0;
    for (size_t sent = 0; sent < page.size(); sent += kPieceSize) {
        const size_t n =
            page.size() - sent < static_cast<size_t>(kPieceSize) ? page.size() - sent : kPieceSize;
        if (!response.write(page.data() + sent, static_cast<int>(n)))
            return 0;
    }
    return response.finish();
}

} // namespace

bool normalizeUrlPath(const XCString& path, XCString& out) {
    out = "";
    const char* p = path.data();
    const char* const end = p + path.length();
    if (p < end && *p == '/')
        ++p;
    std::string result;
    while (p < end) {
        if (*p == '/') {
            ++p;
            continue;
        }
        const char* stop = static_cast<const char*>(std::memchr(p, '/', static_cast<size_t>(end - p)));
        const char* const segmentEnd = stop != nullptr ? stop : end;
        if (*p == '.') {
            // Only "./" may begin with a dot, and it is dropped.
            if (segmentEnd - p != 1 || stop == nullptr)
                return false;
            p = stop + 1;
            continue;
        }
        result.append(p, stop != nullptr ? static_cast<size_t>(stop - p + 1) : static_cast<size_t>(end - p));
        p = stop != nullptr ? stop + 1 : end;
    }
    out.assignChars(result.data(), static_cast<int32_t>(result.size()));
    return true;
}

int sendStaticFile(XCHttpRequestHeader& head, const XCString& path, XCHttpResponse& response) {
    XCString normal;
    if (!normalizeUrlPath(path, normal))
        return answerStaticStatus(response, 404);
    std::string relative = cutQuery(normal);
    if (relative == "html/" || relative == "html")
        relative = "html/index.html";
    OpenFile file;
    if (!openInside(firstFolder(relative), relative, file))
        return answerStaticStatus(response, 404);
    if (notModified(head, file))
        return answerStaticStatus(response, 304);
    setMimeType(head, response);
    if ((relative == "html/index.html" || relative == "html5/index.html") && isRssPublished())
        return sendIndexWithRss(file, response);
    return sendWithLength(file, response, nowPlus(0, 12));
}

int sendHtml5File(XCHttpRequestHeader& head, const XCString& path, XCHttpResponse& response) {
    XCString normal;
    if (!normalizeUrlPath(path, normal))
        return answerStaticStatus(response, 404);
    std::string query;
    std::string relative = cutQuery(normal, &query);
    if (relative == "html5") {
        const std::string location = "html5/" + query;
        response.writeHeader(307, XCHttpResponse::FlagLocation, location.c_str());
        return response.finish();
    }
    if (relative == "html5/")
        relative = "html5/index.html";
    OpenFile file;
    if (!openInside("html5/", relative, file))
        return answerStaticStatus(response, 404);
    const int framing = head.acceptsDeflate() ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked;
    if (isRevalidatedClientFile(relative)) {
        // No expiry: the browser revalidates its copy with the tag (or the
        // date) and gets the file again once it changed.
        const std::string tag = entityTag(file, head.acceptsDeflate());
        const bool unchanged = head.hasIfNoneMatch() ? matchesEntityTag(head, tag) : notModified(head, file);
        const int validators =
            XCHttpResponse::FlagNoCache | XCHttpResponse::FlagLastModified | XCHttpResponse::FlagETag;
        if (unchanged) {
            // What the 200 would say of its variants and validators.
            response.writeHeader(304, framing | validators, &file.modified, tag.c_str());
            return response.finish();
        }
        setMimeType(head, response);
        if (!response.writeHeader(200, framing | validators, &file.modified, tag.c_str()))
            return 0;
        if (!sendFileBody(file, response))
            return 0;
        return response.finish();
    }
    if (notModified(head, file)) {
        response.writeHeader(304, framing);
        return response.finish();
    }
    setMimeType(head, response);
    const bool manifest = relative.size() >= 9 && relative.compare(relative.size() - 9, 9, ".manifest") == 0;
    const int flags = framing | XCHttpResponse::FlagExpires | (manifest ? XCHttpResponse::FlagNoCache : 0);
    const XCDateTime expires = manifest ? nowPlus(0, 0) : nowPlus(365, 0);
    if (!response.writeHeader(200, flags, &expires))
        return 0;
    if (!sendFileBody(file, response))
        return 0;
    return response.finish();
}

int sendRequestDescription(XCHttpRequestHeader& head, const XCString& servicePath, XCHttpResponse& response) {
    XCString normal;
    if (!normalizeUrlPath(servicePath, normal))
        return answerStaticStatus(response, 404);
    const std::string name = cutQuery(normal);
    if (name.size() <= 4 || name.compare(0, 4, "api/") != 0)
        return answerStaticStatus(response, 404);
    const std::string folder = "html5/api/requests/";
    OpenFile file;
    if (!openInside(folder, folder + name.substr(4) + ".json", file))
        return answerStaticStatus(response, 404);
    if (notModified(head, file))
        return answerStaticStatus(response, 304);
    response.setContentType(XCString("application/json"));
    return sendWithLength(file, response, nowPlus(365, 0));
}
