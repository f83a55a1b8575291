#include "drivers/framework/XCDriverConnectionGenericBase.h"

#include <algorithm>
#include <cstdlib>

#include <cwchar>

#include "drivers/framework/XCDriverConnectionBridgeLR.h"
#include "drivers/lines/XCConnection.h"
#include "drivers/lines/XCDeviceTransaction.h"
#include "drivers/framework/ModelRegistry.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCClock.h"

XCDriverConnectionGenericBase::XCDriverConnectionGenericBase(XCConnection* connection)
    : m_connection(connection), m_bridge(nullptr), m_cadenceEnabled(false), m_cadencePeriod(0),
      m_lastExchangeEndUs(0) {}

XCDriverConnectionGenericBase::~XCDriverConnectionGenericBase() {
    delete m_bridge;
    if (m_connection) {
        m_connection->close();
        delete m_connection;
    }
}

int XCDriverConnectionGenericBase::loadConfig(const XmlNode* element) {
    if (!XCDriverConnection::loadConfig(element))
        return 0;
    const XmlNode* cadence = element->findNode(L"cadence");
    if (cadence) {
        XCString value;
        cadence->getChildTextUtf8(value, L"value", "");
        setCadence(cadence->getChildInt(L"enabled", 0) != 0,
                   static_cast<int>(std::strtol(value.data(), nullptr, 10)));
    } else {
        m_cadenceEnabled.store(false);
        m_cadencePeriod.store(0);
    }
    const XmlNode* devices = element->findNode(L"childDevices");
    if (devices != nullptr) {
        for (auto it = devices->childrenBegin(); it != devices->childrenEnd(); ++it) {
            XCWString driver;
            (*it)->getChildText(driver, L"driver", L"");
            if (!isRadioBridgeType(driver.data()))
                continue;
            delete m_bridge;
            m_bridge = new XCDriverConnectionBridgeLR(m_connection);
            for (XCDriver* child : m_children)
                m_bridge->addChild(child);
            break;
        }
    }
    if (m_bridge != nullptr)
        return m_bridge->loadConfig(element);
    return m_connection->loadConfig(element);
}

int XCDriverConnectionGenericBase::saveConfig(XmlNode* element) const {
    if (!XCDriverConnection::saveConfig(element))
        return 0;
    if (m_bridge != nullptr)
        return m_bridge->saveConfig(element);
    return m_connection->saveConfig(element);
}

void XCDriverConnectionGenericBase::addChild(XCDriver* driver) {
    XCDriverConnection::addChild(driver);
    if (m_bridge != nullptr)
        m_bridge->addChild(driver);
}

void XCDriverConnectionGenericBase::removeChild(XCDriver* driver) {
    XCDriverConnection::removeChild(driver);
    if (m_bridge != nullptr)
        m_bridge->removeChild(driver);
}

int XCDriverConnectionGenericBase::prepareBridgedRequest(XCDeviceTransaction* transaction) {
    return m_bridge != nullptr ? m_bridge->prepareBridgedRequest(transaction) : 0;
}

int XCDriverConnectionGenericBase::bridgeRequestB(int n) {
    return m_bridge != nullptr ? m_bridge->bridgeRequestB(n) : 0;
}

void XCDriverConnectionGenericBase::identifyBridges() {
    bridgeSlotA(this);
}

int XCDriverConnectionGenericBase::isBridgeForAllStations() {
    return m_bridge != nullptr ? m_bridge->isBridgeForAllStations() : 1;
}

int XCDriverConnectionGenericBase::setUpBridges(int pass) {
    return bridgeSlotB(this, pass);
}

void XCDriverConnectionGenericBase::addBridgedStation(XCDriver* driver) {
    if (m_bridge != nullptr)
        m_bridge->addBridgedStation(driver);
}

void XCDriverConnectionGenericBase::clearBridgedStations() {
    if (m_bridge != nullptr)
        m_bridge->clearBridgedStations();
}

int XCDriverConnectionGenericBase::isBridgedStation(XCDriver* driver) {
    return m_bridge != nullptr ? m_bridge->isBridgedStation(driver) : 0;
}

void XCDriverConnectionGenericBase::bridgeSlotA(XCDriverConnection* line) {
    if (m_bridge != nullptr)
        m_bridge->identifyBridgeDevices(line);
}

