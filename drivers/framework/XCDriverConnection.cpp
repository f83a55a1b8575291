#include "drivers/framework/XCDriverConnection.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <exception>

#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/ModelRegistry.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVarsConnection.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"

namespace {
std::atomic<int> g_lineCount(0);
std::atomic<uint32_t> g_handOffTimeoutMs(60000);

const uint32_t kReopenAfterMs = 60000;

// The host's monotonic clock for the radio waits.
class HostWaitClock : public XCDriverConnection::WaitClock {
public:
    uint64_t nowMs() override { return XCClock::monotonicMs(); }
    void sleepMs(uint32_t ms) override { XCClock::sleepMs(ms); }
};
HostWaitClock g_hostWaitClock;
std::atomic<XCDriverConnection::WaitClock*> g_waitClock(&g_hostWaitClock);

// The longest single sleep of a radio wait: a stop is seen within it.
const uint32_t kRadioWaitSliceMs = 10;

// Logs an exception that reached a thread body of the line.
void logLineException(const XCDriverConnection* line, const char* where, const char* what) {
    XCWString name = line->getName();
    XCWString text;
    text.assignFromNarrow(what ? what : "unknown exception");
    XCWString place;
    place.assignFromNarrow(where);
    logMessage(LogErr, L"Connection '%ls': %ls: %ls", name.data(), place.data(), text.data());
}

template <typename Body> void guarded(XCDriverConnection* line, const char* where, Body body) {
    try {
        body();
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        logLineException(line, where, e.getMessage() ? e.getMessage() : "core exception");
    } catch (const std::exception& e) {
        logLineException(line, where, e.what());
    } catch (...) {
        logLineException(line, where, nullptr);
    }
}
} // namespace

void XCDriverConnection::setHandOffTimeoutMs(uint32_t ms) {
    g_handOffTimeoutMs.store(ms);
}

int XCDriverConnection::getLineCount() {
    return g_lineCount.load();
}

XCDriverConnection::XCDriverConnection()
    : XCDriver(new XCDriverVarsConnection(), KIND_ORDINARY), m_timeOut(0), m_ioState(IO_IDLE),
      m_lineState(STOPPED), m_lastActivity(getTickCountMs()), m_idleSleep(500), m_pollingTime(0),
      m_storeFlag(false), m_currentChild(0) {
    ++g_lineCount;
}

XCDriverConnection::~XCDriverConnection() {
    if (m_lineState.load() == RUNNING)
        logMessage(LogErr, L"Connection deleted while running!");
    --g_lineCount;
}

void XCDriverConnection::addChild(XCDriver* driver) {
    if (!driver)
        throw Domain::CoreExceptionNS::CoreException(0);
    m_children.push_back(driver);
}

void XCDriverConnection::removeChild(XCDriver* driver) {
    if (!driver)
        throw Domain::CoreExceptionNS::CoreException(0);
    m_children.erase(std::remove(m_children.begin(), m_children.end(), driver), m_children.end());
}

bool XCDriverConnection::containsDriver(const XCDriver* driver) const {
    if (!driver)
        return false;
    XCWString id = driver->getId();
    for (XCDriver* child : m_children)
        if (child->getId() == id)
            return true;
    return false;
}

XCDriver* XCDriverConnection::findChildByConfig(const XmlNode* element) const {
    for (XCDriver* child : m_children)
        if (child->matchesConfig(element, true))
            return child;
    return nullptr;
}

int XCDriverConnection::loadConfig(const XmlNode* element) {
    if (!XCDriver::loadConfig(element))
        return 0;
    XCString text;
    element->getChildTextUtf8(text, L"timeOut", "0");
    m_timeOut.store(static_cast<int>(std::strtol(text.data(), nullptr, 10)));
    return 1;
}

int XCDriverConnection::saveConfig(XmlNode* element) const {
    if (!XCDriver::saveConfig(element))
        return 0;
    element->setChildInt(L"timeOut", m_timeOut.load());
    return 1;
}

int XCDriverConnection::computeIdleSleep(int lineCount) {
    int ms = 4 * (lineCount + 15);
    if (ms < 100)
        ms = 100;
    if (ms >= 500)
        ms = 500;
    XCWString name = getName();
    logMessage(LogEmerg, L"SleepTime applied = %d (connections = %d) @ connection '%ls'", ms, lineCount,
               name.data());
    return ms;
}

