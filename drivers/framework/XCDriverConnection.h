#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/sys/CMutex.h"
#include "foundation/sys/ThreadSupport.h"

class CSyncLock;
class XCDeviceTransaction;

// The base of every communication line: a first-level driver that holds the
// device drivers behind it (not owned) and runs them one after the other in
// its own polling thread. Every exchange on the line's medium happens in the
// thread that holds the turn mutex.
//
// Threads: start (runStart), polling (runPollThread) and stop (requestStop),
// each joined by the line: by isStopped once the line has stopped, or by
// joinStop, which its owner calls before freeing a line that did not stop
// in time. The start thread, which ends once it has started the polling
// one, is joined by the polling thread as it begins, so that its stack is
// not kept for the line's life. A stop aborts the exchange and interrupts the medium, so the
// polling thread ends within the line's own time-outs.
// Lock order: request mutex before turn mutex; cycle mutex before turn mutex.
// A request waiting for the turn (lockTurnForRequest) is counted; the
// polling thread hands the turn over to it after the device turn it runs
// and before the next one (handOverTurn), and goes from one device turn to
// the next without a pause while nobody waits.
// Every thread body catches every exception; every wait for another thread
// is bounded and a time-out is logged.
class XCDriverConnection : public XCDriver {
public:
    // Line states.
    enum LineState : int { STARTING = 1, RUNNING = 2, STOP_REQUESTED = 3, POLL_ENDED = 4, STOPPED = 5 };
    // I/O states.
    enum IoState : int { IO_BUSY = 2, IO_ABORT = 3, IO_IDLE = 5 };

    XCDriverConnection();
    ~XCDriverConnection() override;

    // Children (not owned). A null driver throws CoreException code 0.
    void addChild(XCDriver* driver) override;
    void removeChild(XCDriver* driver) override;
    bool containsDriver(const XCDriver* driver) const override;
    bool acceptsChildren() const override { return false; }
    XCDriver* findChildByConfig(const XmlNode* element) const override;
    int getChildCount() const { return static_cast<int>(m_children.size()); }
    std::vector<XCDriver*>::const_iterator childrenBegin() const { return m_children.begin(); }
    std::vector<XCDriver*>::const_iterator childrenEnd() const { return m_children.end(); }

    // The driver keys plus "timeOut" (milliseconds).
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;

    int start() override;
    int runStart() override;
    bool isStarted() const override;
    void stop() override;
    void requestStop() override;
    // True once the line has stopped, closing its medium and joining its
    // threads then; false while a line request still holds the turn.
    bool isStopped() override;
    // Stops the line if it runs, then waits until it has stopped and joins
    // its threads; logged each time a bound of the hand-off passes.
    bool joinStop() override;

    // The communication system's one-second tick: remembers the time and
    // raises the store flag, unless the line's last cycle found that none of
    // its devices has a store tick's work to do (needsStoreTick). An invalid
    // time throws StdRuntimeException.
    void onSecondTick(const XCDateTime& time) override;
    // Polling thread: gives the stored tick to every child, then to every
    // device the line holds besides its children (heldDevices), so each
    // stores on its own save period. Throws CoreException when no valid
    // tick was stored.
    void runStoreTick();
    // The devices the line polls besides its ordinary children (a line of
    // modules: its modules); polling thread only. None by default.
    virtual std::vector<XCDriver*> heldDevices() const { return {}; }

