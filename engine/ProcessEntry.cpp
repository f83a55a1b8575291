#include "engine/ProcessEntry.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "drivers/framework/RemoteListenerRenewal.h"
#include "drivers/framework/RemoteMirrorBound.h"
#include "engine/ConfigFolderUndo.h"
#include "engine/DaemonLog.h"
#include "engine/XCEngineLock.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCSecurityManager.h"
#include "selections/XCTelvaroFlags.h"
#include "engine/XCTelvaroSetup.h"
#include "engine/initializeLanguage.h"
#include "engine/loadProgramCfg.h"
#include "datafiles/recordsets/LoggerRecordStream.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "engine/registerXmlCreators.h"
#include "engine/upgrade/migrateConfig.h"
#include "events/system/SystemEventDriverMessage.h"
#include "events/system/SystemEventEngineComReset.h"
#include "events/system/XCSystemEventsServer.h"
#include "formulas/FormulaProblem.h"
#include "foundation/codec/ProcessStartId.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/UnusableFileError.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/WallClockStepWatch.h"
#include "foundation/time/XCDateTime.h"
#include "http/server/XCHttpServer.h"
#include "http/server/XCParkedAnswer.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/dispatchHttpRequest.h"
#include "platform/XCClock.h"
#include "platform/XCCodePages.h"
#include "platform/XCHostPath.h"
#include "platform/XCProcess.h"

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "signal flags must be lock-free");

// Process-wide state of the entry; the signal handlers only store into the
// two flags.
std::atomic<int> g_runFlag{1};
std::atomic<int> g_reloadFlag{0};
int g_watchdogFd = -1;
// The last try to open a missing watchdog device (main thread only).
bool g_watchdogTried = false;
uint64_t g_watchdogTriedMs = 0;
const uint64_t kWatchdogRetryMs = 60000;
// The watchdog gets a byte a second: two bytes are at least this far apart,
// so that the loop's first wait after the start, or after a reload, does not
// feed it twice within a second; a turn woken a little early still feeds it.
const uint64_t kWatchdogSpacingUs = 900000;
// When the last byte was written (main thread only).
bool g_watchdogFed = false;
uint64_t g_watchdogFedUs = 0;
// Written by the signal handlers, read by the main loop: a reload or stop
// signal ends the main loop's wait at once, so the loop need not wake every
// second to look at its flags.
int g_signalPipe[2] = {-1, -1};

// Ends the main loop's wait (async-signal-safe).
void wakeMainLoop() {
    if (g_signalPipe[1] != -1) {
        const char byte = 1;
        if (::write(g_signalPipe[1], &byte, 1) != 1) {
            // The pipe is full: the loop is woken already.
        }
    }
}

// The main loop's wait between two turns: to the next whole second while
// the watchdog is fed (it is kicked once a second), and no sooner than its
// next byte is due; otherwise to the next try to open it. A signal ends it
// at once.
void waitForNextTurn() {
    const uint64_t now = XCClock::monotonicUs();
    uint64_t due = wholeSecondAfterUs(1);
    if (g_watchdogFed) {
        const uint64_t next = wholeSecondFromUs(g_watchdogFedUs + kWatchdogSpacingUs);
        due = next > due ? next : due;
    }
    if (g_watchdogFd == -1 && g_signalPipe[0] != -1) {
        const uint64_t retry = (g_watchdogTriedMs + kWatchdogRetryMs) * 1000u;
        due = retry > due ? retry : due;
    }
    if (g_signalPipe[0] == -1) {
        XCClock::sleepUntilUs(due);
        return;
    }
    pollfd p = {g_signalPipe[0], POLLIN, 0};
    const uint64_t waitMs = due > now ? (due - now + 999u) / 1000u : 0;
    if (::poll(&p, 1, static_cast<int>(waitMs)) > 0) {
        char bytes[16];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
    }
}
std::string g_pidFilePath;
bool g_daemon = false;
bool g_verbose = false;

