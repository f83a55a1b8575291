// The radio bridge of a generic serial line, with two master bridge
// stand-ins in front of a pymodbus RTU slave on a socat pty.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LinePeers.h"
#include "drivers/framework/XCDriverConnectionBridgeLR.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/framework/XCRadioBridgeDevice.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

// Stands in for the radio bridge device: a master whose radio time for any
// frame is fixed, and whose set-up mode is register 106 of its station.
class BridgeStandIn : public XCDriverDevice, public XCRadioBridgeDevice {
public:
    BridgeStandIn(const wchar_t* name, int station, int radioMs)
        : XCDriverDevice(new XCDriverVars()), m_radioMs(radioMs) {
        setName(name);
        setId(name);
        stationNumber = station;
    }
    const wchar_t* getType() const override { return L"ZUJUS+"; }
    bool canSetBaudRate() const override { return false; }
    bool identify(XCDriverConnection*, bool) override {
        ++identified;
        m_master = true;
        return true;
    }
    bool isRadioMaster() const override { return m_master; }
    int getAllStationsMode() const override { return 0; }
    int radioFrameTime(int) override { return m_master ? m_radioMs : 0; }
    int radioWaitForRequest(XCDeviceTransaction* t) override {
        return t->getFrame()[0] == getStationNumber() ? 0 : radioFrameTime(t->getRequestLength());
    }
    int setSetupMode(XCDriverConnection* line, int pass) override {
        return writeRegisterWithRetry(line, getStationNumber(), 106, static_cast<uint16_t>(1 - pass), 6, 3)
                   ? 1
                   : 0;
    }
    int identified = 0;

private:
    int m_radioMs;
    bool m_master = false;
};

// A station behind the radio: it does not answer its identity check while
// the bridges are in their set-up mode.
class BridgedStation : public XCDriverDevice {
public:
    BridgedStation(const wchar_t* name, int station) : XCDriverDevice(new XCDriverVars()) {
        setName(name);
        setId(name);
        stationNumber = station;
    }
    const wchar_t* getType() const override { return L"TESTDEV"; }
    bool canSetBaudRate() const override { return false; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    int verifyIdentity(XCDriverConnection*) override { return REQUEST_NO_ANSWER; }
};

// Reads two registers of the station; the time the exchange took.
int timedRead(XCDriverConnection& line, int station, int& status) {
    XCModBusTransaction t;
    t.buildReadRegisters(station, 0, 2, 3);
    const uint32_t begin = getTickCountMs();
    line.execute(&t, true);
    status = t.getStatus();
    return tickDiffMs(getTickCountMs(), begin);
}

} // namespace

TEST(RadioBridge, BridgedStationsWaitTheLongestRadioTime) {
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    std::unique_ptr<PeerProcess> slave;
    ASSERT_EQ(0, startSlave(slave, {"--rtu", pty.slaveEnd(), "--station", "5", "--log-writes", "--registers",
                                    "100=0,0,0,0,0,0,0,0"}));

    XmlDocument doc;
    XmlNode* e = doc.createRoot(L"device");
    e->setChildText(L"id", L"L1");
    e->setChildText(L"name", L"Radio line");
    e->setChildText(L"port", L"2");
    e->setChildText(L"baudRate", L"19200");
    e->addChild(L"childDevices")->addChild(L"childDevice")->setChildText(L"driver", L"ZUJUS+");
    XCDriverConnectionGRS line;
    ASSERT_EQ(1, line.loadConfig(e));
    ASSERT_EQ(1, line.hasBridge());
    ASSERT_NE(nullptr, line.getBridge());

    BridgeStandIn near(L"Bridge A", 1, 300), far(L"Bridge B", 1, 4000);
    BridgedStation remote(L"Remote", 5);
    line.addChild(&near);
    line.addChild(&far);
    line.addChild(&remote);
    ASSERT_EQ(1, line.open());

    // The sorting the polling thread does before its first cycle: both
    // bridges go into their set-up mode (106 := 1) and out of it (106 := 0).
    EXPECT_EQ(1, line.configureLine());
    EXPECT_EQ(1, near.identified);
    EXPECT_EQ(1, far.identified);
    for (const char* expected : {"WRITE 1 106 1", "WRITE 1 106 1", "WRITE 1 106 0", "WRITE 1 106 0"})
        EXPECT_EQ(expected, slave->readLine(20000));
    EXPECT_EQ(1, line.isBridgedStation(&remote));
    EXPECT_EQ(1, line.isStationBehindBridge(5));
    EXPECT_EQ(0, line.isBridgeForAllStations());
    EXPECT_EQ(4000, line.bridgeRequestB(8));

    int bridgedStatus = 0, ownStatus = 0;
    const int bridgedMs = timedRead(line, 5, bridgedStatus);
    const int ownMs = timedRead(line, 1, ownStatus);
    EXPECT_EQ(XCDeviceTransaction::OK, bridgedStatus);
    EXPECT_EQ(XCDeviceTransaction::OK, ownStatus);
    EXPECT_GE(bridgedMs, 4000);
    // The bridge's own station waits no radio time: half of it, far above
    // a load's delay, and not scaled so that it stays below it.
    EXPECT_LT(ownMs, 2000);
    XCModBusTransaction own;
    own.buildReadRegisters(1, 0, 2, 3);
    EXPECT_EQ(0, line.prepareBridgedRequest(&own));

    // A device removed from the line leaves the bridged list entirely.
    line.addBridgedStation(&remote);
    line.removeChild(&remote);
    EXPECT_EQ(0, line.isBridgedStation(&remote));
    EXPECT_EQ(0, line.isStationBehindBridge(5));
    line.removeChild(&near);
    line.removeChild(&far);
    line.close();
}

TEST(RadioBridge, LinesWithoutABridgeDeviceHaveNone) {
    XmlDocument doc;
    XmlNode* e = doc.createRoot(L"device");
    e->setChildText(L"id", L"L2");
    e->setChildText(L"name", L"Plain line");
    e->setChildText(L"port", L"2");
    e->addChild(L"childDevices")->addChild(L"childDevice")->setChildText(L"driver", L"TESTDEV");
    XCDriverConnectionGRS line;
    ASSERT_EQ(1, line.loadConfig(e));
    EXPECT_EQ(0, line.hasBridge());
    EXPECT_EQ(1, line.isBridgeForAllStations());
    EXPECT_EQ(0, line.bridgeRequestB(8));
    EXPECT_EQ(0, line.setUpBridges(0));
    XmlDocument saved;
    XmlNode* out = saved.createRoot(L"device");
    ASSERT_EQ(1, line.saveConfig(out));
    EXPECT_EQ(2, out->getChildInt(L"port", 0));
}
