#pragma once

#include <vector>

#include "drivers/framework/XCDriverConnection.h"

class XCConnection;
class XCRadioBridgeDevice;

// The radio bridge of a generic line whose devices include radio bridge
// devices (a type whose registration says radioBridge): it knows which stations sit behind the radio, how
// much longer a frame over the radio takes, and puts the bridges into their set-up mode while the stations
// are sorted out. It shares the generic line's byte connection and device list, is never started and has no
// lock of its own: the owning line calls it from the thread that holds its turn mutex.
class XCDriverConnectionBridgeLR : public XCDriverConnection {
public:
    // The connection stays the generic line's (not owned).
    explicit XCDriverConnectionBridgeLR(XCConnection* connection);
    ~XCDriverConnectionBridgeLR() override;

    // The type of the radio bridge devices it stands for.
    const wchar_t* getType() const override;

    // The line's removal, then every entry of the driver in the bridged list.
    void removeChild(XCDriver* driver) override;
    // The line keys, then the connection's keys; 0 when either fails.
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    bool matchesConfig(const XmlNode* element, bool compareType) const override;

    int isOpen() override;
    // An exchange on the shared connection without pre-send delay or
    // cadence; the radio wait follows the answer.
    void execute(XCDeviceTransaction* transaction, bool waitAnswer) override;
    int open() override;
    void close() override;
    int isLineReady() override { return 1; }
    void setLineParameters(int speedCode, int dataBits, int parity, int stopBits) override;
    // Activity is only what shows a device answered.
    void noteDriverStatus(int status) override;
    int matchesLineConfig() override { return -1; }

    // The largest request wait of the bridge devices (0 without any).
    int prepareBridgedRequest(XCDeviceTransaction* transaction) override;
    // The largest radio time for n bytes of the bridge devices.
    int bridgeRequestB(int n) override;
    // 1 when a master bridge device is in all-stations mode 1.
    int isBridgeForAllStations() override;
    void addBridgedStation(XCDriver* driver) override;
    void clearBridgedStations() override;
    int isBridgedStation(XCDriver* driver) override;

    // identify (line, presence check off) on every bridge device in order.
    void identifyBridgeDevices(XCDriverConnection* line);
    // The set-up mode write of every master bridge device; 1 when all
    // succeeded or there is no master.
    int setUpBridgeDevices(XCDriverConnection* line, int pass);
    void removeBridgedStation(XCDriver* driver);
    // 1 when a driver of the bridged list has that station number.
    int isStationNumberBridged(int station);

private:
    // The devices of the list that are bridge devices, in list order.
    std::vector<XCRadioBridgeDevice*> bridgeDevices() const;

    XCConnection* m_connection;
    std::vector<XCDriver*> m_bridged;
};