const char* const kWatchdogDevice = "/dev/watchdog";
const char* const kHwclockProgram = "/sbin/hwclock";
// 2005-01-01 00:00:00 UTC, the time an impossible clock is set to.
const int64_t kRepairedClockSeconds = 1104537600;
// What the line of a configuration file the start cannot use begins with;
// "<file>: <reason>" follows.
const char* const kUnreadableConfigurationText = kUnusableConfigFileText;
// What a reload that took every file says; what it loaded follows, e.g.
// "2 calculated variables groups, 1 zone, 0 discriminators".
const char* const kReloadedText = "Configuration reloaded: ";
// How long a reload asked for with SIGUSR1 waits for its turn in all. The
// HTTP server ends every exchange within its overdue time, so a reload that
// a slow client's request keeps out is done when that request ends; past
// this bound it is refused.
const int kReloadTurnMs = XCHttpServer::kOverdueMs + 60000;
// How long the hardware clock update may take.
const int kHwclockTimeoutMs = 10000;
// The mode mask of the daemon: what it creates is never world-accessible.
const mode_t kDaemonUmask = 027;
const int kMaxPidText = 500;

// Under a host root, tests may give the wall clock a start value (Unix
// seconds) through this variable; the clock then runs on from there, and a
// set request moves it as it would move the host's clock. Without a host
// root the variable is ignored and the real clock is used.
const char* const kTestWallClockVariable = "TELVARO_TEST_WALL_CLOCK";
std::atomic<int64_t> g_wallOffsetUs{0};

int64_t realWallUs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t simulatedWallUs() {
    return realWallUs() + g_wallOffsetUs.load();
}

// A set request (recorded under the host root) moves the simulated clock.
void followRecordedSet(int64_t unixSeconds, int32_t microseconds) {
    g_wallOffsetUs = unixSeconds * 1000000 + microseconds - realWallUs();
}

// Under a host root, tests may make the record of accepted Digest answers
// small (its capacity in answers), so that it fills with a few logins.
const char* const kTestReplayCapacityVariable = "TELVARO_TEST_DIGEST_REPLAY_CAPACITY";

// Under a host root, tests may shorten the reload's waits (milliseconds):
// the held wait of one try and the reload's whole wait for its turn.
const char* const kTestHeldWaitVariable = "TELVARO_TEST_RELOAD_HELD_WAIT_MS";
const char* const kTestReloadTurnVariable = "TELVARO_TEST_RELOAD_TURN_MS";

// Under a host root, tests may shorten how long the HTTP server waits for a
// silent connection (milliseconds), so that stalled requests end soon.
const char* const kTestHttpReadTimeoutVariable = "TELVARO_TEST_HTTP_READ_TIMEOUT_MS";
// The raw cells of one slice of a long answer's records (small slices show
// that the slices of an answer add up to its whole).
const char* const kTestRecordSliceCellsVariable = "TELVARO_TEST_RECORD_SLICE_CELLS";
// The cells a record set read whole holds at most (a small limit shows what
// an answer past it says).
const char* const kTestRecordCellLimitVariable = "TELVARO_TEST_RECORD_CELL_LIMIT";
// The bytes the files of unsent rests hold at most (a small bound stands
// for a nearly full folder).
const char* const kTestUnsentFileBytesVariable = "TELVARO_TEST_UNSENT_FILE_BYTES";
// The memory the answers in flight hold together (bytes), and how long a
// long answer waits for room in it before it is refused (milliseconds): a
// small budget shows what the answers past it get.
const char* const kTestAnswerBudgetVariable = "TELVARO_TEST_ANSWER_BUDGET_BYTES";
const char* const kTestAnswerBudgetWaitVariable = "TELVARO_TEST_ANSWER_BUDGET_WAIT_MS";

// Under a host root, tests may shorten the renewal period of a central
// server's listener registrations (seconds), so that the repair a renewal
// brings is seen within a test.
const char* const kTestListenerRenewalVariable = "TELVARO_TEST_LISTENER_RENEWAL_S";
// Under a host root, tests may lower the bound of the devices a central
// server mirrors of one building, so that a building past it is a small one.
const char* const kTestMirrorDeviceBoundVariable = "TELVARO_TEST_MIRROR_DEVICE_BOUND";

