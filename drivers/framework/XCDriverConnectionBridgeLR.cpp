#include "drivers/framework/XCDriverConnectionBridgeLR.h"

#include <algorithm>
#include <cwchar>

#include "drivers/framework/XCDriverConnectionGenericBase.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCRadioBridgeDevice.h"
#include "drivers/lines/XCConnection.h"
#include "drivers/lines/XCDeviceTransaction.h"
#include "drivers/framework/ModelRegistry.h"
#include "foundation/sys/ThreadSupport.h"

XCDriverConnectionBridgeLR::XCDriverConnectionBridgeLR(XCConnection* connection) : m_connection(connection) {}

XCDriverConnectionBridgeLR::~XCDriverConnectionBridgeLR() {}

const wchar_t* XCDriverConnectionBridgeLR::getType() const {
    return radioBridgeTypeName();
}

std::vector<XCRadioBridgeDevice*> XCDriverConnectionBridgeLR::bridgeDevices() const {
    std::vector<XCRadioBridgeDevice*> out;
    for (XCDriver* child : m_children) {
        const wchar_t* type = child->getType();
        if (!isRadioBridgeType(type))
            continue;
        XCRadioBridgeDevice* bridge = dynamic_cast<XCRadioBridgeDevice*>(child);
        if (bridge != nullptr)
            out.push_back(bridge);
    }
    return out;
}

void XCDriverConnectionBridgeLR::removeChild(XCDriver* driver) {
    XCDriverConnection::removeChild(driver);
    removeBridgedStation(driver);
}

int XCDriverConnectionBridgeLR::loadConfig(const XmlNode* element) {
    if (!XCDriverConnection::loadConfig(element))
        return 0;
    return m_connection->loadConfig(element) ? 1 : 0;
}

int XCDriverConnectionBridgeLR::saveConfig(XmlNode* element) const {
    if (!XCDriverConnection::saveConfig(element))
        return 0;
    return m_connection->saveConfig(element) ? 1 : 0;
}

bool XCDriverConnectionBridgeLR::matchesConfig(const XmlNode* element, bool compareType) const {
    return XCDriver::matchesConfig(element, compareType) && m_connection->matchesConfig(element);
}

int XCDriverConnectionBridgeLR::isOpen() {
    return m_connection->isOpen();
}

int XCDriverConnectionBridgeLR::open() {
    return m_connection->open();
}

void XCDriverConnectionBridgeLR::close() {
    m_connection->close();
}

void XCDriverConnectionBridgeLR::setLineParameters(int speedCode, int dataBits, int parity, int stopBits) {
    m_connection->setLineParameters(speedCode, dataBits, parity, stopBits);
}

void XCDriverConnectionBridgeLR::noteDriverStatus(int status) {
    if (XCDriverConnectionGenericBase::isAnsweredStatus(status))
        XCDriverConnection::noteDriverStatus(status);
}

void XCDriverConnectionBridgeLR::execute(XCDeviceTransaction* transaction, bool waitAnswer) {
    if (transaction == nullptr || transaction->getStatus() == XCDeviceTransaction::NONE)
        return;
    setIoState(IO_BUSY);
    if (!m_connection->openForRequest(true)) {
        transaction->setStatus(XCDeviceTransaction::ERROR);
        setIoState(IO_IDLE);
        return;
    }
    const int extra = prepareBridgedRequest(transaction);
    if (!m_connection->write(transaction->getFrame(), transaction->getRequestLength())) {
        m_connection->reconnect();
        transaction->setStatus(XCDeviceTransaction::ERROR);
        setIoState(IO_IDLE);
        return;
    }
    if (waitAnswer) {
        const uint32_t begin = getTickCountMs();
        const int limit = transaction->getAnswerTimeout() + getTimeOut();
        uint8_t buffer[2048];
        while (transaction->getStatus() == XCDeviceTransaction::PENDING) {
            if (tickDiffMs(getTickCountMs(), begin) >= limit || ioAborted()) {
                transaction->setStatus(XCDeviceTransaction::TIMEOUT);
                break;
            }
            const int got = m_connection->read(buffer, sizeof(buffer), transaction->getBytesExpected());
            if (got < 0) {
                m_connection->reconnect();
                transaction->setStatus(XCDeviceTransaction::ERROR);
                break;
            }
            if (got > 0)
                transaction->feedSerialAnswer(buffer, got);
            else
                sleepMs(5);
        }
        if (extra > 0)
            waitRadioTime(extra);
    }
    setIoState(IO_IDLE);
}

int XCDriverConnectionBridgeLR::prepareBridgedRequest(XCDeviceTransaction* transaction) {
    int largest = 0;
    for (XCRadioBridgeDevice* bridge : bridgeDevices())
        largest = std::max(largest, bridge->radioWaitForRequest(transaction));
    return largest;
}

int XCDriverConnectionBridgeLR::bridgeRequestB(int n) {
    int largest = 0;
    for (XCRadioBridgeDevice* bridge : bridgeDevices())
        largest = std::max(largest, bridge->radioFrameTime(n));
    return largest;
}

int XCDriverConnectionBridgeLR::isBridgeForAllStations() {
    for (XCRadioBridgeDevice* bridge : bridgeDevices())
        if (bridge->isRadioMaster() && bridge->getAllStationsMode() == 1)
            return 1;
    return 0;
}

void XCDriverConnectionBridgeLR::addBridgedStation(XCDriver* driver) {
    m_bridged.push_back(driver);
}

void XCDriverConnectionBridgeLR::clearBridgedStations() {
    m_bridged.clear();
}

int XCDriverConnectionBridgeLR::isBridgedStation(XCDriver* driver) {
    return std::find(m_bridged.begin(), m_bridged.end(), driver) != m_bridged.end() ? 1 : 0;
}

void XCDriverConnectionBridgeLR::identifyBridgeDevices(XCDriverConnection* line) {
    for (XCDriver* child : m_children) {
        const wchar_t* type = child->getType();
        if (!isRadioBridgeType(type))
            continue;
        XCDriverDevice* device = dynamic_cast<XCDriverDevice*>(child);
        if (device != nullptr)
            device->identify(line, false);
    }
}

int XCDriverConnectionBridgeLR::setUpBridgeDevices(XCDriverConnection* line, int pass) {
    int result = 1;
    for (XCRadioBridgeDevice* bridge : bridgeDevices())
        if (bridge->isRadioMaster())
            result = bridge->setSetupMode(line, pass) && result ? 1 : 0;
    return result;
}

void XCDriverConnectionBridgeLR::removeBridgedStation(XCDriver* driver) {
    m_bridged.erase(std::remove(m_bridged.begin(), m_bridged.end(), driver), m_bridged.end());
}

int XCDriverConnectionBridgeLR::isStationNumberBridged(int station) {
    for (XCDriver* driver : m_bridged) {
        const XCDriverDevice* device = dynamic_cast<const XCDriverDevice*>(driver);
        if (device != nullptr && device->getStationNumber() == station)
            return 1;
    }
    return 0;
}
