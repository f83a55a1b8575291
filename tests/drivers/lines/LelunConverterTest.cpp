// The set-up of the converters behind the Ethernet lines, against the
// converter peer of tests/peers (lelun_converter.py).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "drivers/framework/XCDriverConnectionModbusTCP.h"
#include "drivers/framework/XCDriverConnectionUDP.h"
#include "drivers/lines/converters/XCLELUN.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "platform/XCHostPath.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

namespace {

uint32_t lelunTestAddress(const char* dotted) {
    in_addr a;
    inet_aton(dotted, &a);
    return a.s_addr;
}

// A progress object that keeps every percentage it was given.
class PercentLog : public XCHttpTaskProgress {
public:
    void setPercentDone(double percent) override {
        percents.push_back(percent);
        XCHttpTaskProgress::setPercentDone(percent);
    }
    std::vector<double> percents;
};

// The converter peer on a port of its own, and the client's default port
// pointed at it for the test's length (findByMac talks to the default port).
class LelunPeer : public ::testing::Test {
protected:
    void startPeer(const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         std::string(TELVARO_PEERS_DIR) + "/lelun_converter.py"};
        argv.insert(argv.end(), options.begin(), options.end());
        peer.reset(new PeerProcess(argv));
        const std::string line = peer->readLine(60000);
        ASSERT_EQ(0u, line.rfind("PORT ", 0)) << line << peer->errorOutput();
        port = std::stoi(line.substr(5));
        XCLELUN::setDefaultPort(port);
    }
    void SetUp() override {
        XCDriverConnectionBaseLELUN::setConverterTimeoutMs(150);
        XCHostPath::setRoot(root.path());
    }
    void TearDown() override {
        XCDriverConnectionBaseLELUN::setConverterTimeoutMs(1500);
        XCLELUN::setDefaultPort(30718);
        XCHostPath::resetRoot();
    }
    // A line of the type pointed at the peer's set-up port.
    template <class Line> std::unique_ptr<Line> line(int dataPort = 1502) {
        std::unique_ptr<Line> made(new Line());
        XmlDocument config;
        XmlNode* e = config.createRoot(L"device");
        e->setChildText(L"id", L"L1");
        e->setChildText(L"name", L"Line 1");
        e->setChildText(L"address", L"127.0.0.1");
        e->setChildInt(L"socket", dataPort);
        e->setChildInt(L"socketCfg", port);
        EXPECT_EQ(1, made->loadConfig(e));
        return made;
    }
    // The peer's next logged request.
    std::string next() { return peer->readLine(20000); }
    void installArp(int status) {
        root.write("usr/sbin/arp",
                   "#!/bin/sh\necho \"$*\" >> \"$(dirname \"$0\")/../../arp-calls\"\nexit " +
                       std::to_string(status) + "\n",
                   0755);
    }
    std::string arpCalls() const { return root.exists("arp-calls") ? root.read("arp-calls") : ""; }

    ScratchFolder root;
    std::unique_ptr<PeerProcess> peer;
    int port = 0;
};