// The positive value of a test variable; fallback without a host root or a
// value.
int testMilliseconds(const char* variable, int fallback) {
    const char* text = std::getenv(variable);
    if (text == nullptr || !XCHostPath::hasRoot())
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0 && value <= INT_MAX ? static_cast<int>(value) : fallback;
}

bool installTestWallClock() {
    const char* start = std::getenv(kTestWallClockVariable);
    if (start == nullptr || *start == '\0' || !XCHostPath::hasRoot())
        return false;
    char* end = nullptr;
    const long long seconds = std::strtoll(start, &end, 10);
    if (end == start)
        return false;
    g_wallOffsetUs = static_cast<int64_t>(seconds) * 1000000 - realWallUs();
    XCClock::setWallSource(&simulatedWallUs);
    XCClock::setRecordedSetFollower(&followRecordedSet);
    return true;
}

void writeStderr(const char* text) {
    std::fputs(text, stderr);
}

// One line to the log and to the error output, once.
void reportLine(int level, const XCString& line) {
    writeDaemonLine(level, line);
}

// A configured formula that cannot work, or works again: the line goes
// where the daemon's other lines go, also after the start has made the log
// quiet (a reload names them too).
void reportFormulaLine(const XCWString& line) {
    XCString bytes;
    wideToUtf8(bytes, line);
    reportLine(LogErr, bytes);
}

// Where system events are kept, the line is one as well (its text the
// line); a recorder that is not there yet, or fails, leaves the line on the
// error output alone.
void postLineEvent(SystemEvent* event, const XCWString& line) {
    XCSystemEventsServer* recorder = XCSystemEventsServer::getInstance();
    if (recorder == nullptr) {
        delete event;
        return;
    }
    try {
        recorder->post(event, line);
    } catch (...) {
        // The line is on the error output and in the log.
    }
}

// What stops data (a record or save that fails, a zone that cannot be
// loaded) or its end: on the error output, in the log and as a system event.
void reportDataStopLine(const XCWString& line, bool) {
    XCString bytes;
    wideToUtf8(bytes, line);
    reportLine(LogErr, bytes);
    postLineEvent(new SystemEventDriverMessage(), line);
}

// A step of the wall clock, told once per step (a step set through the
// system service posts its own DATETIME_CHANGED as well).
void reportClockStep(WallClockStepWatch& watch) {
    const int64_t wall = XCClock::wallUs();
    const int64_t step = watch.look(wall, XCClock::monotonicUs());
    if (step == 0)
        return;
    const XCWString line = WallClockStepWatch::stepLine(step, (wall - step) / 1000000, wall / 1000000);
    XCString bytes;
    wideToUtf8(bytes, line);
    reportLine(LogErr, bytes);
    postLineEvent(new SystemEventDriverMessage(), line);
}

XCWString widen(const std::string& text) {
    XCWString out;
    for (unsigned char c : text)
        out.appendChar(static_cast<wchar_t>(c));
    return out;
}

// An absolute form of a path given relative to the working folder, so that
// it keeps naming the same file after the daemon changes to "/".
std::string absolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr)
        return path;
    return std::string(cwd) + "/" + path;
}

// Reads the pid file; true when it names a live process other than this
// one, which two lines say. A file left by a process that has ended (killed
// without its ordered stop) is taken over in one line; one without a pid is
// replaced without a word.
bool pidFileNamesLiveProcess(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return false;
    char text[kMaxPidText + 1];
    int n = 0;
    int c;
    while (n < kMaxPidText && (c = std::fgetc(file)) != EOF && c != '\n')
        text[n++] = static_cast<char>(c);
    text[n] = '\0';
    std::fclose(file);
    const int pid = std::atoi(text);
    if (pid <= 0)
        return false;
    const XCWString widePath = widen(path);
    // A process of another user (EPERM) is alive as well.
    const bool alive = pid != ::getpid() && (::kill(pid, 0) == 0 || errno == EPERM);
    if (!alive) {
        logMessage(LogWarning, L"%ls: left by process %d, which has ended; taken over", widePath.data(), pid);
        return false;
    }
    logMessage(LogWarning, L"%ls: Already exists", widePath.data());
    logMessage(LogWarning, L"%ls: A process with this pid is already running", widePath.data());
    return true;
}

