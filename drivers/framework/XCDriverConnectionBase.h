#pragma once

#include "drivers/framework/XCDriverConnection.h"

class XCDriverConnectionGenericBase;

// A line type that users configure, run over one inner generic line. The
// wrapper keeps the identity, the devices, the polling thread and the
// requests; the inner line keeps the connection, the cadence and the
// exchange, and is reached only through the forwards below (it is never
// started). Without an inner line every exchange times out and the medium
// reports closed.
//
// The wrapper's turn mutex covers the inner line: every forward but abortIo
// and setMediumInterrupted (both taken from any thread) comes from the
// thread that holds it. The inner line is replaced only while
// the configuration is loaded, before the line starts.
class XCDriverConnectionBase : public XCDriverConnection {
public:
    // Takes ownership of the inner line (null: none, speed -1).
    explicit XCDriverConnectionBase(XCDriverConnectionGenericBase* inner = nullptr);
    ~XCDriverConnectionBase() override;

    // Builds the inner line of a channel type code: 0 UDP, 1 TCP, 3 RS,
    // 5 Modbus/TCP. Any other code throws CoreException code 0 "Unexpected
    // situation detected!" and keeps the current inner line.
    void createLine(int channelType);
    // Deletes the current inner line and installs this one (owned); the
    // speed becomes its getBaudRate.
    void setInnerLine(XCDriverConnectionGenericBase* inner);
    XCDriverConnectionGenericBase* getInnerLine() const { return m_inner; }
    void setInnerCadence(bool enabled, int periodMs);

    // The wrapper's list, then the inner line's.
    void addChild(XCDriver* driver) override;
    void removeChild(XCDriver* driver) override;
    // The line keys, then the inner line's keys on the same element.
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    // The driver comparison, then the inner line's without the type.
    bool matchesConfig(const XmlNode* element, bool compareType) const override;

    void abortIo() override;
    void setMediumInterrupted(bool interrupted) override;
    int isOpen() override;
    void execute(XCDeviceTransaction* transaction, bool waitAnswer) override;
    int open() override;
    void close() override;
    int isLineReady() override;
    // Remembers the speed code, then forwards.
    void setLineParameters(int speedCode, int dataBits, int parity, int stopBits) override;
    // The speed code given last; -1 until one was given.
    int getBaudRate() override { return m_speed; }
    void reopenIfIdle(bool force) override;
    void noteDriverStatus(int status) override;
    int matchesLineConfig() override;
    int prepareBridgedRequest(XCDeviceTransaction* transaction) override;
    int bridgeRequestB(int n) override;
    int hasBridge() override;
    void identifyBridges() override;
    int isBridgeForAllStations() override;
    int setUpBridges(int pass) override;
    void addBridgedStation(XCDriver* driver) override;
    void clearBridgedStations() override;
    int isBridgedStation(XCDriver* driver) override;

private:
    XCDriverConnectionGenericBase* m_inner;
    int m_speed;
};
