// The set-up clients of the HTTP, NOTU and FERUL converters against the
// converter peers of tests/peers, and the pieces of their wire formats.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "drivers/lines/converters/XCFERUL.h"
#include "drivers/lines/converters/XCLELUNPlus.h"
#include "drivers/lines/converters/XCLINENOTU.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpClient.h"
#include "ConverterPeers.h"

namespace {

uint32_t clientsAddress(const char* dotted) {
    return inet_addr(dotted);
}

std::string clientsDotted(uint32_t address) {
    in_addr a;
    a.s_addr = address;
    return inet_ntoa(a);
}

} // namespace

// ------------------------------------------------------------- LELUNPlus

TEST(LelunPlusClient, SetupJsonIsWrittenAsTheConverterTakesIt) {
    LelunPlusSetupRecord r;
    r.ip = clientsAddress("10.1.2.3");
    r.netmask = clientsAddress("255.255.0.0");
    r.gateway = clientsAddress("10.1.0.1");
    r.interface = 232;
    r.speed = 13;
    r.dataBits = 7;
    r.parity = 1;
    r.stopBits = 2;
    r.protocol = 3;
    r.port = 4660;
    EXPECT_EQ(
        "{\"network\": { \"ip\":\"10.1.2.3\",\"netmask\":\"255.255.0.0\",\"gateway\":\"10.1.0.1\" },"
        "\"serial\": { \"interface\":232,\"baudrate\":9600,\"databits\":7,\"parity\":\"o\",\"stopbits\":2 },"
        "\"protocol\": { \"protocol\":\"modbustcp_bridges\",\"tcpudp_port\":4660}}",
        XCLELUNPlus::formatSetupJson(r));
    // Braces, quotes and blanks are encoded, colons and commas are not.
    XCString encoded;
    urlEncode(encoded, XCLELUNPlus::formatSetupJson(r).c_str());
    EXPECT_EQ(0, std::string(encoded.data()).rfind("%7b%22network%22:%20%7b%20%22ip%22:%2210.1.2.3", 0))
        << encoded.data();

    // Unknown values fall back to what the converter knows.
    r.speed = 99;
    r.parity = 7;
    r.protocol = 9;
    const std::string odd = XCLELUNPlus::formatSetupJson(r);
    EXPECT_NE(std::string::npos, odd.find("\"baudrate\":-1,")) << odd;
    EXPECT_NE(std::string::npos, odd.find("\"parity\":\"n\"")) << odd;
    EXPECT_NE(std::string::npos, odd.find("\"protocol\":\"udp\"")) << odd;
}