// Writes the process id, replacing the file in one step.
void writePidFile(const std::string& path) {
    XCAtomicFile file;
    const std::string text = std::to_string(::getpid()) + "\n";
    if (!file.open(path, 0644) || !file.write(text) || !file.commit()) {
        const XCWString widePath = widen(path);
        const XCWString error = widen(std::strerror(errno));
        logMessage(LogWarning, L"%ls: %ls", widePath.data(), error.data());
    }
}

// 0 when the caller goes on (the daemon child, or no daemon wanted), 1 in
// the parent, which ends at once, -1 when the fork failed.
int daemonise() {
    ::umask(kDaemonUmask);
    const pid_t pid = ::fork();
    if (pid < 0) {
        const XCWString error = widen(std::strerror(errno));
        logMessage(LogWarning, L"%ls", error.data());
        return -1;
    }
    if (pid > 0)
        return 1;
    g_verbose = false;
    setVerboseDiagnostics(false);
    ::setsid();
    if (::chdir("/") != 0) {
        // "/" always exists; nothing else to do.
    }
    ::close(0);
    ::close(1);
    ::close(2);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        if (::dup(null) < 0 || ::dup(null) < 0) {
            // Standard output or error stays closed; writes to it fail quietly.
        }
    }
    return 0;
}

// Sets an impossible system clock to 2005-01-01 and writes it to the
// hardware clock. Impossible is a time that is no valid calendar time of
// the system's date-times, which hold the years 1999 to 2135 (a host that
// lost its clock starts at 1970).
void repairClock() {
    XCDateTime now;
    now.setToNowLocal();
    if (now.isValidCalendarTime())
        return;
    if (!XCClock::setSystemTime(kRepairedClockSeconds, 0))
        return;
    XCProcess::run({kHwclockProgram, "-uw"}, kHwclockTimeoutMs);
}

