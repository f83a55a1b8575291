#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "support/WaitUntil.h"
#include "LinePeers.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCDriverConnectionGMBTCP.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/framework/XCDriverConnectionGTCP.h"
#include "drivers/framework/XCDriverConnectionGUDP.h"
#include "drivers/framework/XCDriverConnectionModbusTCP.h"
#include "drivers/framework/XCDriverConnectionRS.h"
#include "drivers/framework/XCDriverConnectionTCP.h"
#include "drivers/framework/XCDriverConnectionTCPGEPED.h"
#include "drivers/framework/XCDriverConnectionUDP.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

// The line types users configure, each over an inner generic line.

namespace {

// A wrapper that never got an inner line.
class BareLine : public XCDriverConnectionBase {
public:
    const wchar_t* getType() const override { return L"BARE"; }
};

// A "device" element with the given children.
XmlNode* element(XmlDocument& doc, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> keys) {
    XmlNode* root = doc.createRoot(L"device");
    for (const auto& key : keys)
        root->setChildText(key.first, key.second);
    return root;
}

} // namespace

TEST(TypedLines, EachTypeRunsOverItsInnerLine) {
    const struct {
        std::function<XCDriverConnectionBase*()> create;
        const wchar_t* type;
        const std::type_info& inner;
        int medium;
    } cases[] = {
        {[] { return new XCDriverConnectionRS(); }, L"COM_RS", typeid(XCDriverConnectionGRS), 0},
        {[] { return new XCDriverConnectionTCP(); }, L"COM_TCP", typeid(XCDriverConnectionGTCP), 2},
        {[] { return new XCDriverConnectionUDP(); }, L"COM_UDP", typeid(XCDriverConnectionGUDP), 1},
        {[] { return new XCDriverConnectionTCPGEPED(); }, L"COM_TCP_GEPED", typeid(XCDriverConnectionGTCP),
         2},
        {[] { return new XCDriverConnectionModbusTCP(); }, L"COM_MBTCP", typeid(XCDriverConnectionGMBTCP), 3},
    };
    for (const auto& c : cases) {
        std::unique_ptr<XCDriverConnectionBase> line(c.create());
        EXPECT_EQ(std::wstring(c.type), line->getType());
        const auto* generic = line->getInnerLine();
        ASSERT_NE(nullptr, generic) << c.type;
        EXPECT_TRUE(typeid(*generic) == c.inner) << c.type;
        EXPECT_EQ(c.medium, line->matchesLineConfig()) << c.type;
        EXPECT_EQ(-1, line->getBaudRate()) << c.type;
        EXPECT_EQ(XCDriverConnection::STOPPED, line->getInnerLine()->getLineState()) << c.type;

        // Channel types without a generic line keep the inner line.
        XCDriverConnectionGenericBase* inner = line->getInnerLine();
        for (int channel : {2, 4, 9, -1}) {
            try {
                line->createLine(channel);
                ADD_FAILURE() << "no exception for channel " << channel;
            } catch (const Domain::CoreExceptionNS::CoreException& e) {
                EXPECT_EQ(0, e.getCode());
                EXPECT_STREQ("Unexpected situation detected!", e.getMessage());
            }
            EXPECT_EQ(inner, line->getInnerLine());
        }
        // A supported channel type replaces it.
        line->createLine(5);
        EXPECT_EQ(3, line->matchesLineConfig()) << c.type;
    }
}

TEST(TypedLines, SerialLineKeysSpeedAndConverterRequest) {
    XCDriverConnectionRS line;
    XmlDocument doc;
    XmlNode* config = element(
        doc,
        {{L"id", L"L1"}, {L"name", L"rs"}, {L"driver", L"COM_RS"}, {L"port", L"3"}, {L"baudRate", L"9600"}});
    ASSERT_NE(0, line.loadConfig(config));
    EXPECT_EQ(std::wstring(L"rs"), line.getName().data());
    EXPECT_EQ(std::wstring(L"rs"), line.getInnerLine()->getName().data());
    EXPECT_TRUE(line.matchesConfig(config, true));
    XmlDocument otherDoc;
    EXPECT_FALSE(line.matchesConfig(
        element(otherDoc, {{L"id", L"L1"}, {L"name", L"rs"}, {L"driver", L"COM_RS"}, {L"port", L"4"}}),
        false));

    XmlDocument saved;
    XmlNode* out = saved.createRoot(L"device");
    ASSERT_NE(0, line.saveConfig(out));
    EXPECT_EQ(3, out->getChildInt(L"port", 0));
    XCWString baud;
    out->getChildText(baud, L"baudRate", L"");
    EXPECT_EQ(std::wstring(L"9600"), baud.data());

    // The speed is the code given last.
    EXPECT_EQ(-1, line.getBaudRate());
    line.setLineParameters(14, 8, 0, 1);
    EXPECT_EQ(14, line.getBaudRate());
    line.setLineParameters(13, 8, 0, 1);
    EXPECT_EQ(13, line.getBaudRate());

    // A serial line has no converter: the request is done without the bus.
    EXPECT_EQ(0, line.requestConverter(&line, nullptr, nullptr));
    EXPECT_EQ(0, line.isOpen());
}