int XCDriverConnectionGenericBase::bridgeSlotB(XCDriverConnection* line, int pass) {
    return m_bridge != nullptr ? m_bridge->setUpBridgeDevices(line, pass) : 0;
}

int XCDriverConnectionGenericBase::isStationBehindBridge(int station) {
    return m_bridge != nullptr ? m_bridge->isStationNumberBridged(station) : 0;
}

bool XCDriverConnectionGenericBase::matchesConfig(const XmlNode* element, bool compareType) const {
    return XCDriver::matchesConfig(element, compareType) && m_connection->matchesConfig(element);
}

void XCDriverConnectionGenericBase::setCadence(bool enabled, int periodMs) {
    m_cadenceEnabled.store(enabled);
    m_cadencePeriod.store(enabled ? periodMs : 0);
    XCWString name = getName();
    if (enabled)
        logMessage(LogEmerg, L"Cadence set to %d ms for connection '%ls'...", periodMs, name.data());
    else
        logMessage(LogEmerg, L"Cadence disabled for connection '%ls'...", name.data());
}

int XCDriverConnectionGenericBase::isOpen() {
    return m_connection->isOpen();
}
int XCDriverConnectionGenericBase::open() {
    return m_connection->open();
}
void XCDriverConnectionGenericBase::close() {
    m_connection->close();
}
void XCDriverConnectionGenericBase::setMediumInterrupted(bool interrupted) {
    m_connection->setInterrupted(interrupted);
}

void XCDriverConnectionGenericBase::setLineParameters(int speedCode, int dataBits, int parity, int stopBits) {
    m_connection->setLineParameters(speedCode, dataBits, parity, stopBits);
}

bool XCDriverConnectionGenericBase::isAnsweredStatus(int status) {
    if (status & 1)
        return true;
    switch (status) {
    case 18:
    case 66:
    case 130:
    case 258:
    case 514:
    case 1026:
    case 1282:
        return true;
    default:
        return false;
    }
}

void XCDriverConnectionGenericBase::noteDriverStatus(int status) {
    if (isAnsweredStatus(status))
        XCDriverConnection::noteDriverStatus(status);
}

uint64_t XCDriverConnectionGenericBase::sendMomentUs(uint64_t nowUs, int preSendDelayMs) const {
    const uint64_t preSendEnd =
        nowUs + static_cast<uint64_t>(preSendDelayMs > 0 ? preSendDelayMs : 0) * 1000u;
    const int period = m_cadencePeriod.load();
    if (!m_cadenceEnabled.load() || period <= 0)
        return preSendEnd;
    // A cadence that ends before the pre-send delay moves nothing: the
    // delay is kept to the microsecond.
    if (m_lastExchangeEndUs != 0 && m_lastExchangeEndUs + static_cast<uint64_t>(period) * 1000u <= preSendEnd)
        return preSendEnd;
    return std::max(preSendEnd, cadenceEndUs(nowUs, m_lastExchangeEndUs, period));
}

uint64_t XCDriverConnectionGenericBase::cadenceEndUs(uint64_t nowUs, uint64_t lastEndUs, int periodMs) {
    if (lastEndUs == 0)
        return wholeSecondFromUs(nowUs);
    const uint64_t end = lastEndUs + static_cast<uint64_t>(periodMs) * 1000u;
    // Every step divides a second: the whole second is a point of the grid.
    const uint64_t step = wakeGridUs(periodMs);
    const uint64_t second = wholeSecondFromUs(end);
    if (second - end < 2 * step)
        return second;
    return (end + step - 1) / step * step;
}

uint64_t XCDriverConnectionGenericBase::wakeGridUs(int periodMs) {
    const uint64_t period = periodMs > 0 ? static_cast<uint64_t>(periodMs) * 1000u : 0;
    for (const uint64_t step : {10000u, 5000u, 2000u})
        if (step * 100u <= period)
            return step;
    return 1000u;
}

void XCDriverConnectionGenericBase::waitBeforeSend(int preSendDelayMs) {
    // The pre-send delay, then the rest of the cadence counted from the end
    // of the last exchange: both end at the later of their two moments, so
    // one sleep to that moment waits as the two in a row would.
    const uint64_t now = XCClock::monotonicUs();
    const uint64_t due = sendMomentUs(now, preSendDelayMs);
    if (due > now)
        XCClock::sleepUntilUs(due);
}