// ---------------------------------------------------------------- start, stop

void* XCDriverConnection::startRoutine(void* self) {
    XCDriverConnection* line = static_cast<XCDriverConnection*>(self);
    guarded(line, "start", [line] { line->runStart(); });
    return nullptr;
}

void* XCDriverConnection::pollRoutine(void* self) {
    XCDriverConnection* line = static_cast<XCDriverConnection*>(self);
    // The start thread ends once it has started this one: joined here at
    // once, it does not keep its stack mapped (and its touched pages
    // resident) for as long as the line runs.
    line->m_startThread.join();
    guarded(line, "polling thread", [line] { line->runPollThread(); });
    // Whatever happened, the stopping side learns that the thread ended.
    // This is the thread's last touch of the line: once the stopping side
    // sees the state, the owner may delete the line.
    int state = line->m_lineState.load();
    while ((state == STARTING || state == RUNNING || state == STOP_REQUESTED) &&
           !line->m_lineState.compare_exchange_weak(state, POLL_ENDED)) {
    }
    return nullptr;
}

void* XCDriverConnection::stopRoutine(void* self) {
    XCDriverConnection* line = static_cast<XCDriverConnection*>(self);
    guarded(line, "stop", [line] { line->requestStop(); });
    return nullptr;
}

int XCDriverConnection::start() {
    if (m_lineState.load() == RUNNING || m_children.empty())
        return 1;
    m_lineState.store(STARTING);
    if (m_startThread.start(&XCDriverConnection::startRoutine, this))
        return 1;
    m_lineState.store(STOPPED);
    return 0;
}

int XCDriverConnection::runStart() {
    if (m_lineState.load() != STARTING)
        return 1;
    m_idleSleep.store(computeIdleSleep(getLineCount()));
    {
        std::lock_guard<std::mutex> guard(m_storeMutex);
        m_storeFlag = false;
    }
    setStatus(STATUS_NOINIT);
    for (XCDriver* child : m_children)
        child->start();
    if (!m_pollThread.start(&XCDriverConnection::pollRoutine, this)) {
        m_lineState.store(STOPPED);
        return 0;
    }
    // The start thread's last touch of the line: from RUNNING on, a stop may
    // end the line and its owner free it. (A polling thread that already
    // ended keeps its POLL_ENDED.)
    int starting = STARTING;
    m_lineState.compare_exchange_strong(starting, RUNNING);
    return 1;
}

bool XCDriverConnection::isStarted() const {
    return m_lineState.load() != STARTING;
}

void XCDriverConnection::stop() {
    // A stop that comes while the start hand-off still runs waits for its
    // end (bounded): it would otherwise be lost, and the line would poll on
    // while its owner waits for it to stop.
    const uint32_t begin = getTickCountMs();
    int expected = RUNNING;
    while (!m_lineState.compare_exchange_strong(expected, STOP_REQUESTED)) {
        if (expected != STARTING)
            return;
        if (static_cast<uint32_t>(tickDiffMs(getTickCountMs(), begin)) >= g_handOffTimeoutMs.load()) {
            XCWString name = getName();
            logMessage(LogErr, L"Connection '%ls': still starting; stop abandoned", name.data());
            return;
        }
        sleepMs(1);
        expected = RUNNING;
    }
    abortIo();
    setMediumInterrupted(true);
    if (!m_stopThread.start(&XCDriverConnection::stopRoutine, this))
        stopRoutine(this);
}