TEST(TypedLines, WithoutAnInnerLineEveryExchangeTimesOut) {
    BareLine line;
    XCModBusTransaction t;
    t.buildReadRegisters(1, 0, 2, 3);
    line.execute(&t, true);
    EXPECT_EQ(XCDeviceTransaction::TIMEOUT, t.getStatus());
    EXPECT_EQ(0, line.isOpen());
    EXPECT_EQ(0, line.open());
    EXPECT_EQ(0, line.isLineReady());
    EXPECT_EQ(-1, line.matchesLineConfig());
    line.setLineParameters(13, 8, 0, 1);
    EXPECT_EQ(-1, line.getBaudRate());
    XmlDocument doc;
    XmlNode* config = element(doc, {{L"name", L"bare"}});
    EXPECT_EQ(0, line.loadConfig(config));
    EXPECT_FALSE(line.matchesConfig(config, false));
}

TEST(TypedLines, EthernetLineConverterKeys) {
    XCDriverConnectionTCP line;
    XmlDocument doc;
    XmlNode* config = element(doc, {{L"id", L"T1"},
                                    {L"name", L"tcp"},
                                    {L"driver", L"COM_TCP"},
                                    {L"address", L"10.0.0.7"},
                                    {L"socket", L"4001"},
                                    {L"socketCfg", L"30718"}});
    ASSERT_NE(0, line.loadConfig(config));
    EXPECT_EQ(std::string("10.0.0.7"), line.getAddress().data());
    EXPECT_EQ(4001, line.getSocket());
    EXPECT_EQ(30718, line.getSocketCfg());
    EXPECT_TRUE(line.matchesConfig(config, true));

    const struct {
        const wchar_t* key;
        const wchar_t* value;
        bool matches;
    } changes[] = {{L"socket", L"4002", false}, {L"address", L"10.0.0.8", false}, {L"socketCfg", L"1", true}};
    for (const auto& c : changes) {
        XmlDocument other;
        XmlNode* changed = other.createRoot(L"device");
        changed->copyFrom(*config);
        changed->setChildText(c.key, c.value);
        EXPECT_EQ(c.matches, line.matchesConfig(changed, true)) << std::wstring(c.key).size();
    }

    XmlDocument saved;
    XmlNode* out = saved.createRoot(L"device");
    ASSERT_NE(0, line.saveConfig(out));
    EXPECT_EQ(4001, out->getChildInt(L"socket", 0));
    EXPECT_EQ(30718, out->getChildInt(L"socketCfg", 0));
    EXPECT_TRUE(line.matchesConfig(out, false));
}

TEST(TypedLines, SerialLinePollsTheSlaveOnAPty) {
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    std::unique_ptr<PeerProcess> slave;
    ASSERT_EQ(0, startSlave(slave, {"--rtu", pty.slaveEnd()}));

    XCDriverConnectionRS line;
    XmlDocument doc;
    // Port 2 is "/dev/ttyS1" below the host root.
    ASSERT_NE(0, line.loadConfig(element(doc, {{L"name", L"rs"}, {L"port", L"2"}, {L"baudRate", L"19200"}})));
    RegisterReader meter(L"meter");
    line.addChild(&meter);
    EXPECT_EQ(1, line.getInnerLine()->getChildCount());
    ASSERT_EQ(1, line.start());
    ASSERT_TRUE(waitUntil([&] { return line.isStarted(); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return meter.answers >= 2; }, 10000));
    EXPECT_EQ(0x1001, meter.value.load());
    EXPECT_EQ(1, line.isOpen());
    EXPECT_EQ(XCDriverConnection::STOPPED, line.getInnerLine()->getLineState());

    line.stop();
    EXPECT_TRUE(waitUntil([&] { return line.isStopped(); }, 30000));
    EXPECT_EQ(0, line.isOpen());
    line.removeChild(&meter);
    EXPECT_EQ(0, line.getInnerLine()->getChildCount());
}

TEST(TypedLines, ModbusTcpLineReadsFromTheSlave) {
    std::unique_ptr<PeerProcess> slave;
    const int port = startSlave(slave, {"--tcp"});
    ASSERT_GT(port, 0);
    XCDriverConnectionModbusTCP line;
    XmlDocument doc;
    ASSERT_NE(0, line.loadConfig(element(doc, {{L"name", L"mbtcp"},
                                               {L"address", L"127.0.0.1"},
                                               {L"socket", std::to_wstring(port).c_str()}})));
    ASSERT_EQ(1, line.open());
    XCModBusTransaction t;
    t.buildReadRegisters(1, 0, 2, 3);
    line.execute(&t, true);
    EXPECT_EQ(XCDeviceTransaction::OK, t.getStatus());
    EXPECT_EQ(0x1001, t.getRegister(1));
    line.close();
    EXPECT_EQ(0, line.isOpen());
}