void XCDriverConnectionGenericBase::execute(XCDeviceTransaction* transaction, bool waitAnswer) {
    if (!transaction || transaction->getStatus() == XCDeviceTransaction::NONE)
        throw Domain::CoreExceptionNS::CoreException(
            0, "Unexpected situation detected: transaction status is NONE!");
    setIoState(IO_BUSY);
    waitBeforeSend(transaction->getPreSendDelay());
    // A step that sends nothing waits for the rest of an answer already on
    // its way (a stream of data subpackets): what has arrived is kept.
    // Otherwise what came unasked is dropped before the request.
    if (!m_connection->openForRequest(transaction->getRequestLength() > 0)) {
        transaction->setStatus(XCDeviceTransaction::ERROR);
        setIoState(IO_IDLE);
        return;
    }
    int extraWait = 0;
    if (hasBridge()) {
        int all = isBridgeForAllStations();
        if (all == 1 || (all == 0 && isStationBehindBridge(transaction->getFrame()[0])))
            extraWait = prepareBridgedRequest(transaction);
    }
    if (!sendRequest(transaction)) {
        setIoState(IO_IDLE);
        return;
    }
    if (extraWait > 0 && !waitRadioTime(extraWait)) {
        transaction->setStatus(XCDeviceTransaction::TIMEOUT);
        setIoState(IO_IDLE);
        return;
    }
    if (waitAnswer)
        receiveAnswer(transaction);
    if (m_cadenceEnabled.load())
        m_lastExchangeEndUs = XCClock::monotonicUs();
    setIoState(IO_IDLE);
}

int XCDriverConnectionGenericBase::sendRequest(XCDeviceTransaction* transaction) {
    if (!m_connection->write(transaction->getFrame(), transaction->getRequestLength())) {
        m_connection->reconnect();
        transaction->setStatus(XCDeviceTransaction::ERROR);
        return 0;
    }
    return 1;
}

int XCDriverConnectionGenericBase::answerLimitMs(XCDeviceTransaction* transaction) {
    return transaction->getAnswerTimeout() + getTimeOut();
}

void XCDriverConnectionGenericBase::recoverConnection() {
    m_connection->reconnect();
}

int XCDriverConnectionGenericBase::feedAnswer(XCDeviceTransaction* transaction, const uint8_t* bytes,
                                              int count) {
    transaction->feedSerialAnswer(bytes, count);
    return transaction->getStatus() != XCDeviceTransaction::PENDING ? 1 : 0;
}

namespace {
// The longest the receive loop blocks on the connection at once: an abort of
// the line's exchange is seen within this time.
const int kAnswerWaitSliceMs = 5;
} // namespace

int XCDriverConnectionGenericBase::receiveAnswer(XCDeviceTransaction* transaction) {
    const uint32_t begin = getTickCountMs();
    const int limit = answerLimitMs(transaction);
    // A Modbus answer (at most 260 bytes) and most others come in one read;
    // a longer one comes in parts, which the transaction gathers as it does
    // a stream's. Small, because the polling thread's deepest calls pass
    // through here: 2 KiB put most lines' threads on a third stack page,
    // 4 KiB resident a line.
    uint8_t buffer[512];
    // The first wait starts at begin: the clock is read again only after a
    // wait that did not end the answer.
    for (int elapsed = 0;; elapsed = tickDiffMs(getTickCountMs(), begin)) {
        if (elapsed >= limit || ioAborted()) {
            transaction->setStatus(XCDeviceTransaction::TIMEOUT);
            return 0;
        }
        // Block on the connection until bytes arrive, the answer's time is
        // up or one slice has passed, rather than sleeping between reads: an
        // answer is taken the moment it arrives. Not open (-1): the read
        // below reports it.
        const int wait = limit - elapsed < kAnswerWaitSliceMs ? limit - elapsed : kAnswerWaitSliceMs;
        if (m_connection->waitReadable(wait) == 0)
            continue;
        int got = m_connection->read(buffer, sizeof(buffer), transaction->getBytesExpected());
        if (got < 0) {
            recoverConnection();
            transaction->setStatus(XCDeviceTransaction::ERROR);
            return 0;
        }
        if (got > 0) {
            int fed = feedAnswer(transaction, buffer, got);
            if (fed != 0)
                return fed > 0 ? 1 : 0;
            continue;
        }
    }
}
