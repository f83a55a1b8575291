#include "foundation/sys/XCLogSystem.h"

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <mutex>

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "platform/XCHostPath.h"

namespace {

struct LevelEntry {
    int32_t level;
    const wchar_t* name; // exactly 7 characters
    uint32_t colour;
};

// In this order: name lookups take the first entry that fits.
const LevelEntry kLevels[] = {
    {LogNone, L"NONE   ", 0},         {LogEmerg, L"EMERG  ", 0xFF0000u}, {LogAlert, L"ALERT  ", 0xFF0000u},
    {LogCrit, L"CRIT   ", 0xFF0000u}, {LogErr, L"ERR    ", 0xFF0000u},   {LogWarning, L"WARNING", 0xFFFF00u},
    {LogNotice, L"NOTICE ", 0},       {LogInfo, L"INFO   ", 0},          {LogDebug, L"DEBUG  ", 0},
};

const wchar_t kDefaultLogFolder[] = L"/var/log/";

const wchar_t* levelName(int32_t level) {
    for (const LevelEntry& e : kLevels)
        if (e.level == level)
            return e.name;
    return L"       ";
}

// The process-wide state. Made once and never destroyed, so that threads
// still logging while the process ends find it intact.
struct Registry {
    // Guards `current` and `folder`.
    std::mutex mutex;
    std::shared_ptr<XCLogSystem> current;
    XCWString folder{kDefaultLogFolder};
    // Serialises building and publishing systems, and with it the use of
    // the folder between initLogSystem and the configuration it feeds.
    std::mutex replaceMutex;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

void setLogFolder(const wchar_t* folder) {
    Registry& r = registry();
    XCWString copy(folder);
    std::lock_guard<std::mutex> hold(r.mutex);
    r.folder = copy;
}

XCWString getLogFolder() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.mutex);
    return r.folder;
}

// Writes a byte text to standard error in one write call; a failure of the
// console has no one to be reported to.
void writeStdErr(const XCString& bytes) {
    if (bytes.length() > 0 && ::write(STDERR_FILENO, bytes.data(), static_cast<size_t>(bytes.length())) < 0) {
        // nothing to do
    }
}

void writeStdErrWide(const XCWString& text) {
    XCString bytes;
    wideToUtf8(bytes, text);
    writeStdErr(bytes);
}

// Builds, configures and publishes a new system; the caller holds
// replaceMutex. The old system is taken out under the registry lock and
// released after it, once no logging thread holds it any more.
void replaceLogSystem(const wchar_t* levelName, const wchar_t* outType, const wchar_t* folder) {
    Registry& r = registry();
    std::shared_ptr<XCLogSystem> fresh = std::make_shared<XCLogSystem>();
    if (folder)
        setLogFolder(folder);
    fresh->configure(levelName, outType);
    std::shared_ptr<XCLogSystem> old;
    {
        std::lock_guard<std::mutex> hold(r.mutex);
        old = std::move(r.current);
        r.current = std::move(fresh);
    }
}

void formatNotice(XCWString& out, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    formatLogText(out, format, args);
    va_end(args);
}

} // namespace

// ---- handler base ----

XCLogSystem::XCLogMessage::XCLogMessage(int32_t level) : m_level(level), m_next(nullptr), m_enabled(false) {}

XCLogSystem::XCLogMessage::~XCLogMessage() {
    delete m_next;
}

void XCLogSystem::XCLogMessage::write(const XCWString&, int32_t) {}

XCLogSystem::XCLogMessage* XCLogSystem::XCLogMessage::setNext(XCLogMessage* handler) {
    if (m_next) {
        delete handler;
        throw Domain::CoreExceptionNS::CoreException(2);
    }
    m_next = handler;
    return handler;
}

namespace {
bool writesLevel(const XCLogSystem::XCLogMessage& handler, int32_t level) {
    return handler.getLevel() != LogNone && handler.getLevel() <= level;
}
} // namespace

void XCLogSystem::XCLogMessage::dispatch(const XCWString& text, int32_t level) {
    for (XCLogMessage* h = this; h && h->m_enabled; h = h->m_next) {
        if (writesLevel(*h, level))
            h->write(text, level);
    }
}

bool XCLogSystem::XCLogMessage::takes(int32_t level) const {
    for (const XCLogMessage* h = this; h && h->m_enabled; h = h->m_next) {
        if (writesLevel(*h, level))
            return true;
    }
    return false;
}

int32_t XCLogSystem::XCLogMessage::configure(const wchar_t* levelName, const wchar_t* outType) {
    m_enabled = true;
    const int32_t level = parseLogLevel(levelName);
    const bool console =
        outType && (std::wcscmp(outType, L"CONSOLE") == 0 || std::wcscmp(outType, L"BOTH") == 0);
    const bool file = outType && (std::wcscmp(outType, L"FILE") == 0 || std::wcscmp(outType, L"BOTH") == 0);
    XCLogMessage* last = this;
    if (console) {
        last = last->setNext(new XCLogStdOutMessage(level));
        last->setEnabled(true);
    }
    if (file) {
        auto* handler = new XCLogFileMessage(level);
        last = last->setNext(handler);
        handler->setPath(getLogFolder() + L"log.txt");
        openSyslog();
        handler->open();
        handler->setEnabled(true);
    }
    return level;
}

