#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/framework/XCDriverConnection.h"

class XCConnection;
class XCDriverConnectionBridgeLR;

// A line that owns one byte connection and carries out every exchange on it:
// pre-send delay, cadence, flush, send, and the answer fed chunk by chunk
// into the transaction until it is complete or the time is up.
//
// A line whose configuration lists a radio bridge device (a type whose
// registration says radioBridge, such as "ZUJUS+") owns a
// radio bridge (XCDriverConnectionBridgeLR) on its connection and hands it
// its bridge operations; without one they do nothing.
class XCDriverConnectionGenericBase : public XCDriverConnection {
public:
    // Takes ownership of the connection.
    explicit XCDriverConnectionGenericBase(XCConnection* connection);
    ~XCDriverConnectionGenericBase() override;

    // The line's list, then the bridge's.
    void addChild(XCDriver* driver) override;
    void removeChild(XCDriver* driver) override;
    // The line keys, the "cadence" element ("enabled", "value" in ms), a
    // bridge when "childDevices" lists a radio bridge device, and the
    // connection's keys (read by the bridge when there is one).
    int loadConfig(const XmlNode* element) override;
    // The line keys and the connection's keys (the cadence is not written).
    int saveConfig(XmlNode* element) const override;
    bool matchesConfig(const XmlNode* element, bool compareType) const override;

    int isOpen() override;
    void execute(XCDeviceTransaction* transaction, bool waitAnswer) override;
    int open() override;
    void close() override;
    void setMediumInterrupted(bool interrupted) override;
    int isLineReady() override { return 1; }
    void setLineParameters(int speedCode, int dataBits, int parity, int stopBits) override;
    // Only statuses that show the device answered count as activity.
    void noteDriverStatus(int status) override;

    virtual int sendRequest(XCDeviceTransaction* transaction);
    // Reads and feeds the answer until the transaction is no longer pending
    // (1), or gives TIMEOUT or, on a failed read, ERROR (0).
    virtual int receiveAnswer(XCDeviceTransaction* transaction);

    // Bridge forwarders: 0 (1 for isBridgeForAllStations) without a bridge.
    int prepareBridgedRequest(XCDeviceTransaction* transaction) override;
    int bridgeRequestB(int n) override;
    int hasBridge() override { return m_bridge != nullptr ? 1 : 0; }
    void identifyBridges() override;
    int isBridgeForAllStations() override;
    int setUpBridges(int pass) override;
    void addBridgedStation(XCDriver* driver) override;
    void clearBridgedStations() override;
    int isBridgedStation(XCDriver* driver) override;
    // The bridge's identification and set-up run with the given line (a
    // wrapper line runs them on itself).
    void bridgeSlotA(XCDriverConnection* line);
    int bridgeSlotB(XCDriverConnection* line, int pass);
    virtual int isStationBehindBridge(int station);
    XCDriverConnectionBridgeLR* getBridge() const { return m_bridge; }

    void setCadence(bool enabled, int periodMs);
    bool isCadenceEnabled() const { return m_cadenceEnabled.load(); }
    int getCadencePeriod() const { return m_cadencePeriod.load(); }

    XCConnection* getConnection() const { return m_connection; }

    // True for the statuses that show a device answered.
    static bool isAnsweredStatus(int status);

protected:
    // Hooks of the receive loop: the time limit, the recovery after a failed
    // read, and feeding one chunk (1 complete, 0 pending, -1 give up).
    virtual int answerLimitMs(XCDeviceTransaction* transaction);
    virtual void recoverConnection();
    virtual int feedAnswer(XCDeviceTransaction* transaction, const uint8_t* bytes, int count);

    // The step of the grid that a cadence's wake-ups are put on: 10 ms, or
    // for a cadence under a second the largest of 5, 2 and 1 ms that is at
    // most a hundredth of it, so that the grid never stretches a cadence by
    // more than about a hundredth. Every point of a coarser step is a
    // point of the finer ones: lines due together meet whatever their
    // cadences.
    static uint64_t wakeGridUs(int periodMs);
    // Where the wait of a cadence of periodMs ends (monotonic microseconds)
    // for a line whose last exchange ended at lastEndUs (0: none yet, asked
    // at nowUs). Only ever later than the cadence counted from that end:
    // onto the next point of the shared grid, or onto the next whole second
    // of the monotonic clock when that is less than two steps of the grid
    // away. A round of lines that ran past one step of the grid splits into
    // groups one step apart, which wake by an expiry each from then on; at
    // the whole second both groups wake at the same moment again. The first
    // exchange waits for the next whole second, where the lines started
    // together (and the daemon's periodic workers) wake at one expiry.
    static uint64_t cadenceEndUs(uint64_t nowUs, uint64_t lastEndUs, int periodMs);
    // The earliest moment (monotonic microseconds) the next request may be
    // sent when asked at nowUs: the end of the pre-send delay, or the end of
    // the cadence (cadenceEndUs) when that is later.
    uint64_t sendMomentUs(uint64_t nowUs, int preSendDelayMs) const;
    // The wait before a request is sent: one sleep to sendMomentUs.
    void waitBeforeSend(int preSendDelayMs);

    XCConnection* m_connection;
    XCDriverConnectionBridgeLR* m_bridge;

private:
    std::atomic<bool> m_cadenceEnabled;
    std::atomic<int> m_cadencePeriod;
    // Monotonic microseconds at the end of the last exchange; 0 = none.
    uint64_t m_lastExchangeEndUs;
};