void installSignalHandlers() {
    if (g_signalPipe[0] == -1 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without the pipe the main loop still looks at its flags once a
        // second.
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = onReloadSignal;
    ::sigaction(SIGUSR1, &action, nullptr);
    // Ctrl-C in the foreground stops the server in the same order as a
    // service manager's SIGTERM.
    action.sa_handler = onTerminateSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // A file size limit reached (a quota, a limit the service manager set)
    // is a write that fails, which the store or save names, not the end of
    // the daemon.
    action.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

// An import that a crash or a power cut ended left its undo in the
// configuration folder: the folder and the data files it moved are put back
// as the import found them, and that is said in one line. An import that
// held is finished instead (logged).
void putBackInterruptedImport(const XCWString& folder, const XCWString& dataFolder) {
    int dataFiles = 0;
    const ConfigFolderUndo::LeftOver found = ConfigFolderUndo::applyLeftOver(folder, dataFolder, dataFiles);
    if (found != ConfigFolderUndo::PutBack && found != ConfigFolderUndo::NotPutBack)
        return;
    XCString path;
    wideToUtf8(path, folder);
    const std::string count =
        " (" + std::to_string(dataFiles) + (dataFiles == 1 ? " data file" : " data files") + " put back)";
    const XCString line =
        XCString(found == ConfigFolderUndo::PutBack
                     ? "An interrupted import was undone: the configuration is as before it in "
                     : "An interrupted import could not be undone whole (see the log) in ") +
        path + XCString(count.c_str());
    reportLine(LogErr, line);
}

// The folder's own temporaries and those of its subfolders (the pictures,
// the set-up files kept below it), folder by folder; links are not
// followed, and the walk goes no deeper than any folder of the
// configuration does.
void removeStaleTemporariesIn(const std::string& host, const XCWString& shown, int depth) {
    const int removed = XCAtomicFile::removeStaleTemporaries(host);
    if (removed > 0)
        logMessage(LogWarning, L"Removed %d temporary files of interrupted saves in '%ls'", removed,
                   shown.data());
    if (depth <= 0)
        return;
    std::vector<std::string> folders;
    std::vector<XCWString> names;
    if (DIR* dir = ::opendir(host.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat st {};
            const std::string path = host + (host.back() == '/' ? "" : "/") + name;
            if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                folders.push_back(path);
                XCWString wide;
                utf8ToWide(wide, XCString(name.c_str()));
                XCWString sub = shown;
                if (sub.length() > 0 && sub.at(sub.length() - 1) != L'/')
                    sub += L"/";
                sub += wide;
                names.push_back(sub);
            }
        }
        ::closedir(dir);
    }
    for (size_t i = 0; i < folders.size(); ++i)
        removeStaleTemporariesIn(folders[i], names[i], depth - 1);
}

void removeStaleConfigurationTemporaries(const XCWString& folder) {
    std::string host;
    if (folder.isEmpty() || !widePathToHost(folder, host))
        return;
    removeStaleTemporariesIn(host, folder, 4);
}

// "1861 s", or "500 ms" below a second.
std::string durationText(int ms) {
    return ms >= 1000 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// A reload waiting for its turn: the watchdog is fed, a stop ends the wait,
// and the first try that requests in progress kept out is said once.
class ReloadTurnWatch : public XCEngineLock::TakingWatch {
public:
    explicit ReloadTurnWatch(int turnMs) : m_turnMs(turnMs) {}
    void requestsKeptItOut(int requests) override {
        kickWatchdog();
        m_requests = requests;
        if (m_told)
            return;
        m_told = true;
        reportLine(LogWarning, XCString("Reload waits for requests in progress: ") +
                                   std::to_string(requests).c_str() +
                                   "; other requests are served meanwhile, the reload follows when these end "
                                   "(refused after " +
                                   durationText(m_turnMs).c_str() + ")");
    }
    bool keepWaiting() override {
        kickWatchdog();
        return g_runFlag.load() != 0;
    }
    // The requests the last try found in progress.
    int requests() const { return m_requests; }

private:
    int m_turnMs;
    int m_requests = 0;
    bool m_told = false;
};

// Why a reload that did not get its turn is refused; empty when a stop
// ended its wait.
XCString turnRefusal(XCEngineLock::Taking taking, const ReloadTurnWatch& watch, int turnMs) {
    switch (taking) {
    case XCEngineLock::Taking::RequestsInProgress:
        return XCString("requests in progress (") + std::to_string(watch.requests()).c_str() +
               ") did not end within " + durationText(turnMs).c_str() + "; send the signal again";
    case XCEngineLock::Taking::HeldElsewhere:
        return XCString("another reload or an import held the engine for ") + durationText(turnMs).c_str() +
               "; send the signal again";
    default:
        return XCString();
    }
}

const char* const kUsage =
    "Options:\n\t-d\t\trun as a daemon\n\t-p<file>\twrites pid to file\n\t-v\t\tverbose\n";

} // namespace

void onReloadSignal(int) {
    g_reloadFlag.store(1);
    wakeMainLoop();
}

void onTerminateSignal(int) {
    g_runFlag.store(0);
    wakeMainLoop();
}

void kickWatchdog() {
    if (g_watchdogFd == -1) {
        // A host without the device is asked again once a minute, not at
        // every kick: the open of a missing path costs a wake-up's worth of
        // work every second for nothing.
        const uint64_t now = XCClock::monotonicMs();
        if (g_watchdogTried && now - g_watchdogTriedMs < kWatchdogRetryMs)
            return;
        g_watchdogTried = true;
        g_watchdogTriedMs = now;
        g_watchdogFd = ::open(XCHostPath::map(kWatchdogDevice).c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        return;
    }
    const uint64_t now = XCClock::monotonicUs();
    if (g_watchdogFed && now - g_watchdogFedUs < kWatchdogSpacingUs)
        return;
    const char blank = ' ';
    if (::write(g_watchdogFd, &blank, 1) != 1) {
        // A failed kick is retried on the next turn of the loop.
        return;
    }
    g_watchdogFed = true;
    g_watchdogFedUs = now;
}

namespace {

int runEngine() {
    // What stops data is told from the first load on, also once the log is
    // quiet.
    setDataStopSink(&reportDataStopLine);
    XCEngineSupport engine;
    // The selection-type masks every request parser and selection builder
    // reads; they live as long as the engine object.
    XCTelvaroFlags selectionMasks;
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    setup.setClientIcon(XCWString(L"ClientIco.png"));
    setup.setProgramName(XCWString(L"Telvaro"));

    // A present configuration file that cannot be read or parsed ends the
    // start before anything writes over it: the engine file would be
    // replaced by defaults (another port and address, no credentials), an
    // application by an empty one. A missing file is created as usual.
    XCString unusable = engine.engineFileRefusal();
    if (unusable.isEmpty()) {
        if (!engine.loadEngineCfg()) {
            writeStderr("'XCEngineSupport::loadEngineCfg' call failed! Exiting...\n");
            return 1;
        }
        // The configuration and data folders are known from here on. An
        // import that a crash ended is undone before anything reads the
        // configuration or opens a data file.
        putBackInterruptedImport(setup.getCfgPath(), setup.getDataPath());
        unusable = engine.applicationFilesRefusal();
    }
    if (!unusable.isEmpty()) {
        // The log system still writes to the error output here: the line
        // goes there once, as the other start failures do.
        const XCString line = XCString(kUnreadableConfigurationText) + unusable + "\n";
        writeStderr(line.data());
        // The one line is all this start says: the stop's own log lines
        // (the engine's members going) go to the log, as at a stop.
        quietDaemonLog();
        return kUnreadableConfigurationStatus;
    }
    // Saves of the configuration that a crash or a power cut interrupted
    // leave their temporary files beside the files: removed, as those of the
    // data folders are, before anything saves again.
    removeStaleConfigurationTemporaries(setup.getCfgPath());
    loadProgramCfg();
    if (!initializeLanguage(setup.getLanguagePath())) {
        writeStderr("'initializeLanguage' call failed! Exiting...\n");
        return 1;
    }
    setDefaultDateNames();
    for (int month = 1; month <= 12; ++month)
        setMonthNameFromText(month, 435 + month);

    // An application of an older version is backed up and upgraded before
    // it is loaded.
    migrateConfig();
    engine.loadApplication();
    // From here on the log writes nothing but while a reload loads (it says
    // then all the start said); the daemon's own lines go to the error
    // output.
    quietDaemonLog();
    setFormulaLineSink(&reportFormulaLine);
    logMessage(LogEmerg, L"STARTING TELVARO embedded");
    writeStderr("STARTING TELVARO embedded\n");

    // The handlers only raise flags that the main loop reads; they go in
    // before the engine and the HTTP server start, so that a stop sent as
    // soon as the daemon answers (or its pid file appears) ends it in order.
    installSignalHandlers();
    // The view builders go into their table before any request can use it;
    // the table is read without a lock afterwards and a reload keeps it.
    registerXmlCreators();
    engine.nameUnusableViewFiles();
    // The start's code (the registrations of every model, the loaders) does
    // not run again: its pages go, and what runs from here on comes back.
    XCCodePages::releaseResidentCode();
    const int replayCapacity = testMilliseconds(kTestReplayCapacityVariable, 0);
    if (replayCapacity > 0)
        XCSecurityManager::getInstance().limitReplayRecord(static_cast<size_t>(replayCapacity));
    const int sliceCells = testMilliseconds(kTestRecordSliceCellsVariable, 0);
    if (sliceCells > 0)
        LoggerRecordStream::setDefaultSliceCells(static_cast<size_t>(sliceCells));
    const int cellLimit = testMilliseconds(kTestRecordCellLimitVariable, 0);
    if (cellLimit > 0)
        XCLoggerData::setDefaultCellLimit(static_cast<size_t>(cellLimit));
    setRemoteListenerRenewalSeconds(testMilliseconds(kTestListenerRenewalVariable, 0));
    setRemoteMirrorDeviceBound(static_cast<size_t>(testMilliseconds(kTestMirrorDeviceBoundVariable, 0)));
    // This run's id is made before anyone can ask for it.
    processStartId();
    engine.setHttpCallback(dispatchHttpRequest, answerMayBeLong, answerIsForwarded);
    engine.startEngine(true);
    // The engine file's worker count (maxHTTPConnections, bounded as the
    // engine read it). Tests may shorten the HTTP read time-out.
    engine.getHttpServer().setTimeouts(
        testMilliseconds(kTestHttpReadTimeoutVariable, XCHttpServer::kReadTimeoutMs), 0);
    XCAnswerMemory::setBudget(static_cast<uint64_t>(testMilliseconds(kTestAnswerBudgetVariable, 0)));
    XCParkedAnswer::setBudgetWaitMs(testMilliseconds(kTestAnswerBudgetWaitVariable, 0));
    const int unsentFileBytes = testMilliseconds(kTestUnsentFileBytesVariable, 0);
    if (unsentFileBytes > 0)
        engine.getHttpServer().setUnsentFileBytes(static_cast<uint64_t>(unsentFileBytes));
    if (!engine.startHttpServer(engine.getHttpConnectionLimit())) {
        // The start logged the line; whoever started the daemon reads it on
        // its error output.
        const XCString failure = engine.httpStartFailureText() + "\n";
        engine.stopEngine(true, false);
        writeStderr(failure.data());
        return kCannotListenStatus;
    }
    const XCString listening = XCString("Listening on ") + engine.httpListeningText() + "\n";
    writeStderr(listening.data());
    // "Listening on ..." tells whoever started the daemon that it serves;
    // its main loop starts without a line of its own.
    if (!g_pidFilePath.empty())
        writePidFile(g_pidFilePath);

    XCEngineLock& lock = *XCEngineLock::getInstance();
    lock.setHeldWaitMs(testMilliseconds(kTestHeldWaitVariable, XCEngineLock::kHeldWaitMs));
    const int turnMs = testMilliseconds(kTestReloadTurnVariable, kReloadTurnMs);
    // A file that cannot be read would leave the engine without its
    // configuration (and an unreadable application would be saved empty
    // over it): the reload is refused before anything stops.
    const auto refusedForFiles = [&engine]() {
        const XCString refusal = engine.reloadRefusal();
        if (!refusal.isEmpty())
            reportLine(LogErr, XCString(kReloadRefusedText) + refusal);
        return !refusal.isEmpty();
    };
    WallClockStepWatch clockSteps;
    clockSteps.look(XCClock::wallUs(), XCClock::monotonicUs());
    while (g_runFlag.load() != 0) {
        kickWatchdog();
        reportClockStep(clockSteps);
        if (g_reloadFlag.load() == 0) {
            waitForNextTurn();
            continue;
        }
        g_reloadFlag.store(0);
        if (refusedForFiles())
            continue;
        ReloadTurnWatch watch(turnMs);
        const XCEngineLock::Taking taking = lock.takeBusy(turnMs, &watch);
        if (taking != XCEngineLock::Taking::Taken) {
            const XCString refusal = turnRefusal(taking, watch, turnMs);
            if (!refusal.isEmpty())
                reportLine(LogErr, XCString(kReloadRefusedText) + refusal);
            continue;
        }
        // The reload about to run reads the files anew: signals that came
        // while it waited are answered by it. The files may have changed
        // meanwhile.
        g_reloadFlag.store(0);
        if (refusedForFiles()) {
            lock.setBusy(false, 0);
            continue;
        }
        XCString loaded;
        try {
            engine.reload(true, false);
            XCSystemEventsServer::instance().post(new SystemEventEngineComReset(), XCWString());
            // Read while the engine is still busy: no other load runs.
            loaded = engine.loadedSummary();
        } catch (...) {
            lock.setBusy(false, 0);
            throw;
        }
        lock.setBusy(false, 0);
        reportLine(LogAlert, XCString(kReloadedText) + loaded);
    }

    // The stop's first line, in the words the system has always used; like
    // every other line it ends its line, so that a line another thread
    // writes while the stop runs stands on its own.
    logMessage(LogEmerg, L"SALIENDO DE TELVARO embedded");
    writeStderr("SALIENDO DE TELVARO embedded\n");
    engine.stopHttpServer();
    engine.stopEngine(true, false);
    return 0;
}

} // namespace

// Connections are cheap and many: the descriptor limit is raised to the
// most the system allows the process (its hard limit), and the HTTP
// server's open limit follows it (XCHttpServer::descriptorBudget).
void raiseDescriptorLimit() {
    struct rlimit files;
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == files.rlim_max)
        return;
    files.rlim_cur = files.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0)
        logMessage(LogWarning, L"The descriptor limit could not be raised to %llu: %hs",
                   static_cast<unsigned long long>(files.rlim_max), std::strerror(errno));
}

