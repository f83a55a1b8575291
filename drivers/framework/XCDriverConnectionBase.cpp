#include "drivers/framework/XCDriverConnectionBase.h"

#include "drivers/lines/XCDeviceTransaction.h"
#include "drivers/framework/XCDriverConnectionGMBTCP.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/framework/XCDriverConnectionGTCP.h"
#include "drivers/framework/XCDriverConnectionGUDP.h"
#include "foundation/sys/CoreException.h"

namespace {

// Channel type codes of the inner lines.
enum : int { kChannelUdp = 0, kChannelTcp = 1, kChannelRs = 3, kChannelModbusTcp = 5 };

} // namespace

XCDriverConnectionBase::XCDriverConnectionBase(XCDriverConnectionGenericBase* inner)
    : m_inner(nullptr), m_speed(-1) {
    if (inner != nullptr)
        setInnerLine(inner);
}

XCDriverConnectionBase::~XCDriverConnectionBase() {
    delete m_inner;
}

void XCDriverConnectionBase::createLine(int channelType) {
    XCDriverConnectionGenericBase* line = nullptr;
    switch (channelType) {
    case kChannelUdp:
        line = new XCDriverConnectionGUDP();
        break;
    case kChannelTcp:
        line = new XCDriverConnectionGTCP();
        break;
    case kChannelRs:
        line = new XCDriverConnectionGRS();
        break;
    case kChannelModbusTcp:
        line = new XCDriverConnectionGMBTCP();
        break;
    default:
        throw Domain::CoreExceptionNS::CoreException(0, "Unexpected situation detected!");
    }
    setInnerLine(line);
}

void XCDriverConnectionBase::setInnerLine(XCDriverConnectionGenericBase* inner) {
    if (inner == m_inner)
        return;
    delete m_inner;
    m_inner = inner;
    if (m_inner != nullptr)
        m_speed = m_inner->getBaudRate();
}

void XCDriverConnectionBase::setInnerCadence(bool enabled, int periodMs) {
    if (m_inner != nullptr)
        m_inner->setCadence(enabled, periodMs);
}

void XCDriverConnectionBase::addChild(XCDriver* driver) {
    XCDriverConnection::addChild(driver);
    if (m_inner != nullptr)
        m_inner->addChild(driver);
}

void XCDriverConnectionBase::removeChild(XCDriver* driver) {
    XCDriverConnection::removeChild(driver);
    if (m_inner != nullptr)
        m_inner->removeChild(driver);
}

int XCDriverConnectionBase::loadConfig(const XmlNode* element) {
    const int loaded = XCDriverConnection::loadConfig(element);
    if (m_inner == nullptr || !loaded)
        return 0;
    return m_inner->loadConfig(element);
}

int XCDriverConnectionBase::saveConfig(XmlNode* element) const {
    const int saved = XCDriverConnection::saveConfig(element);
    if (m_inner == nullptr || !saved)
        return 0;
    return m_inner->saveConfig(element);
}

bool XCDriverConnectionBase::matchesConfig(const XmlNode* element, bool compareType) const {
    return m_inner != nullptr && XCDriver::matchesConfig(element, compareType) &&
           m_inner->matchesConfig(element, false);
}

void XCDriverConnectionBase::abortIo() {
    if (m_inner != nullptr)
        m_inner->abortIo();
}

void XCDriverConnectionBase::setMediumInterrupted(bool interrupted) {
    if (m_inner != nullptr)
        m_inner->setMediumInterrupted(interrupted);
}

int XCDriverConnectionBase::isOpen() {
    return m_inner != nullptr ? m_inner->isOpen() : 0;
}

void XCDriverConnectionBase::execute(XCDeviceTransaction* transaction, bool waitAnswer) {
    if (m_inner != nullptr)
        m_inner->execute(transaction, waitAnswer);
    else if (transaction != nullptr)
        transaction->setStatus(XCDeviceTransaction::TIMEOUT);
}

int XCDriverConnectionBase::open() {
    return m_inner != nullptr ? m_inner->open() : 0;
}

void XCDriverConnectionBase::close() {
    if (m_inner != nullptr)
        m_inner->close();
}

int XCDriverConnectionBase::isLineReady() {
    return m_inner != nullptr ? m_inner->isLineReady() : 0;
}

void XCDriverConnectionBase::setLineParameters(int speedCode, int dataBits, int parity, int stopBits) {
    if (m_inner == nullptr)
        return;
    m_speed = speedCode;
    m_inner->setLineParameters(speedCode, dataBits, parity, stopBits);
}

void XCDriverConnectionBase::reopenIfIdle(bool force) {
    if (m_inner != nullptr)
        m_inner->reopenIfIdle(force);
}

void XCDriverConnectionBase::noteDriverStatus(int status) {
    if (m_inner != nullptr)
        m_inner->noteDriverStatus(status);
}

int XCDriverConnectionBase::matchesLineConfig() {
    return m_inner != nullptr ? m_inner->matchesLineConfig() : -1;
}

int XCDriverConnectionBase::prepareBridgedRequest(XCDeviceTransaction* transaction) {
    return m_inner != nullptr ? m_inner->prepareBridgedRequest(transaction) : 0;
}

int XCDriverConnectionBase::bridgeRequestB(int n) {
    return m_inner != nullptr ? m_inner->bridgeRequestB(n) : 0;
}

int XCDriverConnectionBase::hasBridge() {
    return m_inner != nullptr ? m_inner->hasBridge() : 0;
}

void XCDriverConnectionBase::identifyBridges() {
    if (m_inner != nullptr)
        m_inner->bridgeSlotA(this);
}

int XCDriverConnectionBase::isBridgeForAllStations() {
    return m_inner != nullptr ? m_inner->isBridgeForAllStations() : 1;
}

int XCDriverConnectionBase::setUpBridges(int pass) {
    return m_inner != nullptr ? m_inner->bridgeSlotB(this, pass) : 0;
}

void XCDriverConnectionBase::addBridgedStation(XCDriver* driver) {
    if (m_inner != nullptr)
        m_inner->addBridgedStation(driver);
}

void XCDriverConnectionBase::clearBridgedStations() {
    if (m_inner != nullptr)
        m_inner->clearBridgedStations();
}

int XCDriverConnectionBase::isBridgedStation(XCDriver* driver) {
    return m_inner != nullptr ? m_inner->isBridgedStation(driver) : 0;
}