void XCDriverConnection::requestStop() {
    for (XCDriver* child : m_children)
        guarded(this, "child requestStop", [child] { child->requestStop(); });
    // The exchange is aborted and the medium interrupted, so the polling
    // thread ends within the time-outs of the exchange it is in. The stop
    // waits for it however long that takes, logging each bound that passes:
    // a stop given up would leave a thread running on a line its owner may
    // free.
    const uint32_t limit = g_handOffTimeoutMs.load();
    uint32_t begin = getTickCountMs();
    while (m_lineState.load() != POLL_ENDED) {
        if (static_cast<uint32_t>(tickDiffMs(getTickCountMs(), begin)) >= limit) {
            XCWString name = getName();
            logMessage(LogErr, L"Connection '%ls': polling thread did not end in time; still waiting",
                       name.data());
            begin = getTickCountMs();
        }
        abortIo();
        sleepMs(1);
    }
    m_pollThread.join();
    CSyncLock request(&m_requestMutex);
    while (!request.lock(limit)) {
        XCWString name = getName();
        logMessage(LogErr, L"Connection '%ls': a line request did not end in time; still waiting",
                   name.data());
    }
    // Nothing of the line waits on the medium any more: the stopped line's
    // medium may be opened again (a check over it, the next start).
    setMediumInterrupted(false);
    for (XCDriver* child : m_children) {
        guarded(this, "child stop", [child] { child->stop(); });
        uint32_t childBegin = getTickCountMs();
        bool stopped = false;
        while (!stopped) {
            guarded(this, "child waitStopped", [child, &stopped] { stopped = child->waitStopped(); });
            if (stopped)
                break;
            if (static_cast<uint32_t>(tickDiffMs(getTickCountMs(), childBegin)) >= limit) {
                XCWString name = child->getName();
                logMessage(LogErr, L"Driver '%ls' did not stop in time", name.data());
                break;
            }
            sleepMs(10);
        }
    }
    request.unlock();
    guarded(this, "owned drivers' stop", [this] { stopOwnedDrivers(); });
    // The last touch of the line by the stopping thread: once the owner sees
    // STOPPED it may delete the line, so the request mutex is released and
    // the line's own drivers are stopped before.
    m_lineState.store(STOPPED);
}

bool XCDriverConnection::isStopped() {
    if (m_lineState.load() != STOPPED)
        return false;
    // Closing is an exchange on the medium and takes the turn: two threads
    // asking at once never close the descriptor twice (the second close could
    // hit a descriptor reused meanwhile), and a line request still running on
    // the stopped line keeps its medium. Asked again later when taken.
    CSyncLock turn(&m_turnMutex);
    if (!turn.lock(0))
        return false;
    close();
    // STOPPED was the last touch of each thread: they end at once.
    m_stopThread.join();
    m_pollThread.join();
    m_startThread.join();
    return true;
}

bool XCDriverConnection::joinStop() {
    // A start still handing over ends first (its thread starts the polling
    // one); a stop that came during it may have been given up.
    m_startThread.join();
    stop();
    m_stopThread.join();
    if (m_lineState.load() == POLL_ENDED) {
        // The polling thread ended without a stop (an exception escaped
        // it): no stopping thread will report STOPPED, so the stop is run
        // here.
        guarded(this, "stop", [this] { requestStop(); });
    }
    const uint32_t limit = g_handOffTimeoutMs.load();
    uint32_t begin = getTickCountMs();
    while (!isStopped()) {
        // Stopped but the turn is held: a line request still runs on the
        // medium; it ends within its own waits.
        if (static_cast<uint32_t>(tickDiffMs(getTickCountMs(), begin)) >= limit) {
            XCWString name = getName();
            logMessage(LogErr, L"Connection '%ls': still not stopped; still waiting", name.data());
            begin = getTickCountMs();
        }
        sleepMs(10);
    }
    return true;
}

// ----------------------------------------------------------------------- ticks

void XCDriverConnection::onSecondTick(const XCDateTime& time) {
    if (!time.isValid())
        throw StdRuntimeException("Wrong parameter status detected!");
    if (!m_storeTickNeeded.load())
        return;
    std::lock_guard<std::mutex> guard(m_storeMutex);
    m_storeTime = time;
    m_storeFlag = true;
}

void XCDriverConnection::runStoreTick() {
    // The devices store and start their next period within the line's turn:
    // a set-up request holding the line changes what a device's store tick
    // reads (its demand window, its stored file), so the two never overlap.
    CSyncLock turn(&m_turnMutex);
    turn.lock(static_cast<uint32_t>(-1));
    XCDateTime time;
    {
        std::lock_guard<std::mutex> guard(m_storeMutex);
        time = m_storeTime;
    }
    if (!time.isValid())
        throw Domain::CoreExceptionNS::CoreException(0, "Wrong internal variable status detected!");
    for (XCDriver* child : m_children)
        guarded(this, "store tick", [child, &time] { child->onStoreTick(time); });
    for (XCDriver* held : heldDevices())
        guarded(this, "store tick", [held, &time] { held->onStoreTick(time); });
}