// ---- console handler ----

XCLogSystem::XCLogStdOutMessage::XCLogStdOutMessage(int32_t level) : XCLogMessage(level) {}

void XCLogSystem::XCLogStdOutMessage::write(const XCWString& text, int32_t) {
    writeStdErrWide(text);
    writeStdErr(XCString("\n"));
}

// ---- file handler ----

XCLogSystem::XCLogFileMessage::XCLogFileMessage(int32_t level) : XCLogMessage(level), m_fd(-1) {
    char notice[64];
    std::snprintf(notice, sizeof notice, "XCLogFileMessage inits with logLevel = %d\n",
                  static_cast<int>(level));
    writeStdErr(XCString(notice));
}

XCLogSystem::XCLogFileMessage::~XCLogFileMessage() {
    if (m_fd >= 0)
        ::close(m_fd);
    closelog();
}

void XCLogSystem::XCLogFileMessage::setPath(const XCWString& path) {
    m_path = path;
}

bool XCLogSystem::XCLogFileMessage::open() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    XCString systemPath;
    wideToUtf8(systemPath, m_path);
    const std::string hostPath = XCHostPath::map(systemPath.data());
    m_fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
    return m_fd >= 0;
}

void XCLogSystem::XCLogFileMessage::write(const XCWString& text, int32_t level) {
    CSyncLock lock(&m_mutex);
    if (!lock.lock(CSyncObject::WAIT_FOREVER))
        return;

    // "dd/mm/yyyy hh:mm:ss" of the local time, then the level and the text.
    XCDateTime now;
    now.setToNowLocal();
    XCWString line;
    formatDateTimeText(line, now, 1, false, L"/", L":");
    line.ensureGrowthPolicy(XCWString::GrowthSmall);
    line.appendChar(L' ');
    line.appendChars(levelName(level));
    line.appendChars(L": ");
    line.append(text);
    line.appendChars(L"\r\n");

    XCString bytes;
    wideToUtf8(bytes, line);
    if (::write(m_fd, bytes.data(), static_cast<size_t>(bytes.length())) >= 0)
        return;
    switch (errno) {
    case EBADF:
        std::perror("Bad file descriptor!");
        break;
    case EINVAL:
        std::perror("Invalid parameter: buffer was NULL!");
        break;
    case ENOSPC:
        std::perror("No space left on device!");
        break;
    default:
        std::perror("Unexpected error!");
        break;
    }
}

// ---- log system ----

XCLogSystem::XCLogSystem() : m_enabled(true), m_head(LogNone) {
    setLogFolder(kDefaultLogFolder);
}

XCLogSystem::~XCLogSystem() = default;

void XCLogSystem::configure(const wchar_t* levelName, const wchar_t* outType) {
    const int32_t level = m_head.configure(levelName, outType);
    m_enabled = m_head.isEnabled();
    // The notice goes to this system itself, which is the one being put in
    // place, before any other thread can see it. It records the log's own
    // set-up in the log file; the console, where whoever started the daemon
    // reads what concerns them, leaves it out.
    XCWString notice;
    formatNotice(notice, L"Logger (re)initialization: outType = '%ls', logLevel = '%ls' (result is %d)",
                 outType ? outType : L"", levelName ? levelName : L"", static_cast<int>(level));
    if (!m_enabled)
        return;
    for (XCLogMessage* h = &m_head; h && h->isEnabled(); h = h->getNext())
        if (dynamic_cast<XCLogStdOutMessage*>(h) == nullptr && writesLevel(*h, LogDebug))
            h->write(notice, LogDebug);
}

void XCLogSystem::dispatch(const XCWString& text, int32_t level) {
    if (m_enabled)
        m_head.dispatch(text, level);
}

// ---- process-wide operations ----

std::shared_ptr<XCLogSystem> getLogSystem() {
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> hold(r.mutex);
        if (r.current)
            return r.current;
    }
    std::lock_guard<std::mutex> replacing(r.replaceMutex);
    {
        std::lock_guard<std::mutex> hold(r.mutex);
        if (r.current)
            return r.current;
    }
    replaceLogSystem(L"ALERT", L"CONSOLE", nullptr);
    std::lock_guard<std::mutex> hold(r.mutex);
    return r.current;
}

void initLogSystem(const wchar_t* levelName, const wchar_t* outType, const wchar_t* folder) {
    std::lock_guard<std::mutex> replacing(registry().replaceMutex);
    replaceLogSystem(levelName, outType, folder);
}

int32_t parseLogLevel(const wchar_t* levelName) {
    if (!levelName)
        return LogNone;
    for (const LevelEntry& e : kLevels) {
        size_t i = 0;
        while (levelName[i] != L'\0' && e.name[i] != L'\0' &&
               static_cast<wchar_t>(static_cast<unsigned char>(levelName[i])) == e.name[i])
            ++i;
        if (levelName[i] == L'\0')
            return e.level;
    }
    return LogNone;
}

uint32_t getLogLineColour(const wchar_t* text) {
    if (!text)
        return 0;
    for (const LevelEntry& e : kLevels)
        if (std::wcsstr(text, e.name))
            return e.colour;
    return 0;
}

bool openSyslog() {
    openlog("tvs", LOG_PID | LOG_CONS, LOG_USER);
    return true;
}