TEST(LelunPlusClient, SetupJsonAnswersAreParsedOrRefused) {
    const std::string good =
        "{\"network\":{\"ip\":\"192.168.1.50\",\"netmask\":\"255.255.255.0\",\"gateway\":%G},"
        "\"serial\":{\"interface\":485,\"baudrate\":%B,\"databits\":8,\"parity\":%P,"
        "\"stopbits\":1},\"protocol\":{\"protocol\":%R,\"tcpudp_port\":502}}";
    auto make = [&good](const char* gateway, const char* baud, const char* parity, const char* protocol) {
        std::string s = good;
        s.replace(s.find("%G"), 2, gateway);
        s.replace(s.find("%B"), 2, baud);
        s.replace(s.find("%P"), 2, parity);
        s.replace(s.find("%R"), 2, protocol);
        return s;
    };
    const struct {
        std::string text;
        bool ok;
        const char* gateway;
        int speed, parity, protocol;
    } cases[] = {
        {make("\"192.168.1.1\"", "9600", "\"e\"", "\"modbustcp\""), true, "192.168.1.1", 13, 2, 2},
        // An empty gateway is 0.0.0.0; an unknown rate -1; other parities none.
        {make("\"\"", "14400", "\"x\"", "\"tcp\""), true, "0.0.0.0", -1, 0, 1},
        {make("\"1.1.1.1\"", "115200", "\"o\"", "\"modbustcp_bridges\""), true, "1.1.1.1", 4098, 1, 3},
        // The protocol is taken only in the converter's own spelling.
        {make("\"1.1.1.1\"", "9600", "\"e\"", "\"ModbusTCP\""), false, "", 0, 0, 0},
        // Members of the wrong kind or missing.
        {make("\"1.1.1.1\"", "\"9600\"", "\"e\"", "\"udp\""), false, "", 0, 0, 0},
        {make("3", "9600", "\"e\"", "\"udp\""), false, "", 0, 0, 0},
        {"{\"network\":{\"ip\":\"1.2.3.4\"}}", false, "", 0, 0, 0},
        {"not json", false, "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        LelunPlusSetupRecord r;
        EXPECT_EQ(c.ok, XCLELUNPlus::parseSetupJson(c.text.c_str(), r)) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ("192.168.1.50", clientsDotted(r.ip));
        EXPECT_EQ("255.255.255.0", clientsDotted(r.netmask));
        EXPECT_EQ(c.gateway, clientsDotted(r.gateway)) << c.text;
        EXPECT_EQ(c.speed, r.speed) << c.text;
        EXPECT_EQ(c.parity, r.parity) << c.text;
        EXPECT_EQ(c.protocol, r.protocol) << c.text;
        EXPECT_EQ(502, r.port);
        EXPECT_EQ(485, r.interface);
    }
}

TEST(LelunPlusClient, DeviceCfgDefaultsAndRoundTrip) {
    // An empty root reads the defaults.
    XmlDocument request;
    request.createRoot(L"deviceCfg");
    LelunPlusSetupRecord r;
    r.port = 1;
    XCLELUNPlus::readDeviceCfg(request, r);
    EXPECT_EQ(0u, r.ip);
    EXPECT_EQ(485, r.interface);
    EXPECT_EQ(14, r.speed);
    EXPECT_EQ(8, r.dataBits);
    EXPECT_EQ(0, r.parity);
    EXPECT_EQ(1, r.stopBits);
    EXPECT_EQ(0, r.protocol);
    EXPECT_EQ(10001, r.port);

    r.ip = clientsAddress("172.16.0.9");
    r.netmask = clientsAddress("255.255.255.0");
    r.gateway = clientsAddress("172.16.0.1");
    r.speed = 4097;
    r.parity = 2;
    r.protocol = 2;
    r.port = 502;
    XmlDocument doc;
    XCLELUNPlus::writeDeviceCfg(r, doc);
    EXPECT_EQ("172.16.0.9", converterLinted(doc, "/deviceCfg/network/ip"));
    EXPECT_EQ("57600", converterLinted(doc, "/deviceCfg/serial/baudrate"));
    EXPECT_EQ("e", converterLinted(doc, "/deviceCfg/serial/parity"));
    EXPECT_EQ("modbustcp", converterLinted(doc, "/deviceCfg/protocol/protocol"));
    LelunPlusSetupRecord back;
    XCLELUNPlus::readDeviceCfg(doc, back);
    EXPECT_EQ(r.ip, back.ip);
    EXPECT_EQ(r.gateway, back.gateway);
    EXPECT_EQ(4097, back.speed);
    EXPECT_EQ(2, back.parity);
    EXPECT_EQ(2, back.protocol);
    EXPECT_EQ(502, back.port);

    // A port with a fraction is truncated.
    doc.getRoot()->findNode(L"protocol")->setChildText(L"tcpudp_port", L"4001.9");
    XCLELUNPlus::readDeviceCfg(doc, back);
    EXPECT_EQ(4001, back.port);
}

TEST(LelunPlusClient, TalksToTheConverterWithDigest) {
    ConverterRoot root;
    ConverterPeer peer("http_converter.py", {"--user", "admin", "--password", "s3cret"});
    ASSERT_GT(peer.port, 0);
    XCLELUNPlus client;
    client.setTarget(L"127.0.0.1", peer.port, L"admin", L"s3cret");

    LelunPlusSetupRecord r;
    ASSERT_TRUE(client.readSetup(r));
    EXPECT_EQ("192.168.1.50", clientsDotted(r.ip));
    EXPECT_EQ(13, r.speed);
    EXPECT_EQ(2, r.parity);
    EXPECT_EQ(2, r.protocol);
    EXPECT_EQ(502, r.port);
    EXPECT_EQ("REQ GET /setup.cgi 1", peer.nextWith("REQ GET /setup.cgi 1").substr(0, 20));

    r.speed = 14;
    r.protocol = 1;
    r.port = 4001;
    ASSERT_TRUE(client.writeSetup(r));
    EXPECT_EQ(0u, peer.nextWith("REQ POST /setup.cgi 1").find("REQ POST /setup.cgi 1"));
    EXPECT_EQ(0u,
              peer.nextWith("SETUP ").find("SETUP setup=%7b%22network%22:%20%7b%20%22ip%22:%22192.168.1.50"));
    EXPECT_EQ(
        "SETUPJSON {\"network\":{\"ip\":\"192.168.1.50\",\"netmask\":\"255.255.255.0\",\"gateway\":"
        "\"192.168.1.1\"},\"serial\":{\"interface\":485,\"baudrate\":19200,\"databits\":8,\"parity\":\"e\","
        "\"stopbits\":1},\"protocol\":{\"protocol\":\"tcp\",\"tcpudp_port\":4001}}",
        peer.nextWith("SETUPJSON"));
    LelunPlusSetupRecord again;
    ASSERT_TRUE(client.readSetup(again));
    EXPECT_EQ(4001, again.port);

    XmlDocument id;
    ASSERT_TRUE(client.readDeviceId(id));
    EXPECT_EQ("LELUN+ 4", converterLinted(id, "/deviceId/device"));
    EXPECT_EQ("2.15", converterLinted(id, "/deviceId/version"));
    EXPECT_EQ("2026-01-01 10:00", converterLinted(id, "/deviceId/datetime"));

    const char image[] = "\x7f"
                         "ELF firmware";
    ASSERT_TRUE(client.postData("/upgrade.cgi", image, sizeof image - 1));
    EXPECT_EQ("UPGRADE 13 ", peer.nextWith("UPGRADE").substr(0, 11));
    EXPECT_TRUE(client.probe());

    // Wrong credentials get no further than the challenge.
    XCLELUNPlus stranger;
    stranger.setTarget(L"127.0.0.1", peer.port, L"admin", L"guess");
    EXPECT_FALSE(stranger.readSetup(r));
    EXPECT_FALSE(stranger.probe());
    std::string text = "kept";
    EXPECT_FALSE(stranger.fetchText("/device-id", text));
    EXPECT_EQ("", text);
    // Nothing of the password reaches the log.
    EXPECT_EQ(std::string::npos, root.log().find("s3cret"));
}

TEST(LelunPlusClient, NetworkTextFieldsAreTakenApartAndWrittenAgain) {
    const struct {
        const char *mac, *address, *netmask, *gateway, *dns1, *dns2;
        const char* text; // null: refused
    } cases[] = {
        {"00-1A-2B-3C-4D-5E", "192.168.10.5", "255.255.255.0", "192.168.10.1", "8.8.8.8", "0.0.0.0",
         "SET_ETH|00:1a:2b:3c:4d:5e||192.168.10.5|255.255.255.0|192.168.10.1|8.8.8.8|0.0.0.0|"},
        // Leading zeros are written away; empty optional fields stay empty.
        {"00:1a:2b:3c:4d:5e", "010.000.001.002", "", "", "", "", "SET_ETH|00:1a:2b:3c:4d:5e||10.0.1.2|||||"},
        // A field separator, a second address or a short MAC never pass.
        {"00:1a:2b:3c:4d:5e", "10.0.0.2", "255.0.0.0|1.2.3.4", "", "", "", nullptr},
        {"00:1a:2b:3c:4d:5e|", "10.0.0.2", "", "", "", "", nullptr},
        {"00:1a:2b:3c:4d", "10.0.0.2", "", "", "", "", nullptr},
        {"00:1a:2b:3c:4d:5e", "10.0.0.2 ", "", "", "", "", nullptr},
        {"00:1a:2b:3c:4d:5e", "10.0.0.256", "", "", "", "", nullptr},
        {"00:1a:2b:3c:4d:5e", "", "", "", "", "", nullptr},
        {"00:1a:2b:3c:4d:5e", "10.0.0.2", "", "", "", "8.8.8", nullptr},
    };
    for (const auto& c : cases) {
        std::string text, address;
        const bool ok = XCLELUNPlus::formatNetworkText(c.mac, c.address, c.netmask, c.gateway, c.dns1, c.dns2,
                                                       text, address);
        EXPECT_EQ(c.text != nullptr, ok) << c.mac << " " << c.address << " " << c.netmask;
        if (c.text != nullptr) {
            EXPECT_EQ(c.text, text);
        }
    }
}

TEST(LelunPlusClient, NetworkTextGoesByUdpUnderAnArpEntry) {
    ConverterRoot root;
    ConverterPeer peer("http_converter.py", {});
    ASSERT_GT(peer.udpPort, 0);
    XCLELUNPlus::setNetworkPort(peer.udpPort);
    XCLELUNPlus client;
    XCWString address(L"192.168.1.50");

    ASSERT_TRUE(client.setNetwork(L"00-1A-2B-3C-4D-5E", L"127.0.0.1", address, L"255.0.0.0", L"127.0.0.254",
                                  L"0.0.0.0", L"0.0.0.0"));
    EXPECT_EQ(std::wstring(L"127.0.0.1"), address.data());
    // Three sends of the text, without its terminator.
    for (int i = 0; i < 3; ++i) {
        const std::string line = peer.nextWith("SETETH");
        EXPECT_EQ("SET_ETH|00:1a:2b:3c:4d:5e||127.0.0.1|255.0.0.0|127.0.0.254|0.0.0.0|0.0.0.0|",
                  line.substr(line.find(' ', 7) + 1));
    }
    EXPECT_EQ("-s 127.0.0.1 00:1A:2B:3C:4D:5E\n-d 127.0.0.1\n", root.arpCalls());

    // A refused field: no arp run, nothing sent, the address as it was.
    EXPECT_FALSE(
        client.setNetwork(L"00-1A-2B-3C-4D-5E", L"127.0.0.1|9", address, L"255.0.0.0", L"", L"", L""));
    EXPECT_EQ("-s 127.0.0.1 00:1A:2B:3C:4D:5E\n-d 127.0.0.1\n", root.arpCalls());

    // An arp that fails: nothing sent.
    root.setArpStatus(1);
    XCWString kept(L"10.0.0.1");
    EXPECT_FALSE(client.setNetwork(L"00:1a:2b:3c:4d:5e", L"127.0.0.1", kept, L"", L"", L"", L""));
    EXPECT_EQ(std::wstring(L"10.0.0.1"), kept.data());
    EXPECT_EQ(std::vector<std::string>{}, peer.drain());
    XCLELUNPlus::setNetworkPort(2000);
}

// ------------------------------------------------------------------ NOTU

TEST(NotuClient, BodiesComeFromTheJsonWriter) {
    // A quote or a backslash in a credential stays inside its text.
    const std::string login = XCLINENOTU::loginBody("ad\"min", "p\\w\"d");
    EXPECT_EQ("{ \"Username\":\"ad\\\"min\", \"Password\":\"p\\\\w\\\"d\" }", login);
    JsonDocument parsed;
    ASSERT_TRUE(parsed.parse(login.c_str()));
    XCWString user;
    parsed.getRoot()->getMemberText(user, L"Username", L"");
    EXPECT_EQ(std::wstring(L"ad\"min"), user.data());
    EXPECT_EQ(2, parsed.getRoot()->childCount());

    NotuSetupRecord r;
    r.protocol = 2;
    r.port = 502;
    r.timeout = 150;
    r.txDelay = 7;
    EXPECT_EQ("{ \"Protocol\":\"ModbusTCP\", \"Port\": 502, \"Timeout\": 150, \"TXDelay\": 7 }",
              XCLINENOTU::protocolBody(r));
    r.protocol = 5;
    EXPECT_EQ(0u, XCLINENOTU::protocolBody(r).find("{ \"Protocol\":\"UDP\","));
    r.interface = 232;
    r.speed = 4098;
    r.parity = 1;
    r.stopBits = 2;
    EXPECT_EQ(
        "{ \"Interface\":\"232\",\"BaudRate\":115200,\"DataBits\":8,\"Parity\":\"Odd\",\"StopBits\":2 }",
        XCLINENOTU::serialPortBody(r));
    r.speed = 77;
    r.parity = 0;
    EXPECT_NE(std::string::npos,
              XCLINENOTU::serialPortBody(r).find("\"BaudRate\":-1,\"DataBits\":8,\"Parity\":\"None\""));
}

TEST(NotuClient, DeviceCfgWritesNoNetworkItNeverRead) {
    NotuSetupRecord r;
    r.speed = 12;
    r.parity = 2;
    r.protocol = 1;
    r.port = 4001;
    XmlDocument doc;
    XCLINENOTU::writeDeviceCfg(r, doc);
    EXPECT_EQ("0", converterLinted(doc, "count(/deviceCfg/network)"));
    EXPECT_EQ("4800", converterLinted(doc, "/deviceCfg/serial/baudrate"));
    EXPECT_EQ("Even", converterLinted(doc, "/deviceCfg/serial/parity"));
    EXPECT_EQ("TCP", converterLinted(doc, "/deviceCfg/protocol/protocol"));
    EXPECT_EQ("4001", converterLinted(doc, "/deviceCfg/protocol/tcpudp_port"));
    r.hasNetwork = true;
    r.ip = clientsAddress("10.0.0.7");
    XCLINENOTU::writeDeviceCfg(r, doc);
    EXPECT_EQ("10.0.0.7", converterLinted(doc, "/deviceCfg/network/ip"));

    const struct {
        const wchar_t *protocol, *port;
        int wantProtocol, wantPort;
    } cases[] = {
        {nullptr, nullptr, 0, 10001},
        {L"TCP", L"502.9", 1, 502},
        {L"ModbusTCP", L"7000", 2, 7000},
        {L"modbustcp", L"x", 0, 0},
    };
    for (const auto& c : cases) {
        XmlDocument request;
        XmlNode* root = request.createRoot(L"deviceCfg");
        if (c.protocol != nullptr) {
            XmlNode* p = root->addChild(L"protocol");
            p->setChildText(L"protocol", c.protocol);
            p->setChildText(L"tcpudp_port", c.port);
        }
        NotuSetupRecord got;
        XCLINENOTU::readDeviceCfg(request, got);
        EXPECT_EQ(c.wantProtocol, got.protocol);
        EXPECT_EQ(c.wantPort, got.port);
    }
}

TEST(NotuClient, LogsInAndUsesTheToken) {
    ConverterRoot root;
    ConverterPeer peer("notu_converter.py", {"--user", "ad\"min", "--password", "pw", "--digest"});
    ASSERT_GT(peer.port, 0);
    XCLINENOTU client;
    ASSERT_TRUE(client.connect(L"127.0.0.1", peer.port, L"ad\"min", L"pw"));
    // The login passed the Digest challenge, and the name kept its quote.
    EXPECT_EQ("LOGIN 200 \"ad\\\"min\" \"pw\" 1", peer.nextWith("LOGIN 200"));

    NotuSetupRecord r;
    ASSERT_TRUE(client.readProtocol(r));
    EXPECT_EQ("REQ GET /api/v1/protocol ok", peer.nextWith("REQ GET /api/v1/protocol ok"));
    EXPECT_EQ(2, r.protocol);
    EXPECT_EQ(502, r.port);
    EXPECT_EQ(150, r.timeout);
    EXPECT_EQ(7, r.txDelay);
    ASSERT_TRUE(client.readSerialPort(r));
    EXPECT_EQ(485, r.interface);
    EXPECT_EQ(15, r.speed);
    EXPECT_EQ(2, r.parity);
    JsonDocument info;
    ASSERT_TRUE(client.readDeviceInfo(info));
    EXPECT_EQ(872, info.getRoot()->getMemberInt(L"SerialId"));

    // The write sends the converter's own timeout and delay.
    NotuSetupRecord change;
    change.protocol = 1;
    change.port = 4001;
    change.timeout = 1;
    change.txDelay = 2;
    ASSERT_TRUE(client.writeProtocol(change));
    EXPECT_EQ(150, change.timeout);
    EXPECT_EQ("PUT /api/v1/protocol {\"Protocol\":\"TCP\",\"Port\":4001,\"Timeout\":150,\"TXDelay\":7}",
              peer.nextWith("PUT"));
    NotuSetupRecord serial;
    serial.speed = 13;
    ASSERT_TRUE(client.writeSerialPort(serial));
    EXPECT_EQ("PUT /api/v1/serial-port {\"Interface\":\"485\",\"BaudRate\":9600,\"DataBits\":8,\"Parity\":"
              "\"None\",\"StopBits\":1}",
              peer.nextWith("PUT"));
    ASSERT_TRUE(client.readProtocol(r));
    EXPECT_EQ(1, r.protocol);

    // Wrong password: no token, the failure logged with the host only.
    EXPECT_FALSE(client.connect(L"127.0.0.1", peer.port, L"ad\"min", L"guess"));
    EXPECT_NE(std::string::npos, root.log().find("Could not get token from '127.0.0.1'!"));
    EXPECT_EQ(std::string::npos, root.log().find("guess"));
    EXPECT_EQ(std::string::npos, root.log().find("notu-"));
}

TEST(NotuClient, AnswersItRefuses) {
    ConverterRoot root;
    {
        // A 204 login carries no token.
        ConverterPeer peer("notu_converter.py", {"--login-status", "204"});
        ASSERT_GT(peer.port, 0);
        XCLINENOTU client;
        EXPECT_FALSE(client.connect(L"127.0.0.1", peer.port, L"admin", L"secret"));
        EXPECT_EQ(1u, converterCount(root.log(), "Could not get token from '127.0.0.1'!"));
    }
    {
        // A 200 login without a "Token" member fails as well.
        ConverterPeer peer("notu_converter.py", {"--no-token"});
        ASSERT_GT(peer.port, 0);
        XCLINENOTU client;
        EXPECT_FALSE(client.connect(L"127.0.0.1", peer.port, L"admin", L"secret"));
    }
    {
        // Texts of the converter: lower-case protocol fails; unknown
        // interface and parity texts read as 232 and none.
        ConverterPeer peer("notu_converter.py",
                           {"--protocol", "modbustcp", "--interface", "RS232", "--parity", "Mark"});
        ASSERT_GT(peer.port, 0);
        XCLINENOTU client;
        ASSERT_TRUE(client.connect(L"127.0.0.1", peer.port, L"admin", L"secret"));
        NotuSetupRecord r;
        EXPECT_FALSE(client.readProtocol(r));
        ASSERT_TRUE(client.readSerialPort(r));
        EXPECT_EQ(232, r.interface);
        EXPECT_EQ(0, r.parity);
    }
    {
        // When the converter's protocol set-up cannot be read, nothing is
        // written.
        ConverterPeer peer("notu_converter.py", {"--protocol-status", "500"});
        ASSERT_GT(peer.port, 0);
        XCLINENOTU client;
        ASSERT_TRUE(client.connect(L"127.0.0.1", peer.port, L"admin", L"secret"));
        NotuSetupRecord r;
        r.protocol = 1;
        EXPECT_FALSE(client.writeProtocol(r));
        for (const std::string& line : peer.drain())
            EXPECT_NE(0u, line.find("PUT")) << line;
    }
    {
        // Without a login the token requests stay unanswered.
        ConverterPeer peer("notu_converter.py", {});
        ASSERT_GT(peer.port, 0);
        XCLINENOTU client;
        JsonDocument info;
        EXPECT_FALSE(client.readDeviceInfo(info));
        EXPECT_FALSE(client.probe());
    }
}

// ----------------------------------------------------------------- FERUL

TEST(FerulClient, VersionsMacsAndDatagrams) {
    const struct {
        int version;
        const char* text;
    } versions[] = {{123, "1.2c"}, {120, "1.2 "}, {0x8000 | 209, "2.0i Beta"}, {0, "0.0 "}, {1, "0.0a"}};
    for (const auto& v : versions)
        EXPECT_EQ(v.text, XCFERUL::versionString(v.version)) << v.version;

    const struct {
        const char* text;
        bool ok;
        uint8_t mac[6];
    } macs[] = {
        {"00:90:E8:12:34:56", true, {0x00, 0x90, 0xE8, 0x12, 0x34, 0x56}},
        {"00-90-e8-12-34-56", true, {0x00, 0x90, 0xE8, 0x12, 0x34, 0x56}},
        {"0:90:e8:1:34:5", true, {0x00, 0x90, 0xE8, 0x01, 0x34, 0x05}},
        {"100:90:e8:12:34:5", false, {}},
        {"00:90:e8:12:34:56:", false, {}},
        {"00:90:e8:12:34", false, {}},
        {"00:90:e8:12:34:zz", false, {}},
        {"", false, {}},
    };
    for (const auto& m : macs) {
        uint8_t got[6];
        EXPECT_EQ(m.ok, XCFERUL::parseMac(m.text, got)) << m.text;
        if (m.ok) {
            EXPECT_EQ(0, std::memcmp(m.mac, got, 6)) << m.text;
        }
    }

    // A get answer of 10 bytes is none; 14 bytes hold an empty list; a text
    // without its NUL at the end is not read beyond the answer.
    const uint8_t header[14] = {0x35, 0x73, 0x80, 0x02, 1, 2, 3, 4, 5, 6, 0x04, 0x17, 0x00, 0x7B};
    FerulSetupRecord r;
    FerulPairs pairs;
    EXPECT_FALSE(XCFERUL::parseGetAnswer(header, 10, r, pairs));
    EXPECT_TRUE(XCFERUL::parseGetAnswer(header, 14, r, pairs));
    EXPECT_EQ(0x0417, r.product);
    EXPECT_EQ(123, r.version);
    EXPECT_TRUE(pairs.pairs().empty());
    std::vector<uint8_t> answer(header, header + 14);
    for (const char* t : {"net.port=4001", "", "rs.parity=e"})
        answer.insert(answer.end(), t, t + std::strlen(t) + 1);
    answer.insert(answer.end(), {'n', 'e', 't', '.', 'p', 'r', 'o', 't', 'o', '=', 't'});
    FerulPairs read;
    EXPECT_TRUE(XCFERUL::parseGetAnswer(answer.data(), static_cast<int>(answer.size()), r, read));
    EXPECT_EQ(1u, read.pairs().size());
    EXPECT_EQ("4001", read.get("net.port"));
    std::vector<uint8_t> cut(answer.begin(), answer.begin() + 14);
    cut.insert(cut.end(), {'n', 'e', 't', '.', 'p', 'o', 'r', 't', '=', '4'});
    FerulPairs partial;
    EXPECT_TRUE(XCFERUL::parseGetAnswer(cut.data(), static_cast<int>(cut.size()), r, partial));
    EXPECT_TRUE(partial.pairs().empty());

    // A set request that does not fit is not built.
    FerulPairs big;
    big.set("k", std::string(1986, 'v'));
    uint8_t out[XCFERUL::kMaxDatagram];
    const uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(2000, XCFERUL::buildSetRequest(mac, big, out));
    big.set("k", std::string(1987, 'v'));
    EXPECT_EQ(-1, XCFERUL::buildSetRequest(mac, big, out));
}

TEST(FerulClient, DeviceCfgDefaultsAndRoundTrip) {
    XmlDocument request;
    request.createRoot(L"deviceCfg")->setChildText(L"mac", L"00:90:e8:12:34:567");
    FerulSetupRecord r;
    std::memset(r.mac, 0xFF, 6);
    XCFERUL::readDeviceCfg(request, r);
    const uint8_t zero[6] = {};
    EXPECT_EQ(0, std::memcmp(zero, r.mac, 6));
    EXPECT_EQ(2, r.protocol);
    EXPECT_EQ(502, r.port);
    EXPECT_EQ(14, r.speed);
    EXPECT_EQ(100, r.rxTime);
    EXPECT_EQ(40, r.txDelay);
    request.getRoot()->setChildText(L"protocol", L"");
    request.getRoot()->findNode(L"protocol")->setChildText(L"protocol", L"udp");
    XCFERUL::readDeviceCfg(request, r);
    EXPECT_EQ(10001, r.port);

    const uint8_t mac[6] = {0x00, 0x90, 0xE8, 0xAB, 0xCD, 0xEF};
    std::memcpy(r.mac, mac, 6);
    r.version = 0x8000 | 145;
    r.ip = clientsAddress("10.3.3.3");
    r.speed = 4098;
    r.parity = 1;
    XmlDocument doc;
    XCFERUL::writeDeviceCfg(r, doc);
    EXPECT_EQ("00:90:e8:ab:cd:ef", converterLinted(doc, "/deviceCfg/mac"));
    EXPECT_EQ("1.4e Beta", converterLinted(doc, "/deviceCfg/versionString"));
    EXPECT_EQ("115200", converterLinted(doc, "/deviceCfg/serial/baudrate"));
    EXPECT_EQ("udp", converterLinted(doc, "/deviceCfg/protocol/protocol"));
    FerulSetupRecord back;
    XCFERUL::readDeviceCfg(doc, back);
    EXPECT_EQ(0, std::memcmp(mac, back.mac, 6));
    EXPECT_EQ(r.ip, back.ip);
    EXPECT_EQ(4098, back.speed);
    EXPECT_EQ(1, back.parity);
    EXPECT_EQ(0, back.protocol);
}

TEST(FerulClient, ReadsAndWritesTheConverter) {
    ConverterRoot root;
    // The impostor answers first, from another port, with other values.
    ConverterPeer peer("ferul_converter.py", {"--impostor", "--pair", "net.proto=rtu"});
    ASSERT_GT(peer.port, 0);
    XCFERUL client;
    client.setTarget(L"127.0.0.1", peer.port);
    FerulSetupRecord r;
    r.protocol = 1;
    ASSERT_TRUE(client.readSetup(r));
    const uint8_t mac[6] = {0x00, 0x90, 0xE8, 0x12, 0x34, 0x56};
    EXPECT_EQ(0, std::memcmp(mac, r.mac, 6));
    EXPECT_EQ("192.168.5.20", clientsDotted(r.ip));
    EXPECT_EQ(4001, r.port);
    EXPECT_EQ(13, r.speed);
    EXPECT_EQ(1, r.parity);
    EXPECT_EQ(2, r.stopBits);
    EXPECT_EQ(120, r.rxTime);
    // "rtu" is no protocol: the record keeps its own.
    EXPECT_EQ(1, r.protocol);
    EXPECT_EQ("", root.arpCalls());

    r.protocol = 7;
    r.speed = 14;
    ASSERT_TRUE(client.writeSetup(r));
    EXPECT_EQ("SET 0090e8123456 eth.address=192.168.5.20;eth.netmask=255.255.255.0;eth.gateway=192.168.5.1;"
              "net.proto=mbtcp;net.port=4001;rs.baudrate=14;rs.databits=8;rs.parity=o;rs.stopbits=2;"
              "rs.tx-delay=40;rs.rx-time=120",
              peer.nextWith("SET"));
    EXPECT_EQ("-s 127.0.0.1 00:90:E8:12:34:56\n-d 127.0.0.1\n", root.arpCalls());

    // A set request to another MAC is not acknowledged.
    r.mac[5] = 0x57;
    EXPECT_FALSE(client.writeSetup(r));
    EXPECT_EQ("OTHERMAC 0090e8123457", peer.nextWith("OTHERMAC"));
}

TEST(FerulClient, AnswersOnlyFromTheConverterAndOfTheRightShape) {
    ConverterRoot root;
    {
        // The right acknowledgement comes only from the impostor.
        ConverterPeer peer("ferul_converter.py", {"--impostor", "--wrong-ack"});
        ASSERT_GT(peer.port, 0);
        XCFERUL client;
        client.setTarget(L"127.0.0.1", peer.port);
        FerulSetupRecord r;
        ASSERT_TRUE(client.readSetup(r));
        EXPECT_FALSE(client.writeSetup(r));
    }
    {
        ConverterPeer peer("ferul_converter.py", {"--short"});
        ASSERT_GT(peer.port, 0);
        XCFERUL client;
        client.setTarget(L"127.0.0.1", peer.port);
        FerulSetupRecord r;
        EXPECT_FALSE(client.readSetup(r));
    }
    {
        ConverterPeer peer("ferul_converter.py", {"--unterminated"});
        ASSERT_GT(peer.port, 0);
        XCFERUL client;
        client.setTarget(L"127.0.0.1", peer.port);
        FerulSetupRecord r;
        ASSERT_TRUE(client.readSetup(r));
        EXPECT_EQ(4001, r.port);
    }
    {
        // No arp entry, nothing sent.
        ConverterPeer peer("ferul_converter.py", {});
        ASSERT_GT(peer.port, 0);
        const size_t before = root.arpCalls().size();
        root.setArpStatus(1);
        XCFERUL client;
        client.setTarget(L"127.0.0.1", peer.port);
        FerulSetupRecord r;
        ASSERT_TRUE(client.readSetup(r));
        EXPECT_EQ("GET", peer.next());
        EXPECT_FALSE(client.writeSetup(r));
        EXPECT_EQ(std::vector<std::string>{}, peer.drain(600));
        root.setArpStatus(0);
        // A host that is no dotted address is never put into an arp entry.
        client.setTarget(L"localhost", peer.port);
        EXPECT_FALSE(client.writeSetup(r));
        EXPECT_EQ("-s 127.0.0.1 00:90:E8:12:34:56\n", root.arpCalls().substr(before));
    }
}

TEST(FerulClient, AssignsTheHostAddressByMac) {
    ConverterRoot root;
    {
        ConverterPeer peer("ferul_converter.py", {"--pair", "net.proto=udp"});
        ASSERT_GT(peer.port, 0);
        XCFERUL client;
        client.setTarget(L"127.0.0.1", peer.port);
        ASSERT_TRUE(client.assignAddressByMac("00-90-E8-12-34-56", "255.255.0.0", ""));
        EXPECT_EQ("SET 0090e8123456 net.proto=mbtcp;eth.address=127.0.0.1;eth.netmask=255.255.0.0",
                  peer.nextWith("SET"));
        EXPECT_EQ("GET", peer.next());
        EXPECT_FALSE(client.assignAddressByMac("00-90-E8-12-34", "255.255.0.0", ""));
    }
    {
        // The converter keeps its old address: one acknowledged set, then ten
        // reads that never show the new address.
        ConverterPeer peer("ferul_converter.py", {"--keep-address"});
        ASSERT_GT(peer.port, 0);
        XCFERUL client;
        client.setTarget(L"127.0.0.1", peer.port);
        EXPECT_FALSE(client.assignAddressByMac("00:90:e8:12:34:56", "255.255.0.0", "127.0.0.254"));
        const std::vector<std::string> lines = peer.drain();
        std::vector<std::string> sets, gets;
        for (const std::string& l : lines)
            (l == "GET" ? gets : sets).push_back(l);
        EXPECT_EQ(1u, sets.size());
        EXPECT_EQ(10u, gets.size());
        ASSERT_FALSE(sets.empty());
        EXPECT_EQ("SET 0090e8123456 net.proto=mbtcp;eth.address=127.0.0.1;eth.netmask=255.255.0.0;"
                  "eth.gateway=127.0.0.254",
                  sets[0]);
    }
}