// -------------------------------------------------------------- polling thread

void XCDriverConnection::runPollThread() {
    noteDriverStatus(1);
    if (isCommEnabled() && !open())
        for (XCDriver* child : m_children)
            child->setStatus(STATUS_BADCONNECTION);
    guarded(this, "configureLine", [this] { configureLine(); });
    while (m_lineState.load() != STOP_REQUESTED) {
        if (isCommEnabled()) {
            bool failed = true;
            guarded(this, "pollCycle", [this, &failed] {
                pollCycle();
                failed = false;
            });
            if (failed)
                sleepMs(static_cast<uint32_t>(m_idleSleep.load()));
            if (getStatus() == STATUS_TIMEOUT)
                for (XCDriver* child : m_children)
                    child->setStatus(child->isCommEnabled() ? STATUS_BADCONNECTION : STATUS_COMM_DISABLED);
        } else {
            if (getStatus() != STATUS_COMM_DISABLED) {
                setStatus(STATUS_COMM_DISABLED);
                for (XCDriver* child : m_children)
                    child->setStatus(child->isCommEnabled() ? STATUS_NOINIT : STATUS_COMM_DISABLED);
            }
            sleepMs(static_cast<uint32_t>(m_idleSleep.load()));
        }
    }
    // pollRoutine reports the end (POLL_ENDED) once nothing more is done
    // with the line.
}

void XCDriverConnection::deviceTurn(XCDriver* child, size_t& writeCursor) {
    if (!child->isCommEnabled()) {
        child->setStatus(STATUS_COMM_DISABLED);
        return;
    }
    if (!isOpen()) {
        child->setStatus(STATUS_BADCONNECTION);
        return;
    }
    for (XCDriver* other : m_children) {
        if (m_lineState.load() == STOP_REQUESTED)
            break;
        if (other->needsPrepareCycle())
            other->prepareCycle(this);
    }
    while (m_lineState.load() != STOP_REQUESTED) {
        if (child->pollStep(this) != 1)
            break;
        if (writeCursor >= m_children.size())
            writeCursor = 0;
        XCDriver* writer = m_children[writeCursor];
        if (writer->isWritePending())
            writer->writePendingValues(this);
        ++writeCursor;
        sleepMs(0);
    }
    noteDriverStatus(child->getStatus());
}

void XCDriverConnection::pollCycle() {
    uint32_t startTick;
    size_t writeCursor = 0;
    {
        CSyncLock cycle(&m_cycleMutex);
        cycle.lock(static_cast<uint32_t>(-1));
        startTick = getTickCountMs();
        m_currentChild = 0;
    }
    if (m_children.empty()) {
        sleepMs(10);
        writeBackCycle(startTick);
        return;
    }
    while (m_lineState.load() != STOP_REQUESTED) {
        CSyncLock cycle(&m_cycleMutex);
        if (!cycle.lock(40))
            break;
        if (m_currentChild >= m_children.size())
            break;
        unsigned handOvers;
        {
            // The line is reopened within the turn, so that a request
            // holding the line (which may close and reopen it itself) never
            // meets the poll thread's reopening.
            CSyncLock turn(&m_turnMutex);
            turn.lock(static_cast<uint32_t>(-1));
            reopenIfIdle(false);
            setStatus(isOpen() ? STATUS_OK : STATUS_TIMEOUT);
            deviceTurn(m_children[m_currentChild], writeCursor);
            handOvers = turnHandOvers();
        }
        // A request waiting for the line runs before the next device turn.
        // Nothing else pauses here: every exchange waits its own pre-send
        // delay, which keeps the medium quiet between two devices.
        handOverTurn(handOvers);
        if (m_lineState.load() != STOP_REQUESTED) {
            ++m_currentChild;
            bool store;
            {
                std::lock_guard<std::mutex> guard(m_storeMutex);
                store = m_storeFlag;
            }
            if (store) {
                runStoreTick();
                std::lock_guard<std::mutex> guard(m_storeMutex);
                m_storeFlag = false;
            }
        }
    }
    bool needed = false;
    for (const XCDriver* child : m_children)
        needed = needed || child->needsStoreTick();
    m_storeTickNeeded.store(needed);
    writeBackCycle(startTick);
}

bool XCDriverConnection::isStoreFlagUp() {
    std::lock_guard<std::mutex> guard(m_storeMutex);
    return m_storeFlag;
}