    // A request of the HTTP services run in the line's context; returns a
    // request result.
    virtual int lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target, XmlDocument* document);
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // Runs the body holding the request mutex, then the turn mutex, for a
    // request that runs on the line's medium outside lineRequest; 4098
    // when either is not taken within its wait.
    int runHoldingLine(uint32_t requestWaitMs, uint32_t turnWaitMs, const std::function<int()>& body);

    virtual void runPollThread();
    virtual void pollCycle();
    virtual void abortIo();
    // From the stopping thread, true: a wait on the medium that the abort
    // of the exchange does not reach (a connect to an unreachable peer)
    // gives up at once, and so does every later one until the stop, once
    // the polling thread and the line requests have ended, sets false
    // again. Nothing by default.
    virtual void setMediumInterrupted(bool interrupted) {}
    virtual int isOpen() = 0;
    // Runs one transaction on the medium; the answer is awaited when asked.
    virtual void execute(XCDeviceTransaction* transaction, bool waitAnswer) = 0;
    virtual int open() = 0;
    virtual void close() = 0;
    virtual int isLineReady() = 0;
    virtual void setLineParameters(int speedCode, int dataBits, int parity, int stopBits) = 0;
    virtual int getBaudRate() { return -1; }
    virtual void reopenIfIdle(bool force);
    virtual void noteDriverStatus(int status);
    // Medium code: 0 serial, 1 UDP, 2 TCP, 3 Modbus/TCP, 4 GSM, 6 simulator.
    virtual int matchesLineConfig() = 0;
    virtual int prepareBridgedRequest(XCDeviceTransaction* transaction) { return 0; }
    virtual int bridgeRequestB(int n) { return 0; }
    virtual int hasBridge() { return 0; }
    virtual int configureLine();
    virtual void identifyBridges() {}
    virtual int isBridgeForAllStations() { return 1; }
    virtual int setUpBridges(int pass) { return 0; }
    virtual void addBridgedStation(XCDriver* driver) {}
    virtual void clearBridgedStations() {}
    virtual int isBridgedStation(XCDriver* driver) { return 1; }
    virtual int requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                 XmlDocument* document);
    virtual int readConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document);
    virtual int writeConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                     XmlDocument* document);
    virtual int writeConverterNetwork(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                      XmlDocument* document);
    virtual int upgradeConverterFirmware(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                         XmlDocument* document);
    virtual int changeDeviceStationNumber(XCDriver* target, XCDriverConnection* line,
                                          XCHttpTaskProgress* progress, XmlDocument* document);
    virtual int resetConverter(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    int getTimeOut() const { return m_timeOut.load(); }
    void setTimeOut(int ms) { m_timeOut.store(ms); }
    int getLineState() const { return m_lineState.load(); }
    int getIoState() const { return m_ioState.load(); }
    int getIdleSleep() const { return m_idleSleep.load(); }
    // The duration of the last cycle in milliseconds (the "PTIME" variable).
    unsigned getPollingTime() const { return m_pollingTime.load(); }

    // 4 × (n + 15) ms, kept within 100 to 500 ms; logged.
    int computeIdleSleep(int lineCount);
    // The number of line objects that exist.
    static int getLineCount();

    // Bounds of the waits of the start and stop hand-offs (tests shorten them).
    static void setHandOffTimeoutMs(uint32_t ms);

    // The progress title of a request type; -1 unsupported, 0 none (type 11).
    static int requestTitleId(int type);

    // The clock of the radio waits: the monotonic milliseconds and a sleep.
    // Tests install one of their own that lets time pass at once.
    class WaitClock {
    public:
        virtual ~WaitClock() = default;
        virtual uint64_t nowMs() = 0;
        virtual void sleepMs(uint32_t ms) = 0;
    };
    // Installs the clock of every line's radio waits; null restores the
    // host's monotonic clock. The clock must outlive its use.
    static void setWaitClock(WaitClock* clock);
    // The longest radio wait after one request: 20 minutes, more than a
    // short request needs in the slowest radio mode with the smallest duty
    // cycle; a longer wait is cut there and logged.
    static const int kMaxRadioWaitMs = 20 * 60 * 1000;
    // Waits the radio time of a request sent over a bridge, at most
    // kMaxRadioWaitMs, in short slices; an abort of the line's exchange (a
    // stop) ends it at once. False when the wait was cut short by an abort.
    bool waitRadioTime(int ms);

protected:
    // Takes the turn for a line request within waitMs (all ones: without
    // limit); 1 when held. While it waits, the polling thread hands the turn
    // over to it at the end of the current device turn.
    int lockTurnForRequest(CSyncLock& turn, uint32_t waitMs);
    // Polling thread, the turn just released (handOvers: the hand-over count
    // read before the release): when requests wait for the turn, waits until
    // one of them has it or gave up (at most kHandOverWaitMs), so that the
    // next device turn queues behind it.
    void handOverTurn(unsigned handOvers);
    unsigned turnHandOvers() const { return m_turnHandOvers.load(); }
    // The longest the polling thread waits for a waiting request to take the
    // turn it released; past it the two compete for the turn.
    static constexpr uint32_t kHandOverWaitMs = 1000;

    // Stops the drivers the line owns besides its children. Run by
    // requestStop in the stopping thread as its last step before the line
    // reports STOPPED (or when the stop is abandoned); nothing here.
    virtual void stopOwnedDrivers() {}
    void setIoState(int state) { m_ioState.store(state); }
    // The store flag raised by the one-second tick.
    bool isStoreFlagUp();
    void lowerStoreFlag();
    // After a cycle: its duration into PTIME and the time of last reading.
    void writeBackCycle(uint32_t startTick);
    bool ioAborted() const { return m_ioState.load() != IO_BUSY; }

    std::vector<XCDriver*> m_children;
    std::atomic<int> m_timeOut;
    CMutex m_requestMutex;
    CMutex m_turnMutex;
    CMutex m_cycleMutex;
    std::atomic<int> m_ioState;
    std::atomic<int> m_lineState;
    std::atomic<uint32_t> m_lastActivity;
    std::atomic<int> m_idleSleep;
    std::atomic<unsigned> m_pollingTime;

private:
    static void* startRoutine(void* self);
    static void* pollRoutine(void* self);
    static void* stopRoutine(void* self);
    void deviceTurn(XCDriver* child, size_t& writeCursor);

    // Requests waiting for the turn, and how many stopped waiting (took the
    // turn or gave up), changed under m_handOverMutex.
    std::atomic<int> m_turnWaiters{0};
    std::atomic<unsigned> m_turnHandOvers{0};
    std::mutex m_handOverMutex;
    std::condition_variable m_handOver;

    JoinedThread m_startThread;
    JoinedThread m_pollThread;
    JoinedThread m_stopThread;

    std::mutex m_storeMutex;
    bool m_storeFlag;
    XCDateTime m_storeTime;
    // Whether a device of the line needs the store tick; the polling cycle
    // of this class finds it anew each round (a line whose cycle is its own
    // stays ticked every second).
    std::atomic<bool> m_storeTickNeeded{true};
    size_t m_currentChild;
};