int run() {
    const int result = runEngine();
    // A start refused for a file it cannot use has said so in its one line
    // and started nothing to stop.
    if (result == kUnreadableConfigurationStatus)
        return result;
    // The engine is gone: every thread it started has been joined by its
    // owner, so the process runs on the main thread alone.
    const int threads = processThreadCount();
    const int left = threads < 0 ? -1 : threads - 1;
    logMessage(left == 0 ? LogEmerg : LogErr, L"Stopped; threads still running besides the main one: %d",
               left);
    char line[96];
    std::snprintf(line, sizeof line, "Stopped; threads still running besides the main one: %d\n", left);
    writeStderr(line);
    if (result == 0 && !g_pidFilePath.empty())
        ::unlink(g_pidFilePath.c_str());
    return result;
}

int telvaroMain(int argc, char** argv) {
    const char* programName = argc > 0 ? argv[0] : "telvaro";
    installTestWallClock();
    kickWatchdog();

    opterr = 0;
    int option;
    while ((option = ::getopt(argc, argv, ":dp:v")) != -1) {
        switch (option) {
        case 'd':
            g_daemon = true;
            break;
        case 'p':
            g_pidFilePath = optarg;
            break;
        case 'v':
            g_verbose = true;
            setVerboseDiagnostics(true);
            break;
        case ':':
            logMessage(LogWarning, L"Option -%c requires an argument", static_cast<wchar_t>(optopt));
            return 1;
        case '?':
            if (std::isprint(optopt))
                logMessage(LogWarning, L"Unknown option `-%c'", static_cast<wchar_t>(optopt));
            else
                logMessage(LogWarning, L"Unknown option character `\\x%x'", static_cast<unsigned>(optopt));
            return 1;
        default:
            logMessage(LogWarning, L"Unhandled option");
            return 1;
        }
    }
    if (optind < argc) {
        std::fprintf(stderr, "Usage: %s [-options]\n", programName);
        writeStderr(kUsage);
        return 1;
    }

    // Paths given relative to the working folder keep their meaning after
    // the daemon changes to "/".
    g_pidFilePath = absolutePath(g_pidFilePath);
    if (XCHostPath::hasRoot())
        XCHostPath::setRoot(absolutePath(XCHostPath::root()));

    if (!g_pidFilePath.empty() && pidFileNamesLiveProcess(g_pidFilePath))
        return 1;

    if (g_daemon) {
        const int forked = daemonise();
        if (forked < 0)
            return 1;
        if (forked > 0)
            return 0;
    }

    repairClock();
    raiseDescriptorLimit();

    try {
        return run();
    } catch (const UnusableFileError& e) {
        // A driver description the start cannot go without: told as an
        // unusable configuration file is, the file and why in one line.
        const std::string line = std::string(kUnreadableConfigurationText) + e.file() + ": " + e.why() + "\n";
        writeStderr(line.c_str());
        return kUnreadableConfigurationStatus;
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        std::fprintf(stderr, "CoreException launched during Telvaro execution (message='%s')! Exiting...\n",
                     e.getMessage() ? e.getMessage() : "");
    } catch (const std::exception& e) {
        std::fprintf(stderr,
                     "RuntimeException launched during Telvaro execution (message='%s')! Exiting...\n",
                     e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception launched during Telvaro execution! Exiting...\n");
    }
    return 1;
}
