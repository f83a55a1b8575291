/*
 * Runs a derived class's transfer on its own thread and reports through an atomic state and a
 * status object. start prepares both and launches run, which calls transfer, stores its code and
 * sets IDLE. The owner then waits, joins and reads the code.
 */
#include "drivers/quality_analysers/XCGEPEDTransferWorker.h"

#include <exception>
#include <system_error>

#include "drivers/lines/XCZModemTransaction.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"

XCGEPEDTransferWorker::XCGEPEDTransferWorker()
    : m_state(IDLE), m_line(nullptr), m_answerMs(XCZModemTransaction::DEFAULT_ANSWER_TIMEOUT),
      m_receiveStartMs(180000) {}

XCGEPEDTransferWorker::~XCGEPEDTransferWorker() {
    requestStop();
    join();
}

void XCGEPEDTransferWorker::setAnswerTimes(int answerMs, int receiveStartMs) {
    m_answerMs = answerMs;
    m_receiveStartMs = receiveStartMs;
}

bool XCGEPEDTransferWorker::start(XCDriverConnection* line) {
    if (m_state.load() == RUNNING)
        return true;
    if (!canStart())
        return false;
    // Assigning to a std::thread that is still joinable would terminate the process, so the
    // finished thread of an earlier transfer is joined first.
    join();
    m_line = line;
    m_status.status(3);
    m_status.setTotal(0);
    m_status.setTransferred(0);
    m_state.store(STARTING);
    try {
        m_thread = std::thread(&XCGEPEDTransferWorker::run, this);
    } catch (const std::system_error&) {
        logMessage(LogErr, L"GEPED: the file transfer thread cannot be started");
        return false;
    }
    // The thread leaves 1 at its first step; a bounded, sleeping wait.
    for (int i = 0; i < 5000 && m_state.load() == STARTING; ++i)
        sleepMs(1);
    return true;
}

bool XCGEPEDTransferWorker::requestStop() {
    // Only RUNNING is exchanged, so a late request cannot overwrite IDLE and leave waitFinished
    // waiting.
    int running = RUNNING;
    return m_state.compare_exchange_strong(running, STOP_REQUESTED);
}

bool XCGEPEDTransferWorker::waitFinished(uint32_t timeoutMs) const {
    const uint32_t begin = getTickCountMs();
    while (m_state.load() != IDLE) {
        if (static_cast<uint32_t>(tickDiffMs(getTickCountMs(), begin)) >= timeoutMs)
            return false;
        sleepMs(10);
    }
    return true;
}

void XCGEPEDTransferWorker::join() {
    if (m_thread.joinable())
        m_thread.join();
}

void XCGEPEDTransferWorker::run() {
    int starting = STARTING;
    m_state.compare_exchange_strong(starting, RUNNING);
    // The code that remains when transfer throws.
    uint8_t code = 1;
    try {
        code = transfer(m_line);
    } catch (const std::exception&) {
        logMessage(LogErr, L"GEPED: the file transfer ended with an exception");
    } catch (...) {
        logMessage(LogErr, L"GEPED: the file transfer ended with an exception");
    }
    // The code is stored before IDLE, so an owner that sees IDLE reads the final result and not
    // the 3 set by start.
    m_status.status(code);
    m_state.store(IDLE);
}