// What xmllint makes of the answer document: well-formed, and the text at
// the XPath.
std::string lintedText(const XmlDocument& doc, const std::string& xpath) {
    XCString text;
    doc.toString(text, true);
    const std::string expression = xpath.rfind("concat(", 0) == 0 ? xpath : "string(" + xpath + ")";
    ProgramResult r = runProgram({"/usr/bin/xmllint", "--xpath", expression, "-"}, text.data());
    EXPECT_EQ(0, r.exitCode) << text.data();
    std::string out = r.output;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace

// Host bits, packing and speed index: what goes into the record and what
// is read back.
TEST(LelunRecord, ConversionsWrittenAndReadBack) {
    const struct {
        const char* netmask;
        int hostBits;
        const char* readBack;
    } masks[] = {
        {"255.255.255.0", 0, "255.255.255.0"},
        {"255.255.0.0", 16, "255.255.0.0"},
        {"255.255.255.255", 0, "255.255.255.0"},
        {"255.255.255.128", 7, "255.255.255.128"},
        {"0.0.0.0", 32, "0.0.0.0"},
    };
    for (const auto& m : masks) {
        LelunSetupRecord r;
        r.netmask = lelunTestAddress(m.netmask);
        uint8_t bytes[XCLELUN::kRecordSize];
        XCLELUN::encodeFull(r, bytes);
        EXPECT_EQ(m.hostBits, bytes[10]) << m.netmask;
        bytes[0] = 0;
        LelunSetupRecord back;
        XCLELUN::decode(bytes, back);
        EXPECT_EQ(lelunTestAddress(m.readBack), back.netmask) << m.netmask;
    }

    const struct {
        int packingTime;
        uint8_t control, interval;
        int readBack;
    } packings[] = {
        {0, 0x77, 0, 0},     {1, 0x87, 0, 12},     {-3, 0x87, 0, 12},     {14, 0x87, 0, 12},
        {15, 0x87, 1, 52},   {54, 0x87, 1, 52},    {55, 0x87, 2, 250},    {100, 0x87, 2, 250},
        {254, 0x87, 2, 250}, {255, 0x87, 3, 5000}, {5004, 0x87, 3, 5000}, {5005, 0x00, 0, 0},
    };
    for (const auto& p : packings) {
        LelunSetupRecord r;
        r.packingTime = p.packingTime;
        uint8_t bytes[XCLELUN::kRecordSize];
        XCLELUN::encodeFull(r, bytes);
        EXPECT_EQ(p.control, bytes[38]) << p.packingTime;
        EXPECT_EQ(p.interval, bytes[39]) << p.packingTime;
        LelunSetupRecord back;
        XCLELUN::decode(bytes, back);
        EXPECT_EQ(p.readBack, back.packingTime) << p.packingTime;
    }

    const struct {
        int speed;
        int index;
        int readBack;
    } speeds[] = {
        {15, 0, 15},    {14, 1, 14}, {13, 2, 13},     {12, 3, 12},     {11, 4, 11},          {9, 5, 9},
        {8, 6, 8},      {7, 7, 7},   {4098, 8, 4098}, {4097, 9, 4097}, {230400, 10, 230400}, {3, 0, 15},
        {99999, 0, 15},
    };
    for (const auto& s : speeds) {
        LelunSetupRecord r;
        r.speed = s.speed;
        uint8_t bytes[XCLELUN::kRecordSize];
        XCLELUN::encodeFull(r, bytes);
        EXPECT_EQ(s.index, bytes[21]) << s.speed;
        LelunSetupRecord back;
        XCLELUN::decode(bytes, back);
        EXPECT_EQ(s.readBack, back.speed) << s.speed;
    }
    for (int index = 11; index <= 15; ++index)
        EXPECT_EQ(3, XCLELUN::speedCodeOfIndex(index)) << index;
}

TEST(LelunRecord, SerialFormatAndConnectMode) {
    const struct {
        int line, byteSize, parity, stopBits;
        uint8_t format;
    } formats[] = {
        {0, 8, 0, 1, 0x4C},
        {1, 7, 1, 1, 0x59},
        {2, 8, 2, 2, 0xFE},
        {3, 7, 0, 2, 0xCB},
    };
    for (const auto& f : formats) {
        LelunSetupRecord r;
        r.line = f.line;
        r.byteSize = f.byteSize;
        r.parity = f.parity;
        r.stopBits = f.stopBits;
        uint8_t bytes[XCLELUN::kRecordSize];
        XCLELUN::encodeFull(r, bytes);
        EXPECT_EQ(f.format, bytes[20]) << f.line;
        LelunSetupRecord back;
        XCLELUN::decode(bytes, back);
        EXPECT_EQ(f.line, back.line);
        EXPECT_EQ(f.byteSize, back.byteSize);
        EXPECT_EQ(f.parity, back.parity);
        EXPECT_EQ(f.stopBits, back.stopBits);
    }
    // Parity bits 10 read as none.
    uint8_t record[XCLELUN::kRecordSize] = {};
    record[20] = 0x20 | 0x0C;
    LelunSetupRecord back;
    XCLELUN::decode(record, back);
    EXPECT_EQ(0, back.parity);

    // Connection 0 goes out as 0xC0, which reads back as TCP (2).
    for (int connection : {0, 1, 2}) {
        LelunSetupRecord r;
        r.connection = connection;
        uint8_t bytes[XCLELUN::kRecordSize];
        XCLELUN::encodeFull(r, bytes);
        EXPECT_EQ(connection == 1 ? 0xCC : 0xC0, bytes[32]);
        EXPECT_EQ(0x2D, bytes[11]);
        XCLELUN::decode(bytes, back);
        EXPECT_EQ(connection == 1 ? 1 : 2, back.connection) << connection;
    }
}

TEST_F(LelunPeer, EthernetLinesReadTheRecordIntoDeviceCfg) {
    startPeer();
    std::unique_ptr<XCDriverConnectionUDP> udp = line<XCDriverConnectionUDP>();
    std::unique_ptr<XCDriverConnectionModbusTCP> mbtcp = line<XCDriverConnectionModbusTCP>();
    XCDriverConnectionBaseLELUN* lines[] = {udp.get(), mbtcp.get()};
    for (XCDriverConnectionBaseLELUN* l : lines) {
        for (int type : {1, 29, 34, 47}) {
            XmlDocument doc;
            doc.createRoot(L"request")->setChildText(L"old", L"x");
            PercentLog progress;
            EXPECT_EQ(0, l->deviceRequest(l, type, &progress, &doc)) << type;
            EXPECT_EQ("ASK", next());
            // Every child in one xmllint run; the request's old content is gone.
            const char* children[] = {"address",    "netmask",     "gateway",  "port",
                                      "connection", "packingTime", "baudRate", "byteSize",
                                      "parity",     "flowControl", "stopBits", "line"};
            std::string xpath = "concat(count(/deviceCfg/old)";
            for (const char* child : children)
                xpath += std::string(",'|',/deviceCfg/") + child;
            xpath += ")";
            EXPECT_EQ("0|192.168.1.20|255.255.255.0|192.168.1.1|4001|1|250|14|8|0|5|1|0",
                      lintedText(doc, xpath))
                << type;
        }
    }
}

TEST_F(LelunPeer, WritesTheRecordBackWholeOrAsAnUpdate) {
    startPeer();
    XmlDocument doc;
    XmlNode* cfg = doc.createRoot(L"deviceCfg");
    cfg->setChildText(L"address", L"10.1.2.3");
    cfg->setChildText(L"netmask", L"255.255.0.0");
    cfg->setChildText(L"gateway", L"10.1.0.1");
    cfg->setChildInt(L"port", 5005);
    cfg->setChildInt(L"connection", 2);
    cfg->setChildInt(L"packingTime", 0);
    cfg->setChildInt(L"baudRate", 13);
    cfg->setChildInt(L"byteSize", 7);
    cfg->setChildInt(L"parity", 2);
    cfg->setChildInt(L"stopBits", 2);
    cfg->setChildInt(L"flowControl", 1);
    cfg->setChildInt(L"line", 1);

    // "COM_UDP": the full write, every field from the request.
    std::unique_ptr<XCDriverConnectionUDP> udp = line<XCDriverConnectionUDP>();
    EXPECT_EQ(0, udp->deviceRequest(udp.get(), 2, nullptr, &doc));
    std::string wrote = next();
    ASSERT_EQ(0u, wrote.rfind("WROTE ", 0)) << wrote;
    std::vector<uint8_t> full;
    for (size_t i = 6; i + 1 < wrote.size(); i += 2)
        full.push_back(static_cast<uint8_t>(std::stoi(wrote.substr(i, 2), nullptr, 16)));
    ASSERT_EQ(124u, full.size());
    const std::vector<uint8_t> head(full.begin(), full.begin() + 40);
    const std::vector<uint8_t> expected = {
        0x00, 0x00, 0x00, 0xFD, 10,   1,    2, 3, 0, 0, 16, 0x2D, 0,    0,    0, 0, 10, 1, 0,    1,
        0xF9, 2,    1,    0,    0x8D, 0x13, 0, 0, 0, 0, 0,  0,    0xC0, 0x00, 0, 0, 0,  0, 0x77, 0};
    EXPECT_EQ(expected, head);
    EXPECT_EQ(0, full[100]);

    // "COM_MBTCP" on the converter's record as the full write left it,
    // with a request that changes every field: the update takes the
    // network, the serial format and the speed, and keeps data port,
    // connect mode, packing and flow control.
    cfg->setChildText(L"address", L"10.9.9.9");
    cfg->setChildInt(L"port", 7777);
    cfg->setChildInt(L"connection", 1);
    cfg->setChildInt(L"packingTime", 300);
    cfg->setChildInt(L"flowControl", 9);
    cfg->setChildInt(L"baudRate", 4098);
    cfg->setChildInt(L"parity", 1);
    std::unique_ptr<XCDriverConnectionModbusTCP> mbtcp = line<XCDriverConnectionModbusTCP>();
    EXPECT_EQ(0, mbtcp->deviceRequest(mbtcp.get(), 33, nullptr, &doc));
    EXPECT_EQ("ASK", next());
    wrote = next();
    ASSERT_EQ(0u, wrote.rfind("WROTE ", 0)) << wrote;
    std::vector<uint8_t> updated;
    for (size_t i = 6; i + 1 < wrote.size(); i += 2)
        updated.push_back(static_cast<uint8_t>(std::stoi(wrote.substr(i, 2), nullptr, 16)));
    ASSERT_EQ(124u, updated.size());
    EXPECT_EQ(std::vector<uint8_t>({10, 9, 9, 9}),
              std::vector<uint8_t>(updated.begin() + 4, updated.begin() + 8));
    EXPECT_EQ(0xD9, updated[20]); // line 1, 7 bits, odd, 2 stop bits
    EXPECT_EQ(8, updated[21]);    // 115200
    EXPECT_EQ(1, updated[22]);    // flow control kept
    EXPECT_EQ(0x8D, updated[24]); // data port 5005 kept
    EXPECT_EQ(0x13, updated[25]);
    EXPECT_EQ(0xC0, updated[32]); // connect mode kept
    EXPECT_EQ(0x77, updated[38]); // packing kept
    EXPECT_EQ(0, updated[39]);
}

TEST_F(LelunPeer, ASilentConverterAnswers4100AfterThreeAttempts) {
    startPeer({"--silent"});
    std::unique_ptr<XCDriverConnectionUDP> udp = line<XCDriverConnectionUDP>();
    XmlDocument doc;
    PercentLog progress;
    EXPECT_EQ(4100, udp->deviceRequest(udp.get(), 1, &progress, &doc));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ("ASK", next()) << i; // two sends per attempt
    ASSERT_EQ(4u, progress.percents.size());
    EXPECT_DOUBLE_EQ(0, progress.percents[0]);
    EXPECT_NEAR(33.33, progress.percents[1], 0.01);
    EXPECT_NEAR(66.67, progress.percents[2], 0.01);
    EXPECT_NEAR(100, progress.percents[3], 0.01);
    EXPECT_FALSE(doc.hasRoot());

    // Writes and the reset fail the same way; a write without a set-up to
    // write sends nothing.
    doc.createRoot(L"deviceCfg")->setChildText(L"address", L"10.0.0.1");
    EXPECT_EQ(4100, udp->deviceRequest(udp.get(), 2, nullptr, &doc));
    EXPECT_EQ(4100, udp->deviceRequest(udp.get(), 3, nullptr, &doc));
    XmlDocument empty;
    EXPECT_EQ(4100, udp->deviceRequest(udp.get(), 46, nullptr, &empty));
}

TEST_F(LelunPeer, AnswersOfAnyOtherSenderAreIgnored) {
    startPeer({"--impostor"});
    XCLELUN client;
    client.setTarget("127.0.0.1", port);
    LelunSetupRecord record;
    ASSERT_TRUE(client.readSetup(record, 2000));
    EXPECT_EQ(lelunTestAddress("192.168.1.20"), record.ip);
    EXPECT_EQ(4001, record.port);
    uint8_t mac[6];
    ASSERT_TRUE(client.queryIdentity(mac, 2000));
    const uint8_t expected[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    EXPECT_EQ(0, std::memcmp(expected, mac, 6));
}

TEST_F(LelunPeer, FindsTheConverterByItsMac) {
    startPeer();
    installArp(0);
    std::unique_ptr<XCDriverConnectionUDP> udp = line<XCDriverConnectionUDP>();
    XmlDocument doc;
    XmlNode* request = doc.createRoot(L"request");
    request->setChildText(L"address", L"127.0.0.1");
    request->setChildText(L"mac", L"00-1a-2b-3c-4d-5e");
    PercentLog progress;
    EXPECT_EQ(0, udp->deviceRequest(udp.get(), 32, &progress, &doc));
    EXPECT_EQ("-s 127.0.0.1 00:1A:2B:3C:4D:5E\n-d 127.0.0.1\n", arpCalls());
    EXPECT_EQ("IDENTITY", next());
    EXPECT_EQ("ASK", next());
    // The record's address differed: the requested one was written.
    const std::string wrote = next();
    EXPECT_EQ(0u, wrote.rfind("WROTE 000000fd7f000001", 0)) << wrote;
    EXPECT_EQ("127.0.0.1", lintedText(doc, "/deviceCfg/address"));
    EXPECT_EQ((std::vector<double>{0, 50, 100}), progress.percents);

    // Another MAC answers at that address: not found.
    request = doc.createRoot(L"request");
    request->setChildText(L"address", L"127.0.0.1");
    request->setChildText(L"mac", L"00:1A:2B:3C:4D:5F");
    EXPECT_EQ(4100, udp->deviceRequest(udp.get(), 32, nullptr, &doc));
    EXPECT_EQ("IDENTITY", next());
}

TEST_F(LelunPeer, FindByMacRefusesBadTextsAndAFailingArp) {
    startPeer();
    installArp(0);
    std::unique_ptr<XCDriverConnectionUDP> udp = line<XCDriverConnectionUDP>();
    const struct {
        const wchar_t* address;
        const wchar_t* mac;
    } refused[] = {
        {L"127.0.0.1; reboot", L"00:1A:2B:3C:4D:5E"},
        {L"host.example", L"00:1A:2B:3C:4D:5E"},
        {L"127.1", L"00:1A:2B:3C:4D:5E"},
        {L"", L"00:1A:2B:3C:4D:5E"},
        {L"127.0.0.1", L"00:1A:2B:3C:4D"},
        {L"127.0.0.1", L"-s"},
        {L"127.0.0.1", L"00:1A:2B:3C:4D:5G"},
        {L"127.0.0.1", L""},
    };
    for (const auto& r : refused) {
        XmlDocument doc;
        XmlNode* request = doc.createRoot(L"request");
        request->setChildText(L"address", r.address);
        request->setChildText(L"mac", r.mac);
        EXPECT_EQ(4100, udp->deviceRequest(udp.get(), 32, nullptr, &doc));
    }
    EXPECT_EQ("", arpCalls());

    // A failing arp: nothing sent to the converter.
    installArp(1);
    XmlDocument doc;
    XmlNode* request = doc.createRoot(L"request");
    request->setChildText(L"address", L"127.0.0.1");
    request->setChildText(L"mac", L"00:1A:2B:3C:4D:5E");
    EXPECT_EQ(4100, udp->deviceRequest(udp.get(), 32, nullptr, &doc));
    EXPECT_EQ("-s 127.0.0.1 00:1A:2B:3C:4D:5E\n", arpCalls());

    // Nothing reached the converter in any of these: its first logged
    // request is the one asked now.
    XCLELUN client;
    client.setTarget("127.0.0.1", port);
    LelunSetupRecord record;
    EXPECT_TRUE(client.readSetup(record, 2000));
    EXPECT_EQ("ASK", next());
}