void XCDriverConnection::lowerStoreFlag() {
    std::lock_guard<std::mutex> guard(m_storeMutex);
    m_storeFlag = false;
}

void XCDriverConnection::writeBackCycle(uint32_t startTick) {
    const unsigned elapsed = static_cast<unsigned>(getTickCountMs() - startTick);
    m_pollingTime.store(elapsed);
    // The published PTIME, under the variables' lock.
    XCVSVariable* pollingTime;
    {
        CSyncLock status(&statusMutex);
        pollingTime = lockOrReport(status, L"status") ? pollingTimeVariable() : nullptr;
    }
    if (pollingTime != nullptr) {
        CSyncLock lock(&driverMutex);
        if (lockOrReport(lock, L"polling time"))
            pollingTime->setValueUInt(elapsed);
    }
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
}

void XCDriverConnection::setWaitClock(WaitClock* clock) {
    g_waitClock.store(clock != nullptr ? clock : &g_hostWaitClock);
}

bool XCDriverConnection::waitRadioTime(int ms) {
    if (ms <= 0)
        return true;
    if (ms > kMaxRadioWaitMs) {
        XCWString name = getName();
        logMessage(LogWarning, L"Connection '%ls': radio wait of %d ms cut to %d ms", name.data(), ms,
                   kMaxRadioWaitMs);
        ms = kMaxRadioWaitMs;
    }
    WaitClock* clock = g_waitClock.load();
    const uint64_t begin = clock->nowMs();
    for (;;) {
        if (ioAborted())
            return false;
        const uint64_t elapsed = clock->nowMs() - begin;
        if (elapsed >= static_cast<uint64_t>(ms))
            return true;
        const uint64_t left = static_cast<uint64_t>(ms) - elapsed;
        clock->sleepMs(static_cast<uint32_t>(std::min<uint64_t>(left, kRadioWaitSliceMs)));
    }
}

void XCDriverConnection::abortIo() {
    int busy = IO_BUSY;
    m_ioState.compare_exchange_strong(busy, IO_ABORT);
}

void XCDriverConnection::reopenIfIdle(bool force) {
    if (!force && static_cast<uint32_t>(getTickCountMs() - m_lastActivity.load()) <= kReopenAfterMs &&
        isOpen())
        return;
    close();
    sleepMs(100);
    open();
    noteDriverStatus(1);
}

void XCDriverConnection::noteDriverStatus(int) {
    m_lastActivity.store(getTickCountMs());
}

int XCDriverConnection::configureLine() {
    if (!hasBridge())
        return 0;
    clearBridgedStations();
    identifyBridges();
    int all = isBridgeForAllStations();
    if (all)
        return all;
    setUpBridges(0);
    for (XCDriver* child : m_children) {
        const wchar_t* type = child->getType();
        XCDriverDevice* device = dynamic_cast<XCDriverDevice*>(child);
        const int identity = device ? device->verifyIdentity(this) : REQUEST_NO_ANSWER;
        if (identity != 0 || isRadioBridgeType(type))
            addBridgedStation(child);
    }
    return setUpBridges(1);
}

// -------------------------------------------------------------------- requests

int XCDriverConnection::requestTitleId(int type) {
    switch (type) {
    case 1:
    case 34:
    case 47:
    case 55:
        return 35029;
    case 2:
    case 33:
    case 46:
    case 51:
    case 56:
        return 35030;
    case 3:
    case 35:
        return 35038;
    case 4:
    case 12:
    case 14:
    case 23:
    case 57:
    case 62:
        return 35031;
    case 9:
    case 52:
        return 35047;
    case 13:
        return 35046;
    case 24:
    case 61:
        return 35045;
    case 25:
        return 35044;
    case 26:
        return 35043;
    case 27:
    case 28:
        return 35042;
    case 29:
    case 48:
    case 49:
    case 60:
        return 35036;
    case 30:
        return 35041;
    case 31:
        return 35040;
    case 32:
        return 35039;
    case 36:
    case 37:
    case 42:
        return 35037;
    case 53:
        return 36711;
    case 59:
        return 39178;
    case 11:
        return 0;
    default:
        return -1;
    }
}

int XCDriverConnection::lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target,
                                    XmlDocument* document) {
    int bridged = hasBridge() ? bridgeRequestB(8) : 0;
    CSyncLock request(&m_requestMutex);
    if (!request.lock(static_cast<uint32_t>(m_timeOut.load() + 5000 + 5 * bridged)))
        return REQUEST_LOCK_TIMEOUT;
    int title = requestTitleId(type);
    if (title < 0)
        return REQUEST_UNSUPPORTED;
    if (progress) {
        if (title > 0)
            progress->setTitle(title);
        progress->setDescriptions(24561, 35028, 2000);
    }
    CSyncLock turn(&m_turnMutex);
    if (!lockTurnForRequest(turn, static_cast<uint32_t>(30000 + 30 * bridged)))
        return REQUEST_LOCK_TIMEOUT;
    if (type != 32 && !isOpen()) {
        close();
        sleepMs(100);
        if (!open())
            return REQUEST_LINE_UNUSABLE;
    }
    if (progress) {
        progress->setTitle(35032);
        if (type == 1)
            progress->setDescription(35033);
        else if (type == 2)
            progress->setDescription(35034);
        else if (type != 11)
            progress->setDescription(24561);
        progress->setPercentDone(0);
    }
    if (!target)
        return REQUEST_NO_ANSWER;
    if (type == 30) {
        int result = changeDeviceStationNumber(target, this, progress, document);
        if (result != REQUEST_UNSUPPORTED)
            return result;
    }
    return target->deviceRequest(this, type, progress, document);
}

int XCDriverConnection::runHoldingLine(uint32_t requestWaitMs, uint32_t turnWaitMs,
                                       const std::function<int()>& body) {
    CSyncLock request(&m_requestMutex);
    if (!request.lock(requestWaitMs))
        return REQUEST_LOCK_TIMEOUT;
    CSyncLock turn(&m_turnMutex);
    if (!lockTurnForRequest(turn, turnWaitMs))
        return REQUEST_LOCK_TIMEOUT;
    return body();
}

int XCDriverConnection::lockTurnForRequest(CSyncLock& turn, uint32_t waitMs) {
    m_turnWaiters.fetch_add(1);
    const int held = turn.lock(waitMs);
    {
        std::lock_guard<std::mutex> guard(m_handOverMutex);
        m_turnWaiters.fetch_sub(1);
        m_turnHandOvers.fetch_add(1);
    }
    m_handOver.notify_all();
    return held;
}

void XCDriverConnection::handOverTurn(unsigned handOvers) {
    // A waiter counted before the release finds the turn free; one that
    // came after it takes the turn when it is free, or waits its turn.
    if (m_turnWaiters.load() == 0)
        return;
    std::unique_lock<std::mutex> lock(m_handOverMutex);
    m_handOver.wait_for(lock, std::chrono::milliseconds(kHandOverWaitMs),
                        [this, handOvers] { return m_turnHandOvers.load() != handOvers; });
}

int XCDriverConnection::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                      XmlDocument* document) {
    switch (type) {
    case 1:
    case 34:
    case 47:
        return readConverterConfig(line, progress, document);
    case 2:
    case 33:
    case 46:
        return writeConverterConfig(line, progress, document);
    case 3:
    case 35:
        return resetConverter(line, progress, document);
    case 29:
        return requestConverter(line, progress, document);
    case 32:
        return writeConverterNetwork(line, progress, document);
    case 52:
        return upgradeConverterFirmware(line, progress, document);
    default:
        return REQUEST_UNSUPPORTED;
    }
}

int XCDriverConnection::requestConverter(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return REQUEST_UNSUPPORTED;
}
int XCDriverConnection::readConverterConfig(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return REQUEST_UNSUPPORTED;
}
int XCDriverConnection::writeConverterConfig(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return REQUEST_UNSUPPORTED;
}
int XCDriverConnection::writeConverterNetwork(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return REQUEST_UNSUPPORTED;
}
int XCDriverConnection::upgradeConverterFirmware(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return REQUEST_UNSUPPORTED;
}
int XCDriverConnection::changeDeviceStationNumber(XCDriver*, XCDriverConnection*, XCHttpTaskProgress*,
                                                  XmlDocument*) {
    return REQUEST_UNSUPPORTED;
}
int XCDriverConnection::resetConverter(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return REQUEST_UNSUPPORTED;
}
