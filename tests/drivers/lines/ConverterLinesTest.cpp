// The converter lines (HTTP-configured, HUDUR, FERUL and NOTU) and the
// register set-up client, against the converter peers of tests/peers and
// the Modbus slave.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ConverterPeers.h"
#include "drivers/framework/XCDriverConnectionFERUL.h"
#include "drivers/framework/XCDriverConnectionGMBTCP.h"
#include "drivers/framework/XCDriverConnectionHUDUR.h"
#include "drivers/framework/XCDriverConnectionLELUNPLUS.h"
#include "drivers/framework/XCDriverConnectionNOTU.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCSEGOK.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/lines/converters/ConverterSupport.h"
#include "drivers/lines/converters/XCLELUNPlus.h"
#include "drivers/lines/converters/XCLINENOTU.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "support/WaitUntil.h"

namespace {

// The configuration element of a converter line.
void convLineElement(XmlDocument& doc, const std::wstring& address, int socketCfg,
                     const wchar_t* type = nullptr, const wchar_t* user = nullptr,
                     const wchar_t* password = nullptr) {
    XmlNode* e = doc.createRoot(L"device");
    e->setChildText(L"id", L"L1");
    e->setChildText(L"name", L"Converter line");
    e->setChildText(L"address", address.c_str());
    e->setChildInt(L"socket", 1502);
    e->setChildInt(L"socketCfg", socketCfg);
    if (type != nullptr)
        e->setChildText(L"type", type);
    if (user != nullptr)
        e->setChildText(L"user", user);
    if (password != nullptr)
        e->setChildText(L"password", password);
}

template <class Line> std::unique_ptr<Line> convLine(int socketCfg, const wchar_t* address = L"127.0.0.1") {
    std::unique_ptr<Line> line(new Line());
    XmlDocument config;
    convLineElement(config, address, socketCfg);
    EXPECT_EQ(1, line->loadConfig(config.getRoot()));
    return line;
}

std::unique_ptr<XCDriverConnectionNOTU> convNotuLine(int socketCfg, const wchar_t* user = L"admin",
                                                     const wchar_t* password = L"secret") {
    std::unique_ptr<XCDriverConnectionNOTU> line(new XCDriverConnectionNOTU(std::make_shared<XCLINENOTU>()));
    XmlDocument config;
    convLineElement(config, L"127.0.0.1", socketCfg, nullptr, user, password);
    EXPECT_EQ(1, line->loadConfig(config.getRoot()));
    return line;
}

// A request document with the converter's credentials.
void convRequest(XmlDocument& doc, const wchar_t* user, const wchar_t* password) {
    XmlNode* root = doc.createRoot(L"deviceCfg");
    XmlNode* params = root->addChild(L"deviceParams");
    params->setChildText(L"user", user);
    params->setChildText(L"password", password);
}

std::string convDescription(XCDriver& line) {
    XCString out;
    line.writeDescriptionXml(out);
    return out.data();
}

// The monotonic times of the peer's lines "REQ GET /setup.cgi <v> <ms>".
std::vector<long> convSetupReadTimes(const std::vector<std::string>& lines) {
    std::vector<long> out;
    for (const std::string& l : lines) {
        if (l.rfind("REQ GET /setup.cgi ", 0) != 0)
            continue;
        std::istringstream in(l);
        std::string req, method, path, verdict;
        long ms = 0;
        in >> req >> method >> path >> verdict >> ms;
        out.push_back(ms);
    }
    return out;
}

} // namespace

// ------------------------------------------------------------ the lines

TEST(ConverterLines, ChannelTypesKeysAndIdentifiers) {
    ConverterRoot root;
    const struct {
        const wchar_t* type; // null: absent
        int medium;
    } types[] = {{nullptr, 1}, {L"UDP", 1}, {L"TCP", 2}, {L"ModbusTCP", 3}};
    std::vector<std::function<XCDriverConnectionBase*()>> makers = {
        [] { return new XCDriverConnectionLELUNPLUS(); }, [] { return new XCDriverConnectionFERUL(); },
        [] { return new XCDriverConnectionHUDUR(); },
        [] { return new XCDriverConnectionNOTU(std::make_shared<XCLINENOTU>()); }};
    for (const auto& make : makers) {
        for (const auto& t : types) {
            std::unique_ptr<XCDriverConnectionBase> line(make());
            EXPECT_EQ(1, line->matchesLineConfig());
            XmlDocument config;
            convLineElement(config, L"10.0.0.5", 8080, t.type, L"admin", L"p&ss");
            ASSERT_EQ(1, line->loadConfig(config.getRoot())) << line->getType();
            EXPECT_EQ(t.medium, line->matchesLineConfig()) << line->getType();
            // A save keeps every key, the credentials included.
            XmlDocument saved;
            XmlNode* e = saved.createRoot(L"device");
            ASSERT_EQ(1, line->saveConfig(e));
            EXPECT_EQ("10.0.0.5", converterChildText(e, L"address", "-"));
            EXPECT_EQ("8080", converterChildText(e, L"socketCfg", "-"));
            EXPECT_EQ(t.type != nullptr ? converterUtf8(t.type) : "UDP", converterChildText(e, L"type", "-"));
            EXPECT_EQ("admin", converterChildText(e, L"user", "-"));
            EXPECT_EQ("p&ss", converterChildText(e, L"password", "-"));
            EXPECT_TRUE(line->matchesConfig(e, false));
            e->setChildText(L"type", t.medium == 2 ? L"UDP" : L"TCP");
            EXPECT_FALSE(line->matchesConfig(e, false));
        }
        // A channel type the line cannot run over refuses the line.
        for (const wchar_t* type : {L"GSM", L"Serial"}) {
            std::unique_ptr<XCDriverConnectionBase> line(make());
            XmlDocument config;
            convLineElement(config, L"10.0.0.5", 80, type);
            EXPECT_EQ(0, line->loadConfig(config.getRoot()));
        }
    }
    EXPECT_NE(
        std::string::npos,
        root.log().find("Connection 'Converter line': communication channel type 'GSM' not supported!"));

    EXPECT_EQ(std::wstring(L"COM_LELUNPLUS"), XCDriverConnectionLELUNPLUS().getType());
    EXPECT_EQ(std::wstring(L"COM_LELUNPLUS"), XCDriverConnectionHUDUR().getType());
    EXPECT_EQ(std::wstring(L"COM_FERUL"), XCDriverConnectionFERUL().getType());
    EXPECT_THROW(XCDriverConnectionNOTU(nullptr), Domain::CoreExceptionNS::CoreException);
    std::shared_ptr<XCLINENOTU> client = std::make_shared<XCLINENOTU>();
    {
        XCDriverConnectionNOTU line(client);
        EXPECT_EQ(std::wstring(L"COM_NOTU"), line.getType());
        EXPECT_EQ(client, line.getClient());
    }
    // The client outlives the line that shared it.
    EXPECT_EQ(1, client.use_count());

    // Nothing leaves a HUDUR line: the transaction stays as it was.
    XCDriverConnectionHUDUR hudur;
    XCModBusTransaction t;
    t.buildReadRegisters(1, 0, 2, 3);
    hudur.execute(&t, true);
    EXPECT_EQ(XCDeviceTransaction::PENDING, t.getStatus());
}

TEST(LelunPlusLine, ReadAndWriteRequests) {
    ConverterRoot root;
    ConverterPeer peer("http_converter.py", {"--user", "admin", "--password", "s3cret"});
    ASSERT_GT(peer.port, 0);
    std::unique_ptr<XCDriverConnectionLELUNPLUS> line = convLine<XCDriverConnectionLELUNPLUS>(peer.port);

    ConverterPercentLog progress;
    XmlDocument doc;
    convRequest(doc, L"admin", L"s3cret");
    ASSERT_EQ(0, line->lineRequest(1, &progress, line.get(), &doc));
    EXPECT_EQ("192.168.1.50", converterLinted(doc, "/deviceCfg/network/ip"));
    EXPECT_EQ("9600", converterLinted(doc, "/deviceCfg/serial/baudrate"));
    EXPECT_EQ("modbustcp", converterLinted(doc, "/deviceCfg/protocol/protocol"));
    EXPECT_EQ("2.15", converterLinted(doc, "/deviceCfg/deviceId/version"));
    EXPECT_EQ((std::vector<double>{0, 0, 33, 66, 100}), progress.percents);

    // Type 29 is the same read; without the identification it still
    // answers the set-up.
    XmlDocument again;
    convRequest(again, L"admin", L"s3cret");
    ASSERT_EQ(0, line->lineRequest(29, nullptr, line.get(), &again));
    EXPECT_EQ("502", converterLinted(again, "/deviceCfg/protocol/tcpudp_port"));

    // The write takes the set-up of the answer, changed; the password never
    // stays in the document that goes back.
    doc.getRoot()->findNode(L"protocol")->setChildText(L"tcpudp_port", L"4001");
    XmlNode* params = doc.getRoot()->addChild(L"deviceParams");
    params->setChildText(L"user", L"admin");
    params->setChildText(L"password", L"s3cret");
    ConverterPercentLog writing;
    ASSERT_EQ(0, line->lineRequest(2, &writing, line.get(), &doc));
    EXPECT_EQ(std::string::npos, converterXml(doc).find("s3cret")) << converterXml(doc);
    EXPECT_EQ((std::vector<double>{0, 0, 50, 100}), writing.percents);
    const std::string json = peer.nextWith("SETUPJSON");
    EXPECT_NE(std::string::npos, json.find("\"protocol\":{\"protocol\":\"modbustcp\",\"tcpudp_port\":4001}"))
        << json;
    EXPECT_NE(std::string::npos, json.find("\"baudrate\":9600,\"databits\":8,\"parity\":\"e\"")) << json;

    // Refusals: wrong credentials, a write without a document root, a
    // request the line does not serve.
    XmlDocument wrong;
    convRequest(wrong, L"admin", L"guess");
    EXPECT_EQ(4100, line->lineRequest(1, nullptr, line.get(), &wrong));
    XmlDocument empty;
    EXPECT_EQ(4100, line->lineRequest(2, nullptr, line.get(), &empty));
    EXPECT_EQ(4097, line->lineRequest(3, nullptr, line.get(), &doc));
    EXPECT_EQ(std::string::npos, root.log().find("s3cret"));
}

TEST(LelunPlusLine, NetworkRequestMovesTheLineAndWaitsForTheConverter) {
    ConverterRoot root;
    ConverterPeer peer("http_converter.py", {"--fail-after-seteth", "3"});
    ASSERT_GT(peer.port, 0);
    XCLELUNPlus::setNetworkPort(peer.udpPort);
    // The line starts at an address nobody answers at.
    std::unique_ptr<XCDriverConnectionLELUNPLUS> line =
        convLine<XCDriverConnectionLELUNPLUS>(peer.port, L"10.255.255.1");

    XmlDocument doc;
    XmlNode* r = doc.createRoot(L"deviceCfg");
    r->setChildText(L"mac", L"00-1A-2B-3C-4D-5E");
    r->setChildText(L"address", L"127.0.0.1");
    r->setChildText(L"netmask", L"255.0.0.0");
    ConverterPercentLog progress;
    ASSERT_EQ(0, line->lineRequest(32, &progress, line.get(), &doc));
    EXPECT_EQ(std::wstring(L"127.0.0.1"), line->getAddress().data());
    EXPECT_EQ("192.168.1.50", converterLinted(doc, "/deviceCfg/network/ip"));
    EXPECT_EQ((std::vector<double>{0, 0, 50, 55, 60, 65, 100}), progress.percents);
    EXPECT_EQ("-s 127.0.0.1 00:1A:2B:3C:4D:5E\n-d 127.0.0.1\n", root.arpCalls());
    const std::vector<std::string> lines = peer.drain();
    size_t texts = 0;
    for (const std::string& l : lines)
        if (l.rfind("SETETH ", 0) == 0) {
            ++texts;
            EXPECT_NE(std::string::npos,
                      l.find(" SET_ETH|00:1a:2b:3c:4d:5e||127.0.0.1|255.0.0.0|0.0.0.0|0.0.0.0|"
                             "0.0.0.0|"))
                << l;
        }
    EXPECT_EQ(3u, texts);
    // Three refused reads and the answer, 500 ms apart, at the new address.
    const std::vector<long> reads = convSetupReadTimes(lines);
    ASSERT_EQ(4u, reads.size());
    for (size_t i = 1; i < reads.size(); ++i)
        EXPECT_GE(reads[i] - reads[i - 1], 450) << i;

    // A field that is not of its form: nothing is sent, no arp runs. The
    // answer replaced the document: its root is a new one.
    r = doc.getRoot();
    ASSERT_NE(nullptr, r);
    r->setChildText(L"mac", L"00-1A-2B-3C-4D-5E");
    r->setChildText(L"address", L"127.0.0.1|9.9.9.9");
    EXPECT_EQ(4100, line->lineRequest(32, nullptr, line.get(), &doc));
    EXPECT_EQ("-s 127.0.0.1 00:1A:2B:3C:4D:5E\n-d 127.0.0.1\n", root.arpCalls());
    EXPECT_EQ(std::vector<std::string>{}, peer.drain());
    XCLELUNPlus::setNetworkPort(2000);
}

TEST(LelunPlusLine, NetworkRequestGivesUpAfterElevenReads) {
    ConverterRoot root;
    ConverterPeer peer("http_converter.py", {"--fail-after-seteth", "50"});
    ASSERT_GT(peer.port, 0);
    XCLELUNPlus::setNetworkPort(peer.udpPort);
    std::unique_ptr<XCDriverConnectionLELUNPLUS> line = convLine<XCDriverConnectionLELUNPLUS>(peer.port);
    XmlDocument doc;
    XmlNode* r = doc.createRoot(L"deviceCfg");
    r->setChildText(L"mac", L"00:1a:2b:3c:4d:5e");
    r->setChildText(L"address", L"127.0.0.1");
    ConverterPercentLog progress;
    EXPECT_EQ(4100, line->lineRequest(32, &progress, line.get(), &doc));
    EXPECT_EQ(11u, convSetupReadTimes(peer.drain()).size());
    ASSERT_FALSE(progress.percents.empty());
    // The percentage climbs by 5 and stops at 100.
    EXPECT_EQ(100, progress.percents.back());
    for (double p : progress.percents)
        EXPECT_LE(p, 100);
    XCLELUNPlus::setNetworkPort(2000);
}

TEST(LelunPlusLine, FirmwareRequestAndDriverUpgrade) {
    ConverterRoot root;
    ConverterPeer peer("http_converter.py", {"--user", "admin", "--password", "s3cret"});
    ASSERT_GT(peer.port, 0);
    XCDriverConnectionLELUNPLUS::setFirmwareStepMs(1);
    std::unique_ptr<XCDriverConnectionLELUNPLUS> line = convLine<XCDriverConnectionLELUNPLUS>(peer.port);
    EXPECT_EQ(std::string::npos, convDescription(*line).find("embeddedInfo"));

    // Refused before anything is posted: empty, not base64, padding inside,
    // nothing to decode.
    for (const wchar_t* text : {L"", L"not base64!", L"QUJD=QUJD", L"A", L"QUJD\nQUJD"}) {
        XmlDocument doc;
        convRequest(doc, L"admin", L"s3cret");
        doc.getRoot()->setChildText(L"firmwareFile", text);
        EXPECT_EQ(4100, line->lineRequest(52, nullptr, line.get(), &doc));
    }
    EXPECT_EQ(std::vector<std::string>{}, peer.drain());

    XmlDocument doc;
    convRequest(doc, L"admin", L"s3cret");
    // "firmware<image>" in base64.
    doc.getRoot()->setChildText(L"firmwareFile", L"ZmlybXdhcmU8aW1hZ2U+");
    doc.getRoot()->setChildText(L"versionEmbedded", L"3.0<1>");
    ConverterPercentLog progress;
    ASSERT_EQ(0, line->lineRequest(52, &progress, line.get(), &doc));
    const ProgramResult sum = runProgram({"/usr/bin/sha256sum"}, "firmware<image>");
    EXPECT_EQ("UPGRADE 15 " + sum.output.substr(0, 64), peer.nextWith("UPGRADE"));
    EXPECT_FALSE(doc.hasRoot());
    ASSERT_EQ(84u, progress.percents.size());
    EXPECT_EQ((std::vector<double>{0, 0, 10, 20, 21}),
              std::vector<double>(progress.percents.begin(), progress.percents.begin() + 5));
    EXPECT_EQ(100, progress.percents.back());
    EXPECT_NE(std::string::npos,
              convDescription(*line).find("<embeddedInfo><version>3.0&lt;1&gt;</version></embeddedInfo>"))
        << convDescription(*line);

    // The driver interface uses the line's own credentials.
    XmlDocument config;
    convLineElement(config, L"127.0.0.1", peer.port, nullptr, L"admin", L"s3cret");
    ASSERT_EQ(1, line->loadConfig(config.getRoot()));
    const uint8_t image[3] = {1, 2, 3};
    EXPECT_FALSE(line->upgradeFirmware(image, 0, L"9"));
    ASSERT_TRUE(line->upgradeFirmware(image, 3, L"4.1"));
    EXPECT_EQ("4.1", line->getEmbeddedVersion());
    convLineElement(config, L"127.0.0.1", peer.port, nullptr, L"admin", L"wrong");
    ASSERT_EQ(1, line->loadConfig(config.getRoot()));
    EXPECT_FALSE(line->upgradeFirmware(image, 3, L"5.0"));
    EXPECT_EQ("4.1", line->getEmbeddedVersion());
    XCDriverConnectionLELUNPLUS::setFirmwareStepMs(1000);
}

TEST(LelunPlusLine, StartupCheckAlternatesWithStatus34) {
    ConverterRoot root;
    {
        ConverterPeer peer("http_converter.py", {"--no-device-id"});
        ASSERT_GT(peer.port, 0);
        std::unique_ptr<XCDriverConnectionLELUNPLUS> line = convLine<XCDriverConnectionLELUNPLUS>(peer.port);
        std::vector<int> statuses;
        for (int cycle = 0; cycle < 5; ++cycle) {
            line->setStatus(XCDriver::STATUS_OK);
            line->pollCycle();
            statuses.push_back(line->getStatus());
        }
        // Two failed checks, then a status-34 cycle between every check.
        EXPECT_EQ((std::vector<int>{1, 1, 34, 1, 34}), statuses);
        std::string requests;
        for (const std::string& l : peer.drain())
            requests += l + "\n";
        EXPECT_EQ(3u, converterCount(requests, "REQ GET /device-id"));
    }
    {
        ConverterPeer peer("http_converter.py", {});
        ASSERT_GT(peer.port, 0);
        std::unique_ptr<XCDriverConnectionLELUNPLUS> line = convLine<XCDriverConnectionLELUNPLUS>(peer.port);
        line->pollCycle();
        line->pollCycle();
        EXPECT_EQ("2.15", line->getEmbeddedVersion());
        EXPECT_NE(std::string::npos,
                  convDescription(*line).find("<embeddedInfo><version>2.15</version></embeddedInfo>"));
        // The check runs once in the life of the line.
        EXPECT_EQ(std::vector<std::string>{"REQ GET /device-id - "}, [&peer] {
            std::vector<std::string> out;
            for (const std::string& l : peer.drain())
                out.push_back(l.substr(0, 21));
            return out;
        }());

        // A FERUL line never asks for a version.
        std::unique_ptr<XCDriverConnectionFERUL> ferul = convLine<XCDriverConnectionFERUL>(peer.port);
        ferul->pollCycle();
        EXPECT_EQ(std::vector<std::string>{}, peer.drain());
        EXPECT_EQ(std::string::npos, convDescription(*ferul).find("embeddedInfo"));
    }
}

TEST(FerulLine, RequestsThroughTheFerulClient) {
    ConverterRoot root;
    ConverterPeer peer("ferul_converter.py", {"--version", "32879"});
    ASSERT_GT(peer.port, 0);
    std::unique_ptr<XCDriverConnectionFERUL> line = convLine<XCDriverConnectionFERUL>(peer.port);

    XmlDocument doc;
    convRequest(doc, L"admin", L"ignored");
    ConverterPercentLog progress;
    ASSERT_EQ(0, line->lineRequest(1, &progress, line.get(), &doc));
    EXPECT_EQ((std::vector<double>{0, 0, 50, 100}), progress.percents);
    EXPECT_EQ("00:90:e8:12:34:56", converterLinted(doc, "/deviceCfg/mac"));
    EXPECT_EQ("1.1a Beta", converterLinted(doc, "/deviceCfg/versionString"));
    EXPECT_EQ("9600", converterLinted(doc, "/deviceCfg/serial/baudrate"));
    EXPECT_EQ("tcp", converterLinted(doc, "/deviceCfg/protocol/protocol"));
    EXPECT_EQ("GET", peer.next());

    doc.getRoot()->findNode(L"serial")->setChildText(L"baudrate", L"19200");
    ASSERT_EQ(0, line->lineRequest(2, nullptr, line.get(), &doc));
    EXPECT_EQ("SET 0090e8123456 eth.address=192.168.5.20;eth.netmask=255.255.255.0;eth.gateway=192.168.5.1;"
              "net.proto=tcp;net.port=4001;rs.baudrate=14;rs.databits=8;rs.parity=o;rs.stopbits=2;"
              "rs.tx-delay=40;rs.rx-time=120",
              peer.nextWith("SET"));

    // The network request gives the converter the line's own address.
    XmlDocument network;
    network.createRoot(L"deviceCfg")->setChildText(L"mac", L"00:90:E8:12:34:56");
    ConverterPercentLog moving;
    ASSERT_EQ(0, line->lineRequest(32, &moving, line.get(), &network));
    EXPECT_EQ("SET 0090e8123456 net.proto=mbtcp;eth.address=127.0.0.1;eth.netmask=255.255.0.0;"
              "eth.gateway=0.0.0.0",
              peer.nextWith("SET"));
    EXPECT_EQ("127.0.0.1", converterLinted(network, "/deviceCfg/network/ip"));
    EXPECT_EQ("modbustcp", converterLinted(network, "/deviceCfg/protocol/protocol"));
    EXPECT_EQ((std::vector<double>{0, 0, 50, 100}), moving.percents);

    XmlDocument bad;
    bad.createRoot(L"deviceCfg")->setChildText(L"mac", L"00:90:E8:12:34");
    EXPECT_EQ(4100, line->lineRequest(32, nullptr, line.get(), &bad));
    EXPECT_EQ(4097, line->lineRequest(3, nullptr, line.get(), &bad));
}

// ------------------------------------------------------------------ NOTU

TEST(NotuLine, ReadAndWriteRequests) {
    ConverterRoot root;
    ConverterPeer peer("notu_converter.py", {"--password", "s3cret"});
    ASSERT_GT(peer.port, 0);
    std::unique_ptr<XCDriverConnectionNOTU> line = convNotuLine(peer.port);

    XmlDocument doc;
    convRequest(doc, L"admin", L"s3cret");
    ConverterPercentLog progress;
    ASSERT_EQ(0, line->lineRequest(34, &progress, line.get(), &doc));
    EXPECT_EQ((std::vector<double>{0, 0, 50, 100}), progress.percents);
    EXPECT_EQ("0", converterLinted(doc, "count(/deviceCfg/network)"));
    EXPECT_EQ("38400", converterLinted(doc, "/deviceCfg/serial/baudrate"));
    EXPECT_EQ("Even", converterLinted(doc, "/deviceCfg/serial/parity"));
    EXPECT_EQ("ModbusTCP", converterLinted(doc, "/deviceCfg/protocol/protocol"));
    EXPECT_EQ("502", converterLinted(doc, "/deviceCfg/protocol/tcpudp_port"));
    EXPECT_EQ("1.4.2", converterLinted(doc, "/deviceCfg/information/version"));
    EXPECT_EQ("NT-000417", converterLinted(doc, "/deviceCfg/information/serialNumber"));

    // The write: protocol and port of the document, the converter's own
    // timeout and delay.
    XmlDocument write;
    convRequest(write, L"admin", L"s3cret");
    XmlNode* protocol = write.getRoot()->addChild(L"protocol");
    protocol->setChildText(L"protocol", L"TCP");
    protocol->setChildText(L"tcpudp_port", L"4001");
    ASSERT_EQ(0, line->lineRequest(2, nullptr, line.get(), &write));
    EXPECT_EQ("PUT /api/v1/protocol {\"Protocol\":\"TCP\",\"Port\":4001,\"Timeout\":150,\"TXDelay\":7}",
              peer.nextWith("PUT"));
    EXPECT_EQ(std::string::npos, converterXml(write).find("s3cret"));

    // A failed login: both lines in the log, no password.
    XmlDocument wrong;
    convRequest(wrong, L"admin", L"guess");
    EXPECT_EQ(4100, line->lineRequest(1, nullptr, line.get(), &wrong));
    const std::string log = root.log();
    EXPECT_NE(std::string::npos, log.find("Could not get token from '127.0.0.1'!"));
    EXPECT_NE(std::string::npos,
              log.find("Problems occurred when configuring the TCP to RS communication (ip 127.0.0.1, port " +
                       std::to_string(peer.port) + ")!"));
    EXPECT_EQ(std::string::npos, log.find("guess"));
    EXPECT_EQ(std::string::npos, log.find("s3cret"));
    // The NOTU line serves no network or firmware requests.
    EXPECT_EQ(4097, line->lineRequest(32, nullptr, line.get(), &doc));
    EXPECT_EQ(4097, line->lineRequest(52, nullptr, line.get(), &doc));
}

TEST(NotuLine, RequestsTheConverterRefuses) {
    ConverterRoot root;
    {
        // An information the line cannot read: "?" and the log line.
        ConverterPeer peer("notu_converter.py", {"--info", "{\"Model\":\"NOTU\"}"});
        ASSERT_GT(peer.port, 0);
        std::unique_ptr<XCDriverConnectionNOTU> line = convNotuLine(peer.port);
        XmlDocument doc;
        convRequest(doc, L"admin", L"secret");
        ASSERT_EQ(0, line->lineRequest(1, nullptr, line.get(), &doc));
        EXPECT_EQ("?", converterLinted(doc, "/deviceCfg/information/version"));
        EXPECT_EQ("?", converterLinted(doc, "/deviceCfg/information/serialNumber"));
        EXPECT_NE(std::string::npos,
                  root.log().find(
                      "Problems occurred when parsing received device information (ip 127.0.0.1, port " +
                      std::to_string(peer.port) + ")!"));
    }
    {
        // The converter's protocol set-up cannot be read: no read answer,
        // and nothing is written.
        ConverterPeer peer("notu_converter.py", {"--protocol-status", "500"});
        ASSERT_GT(peer.port, 0);
        std::unique_ptr<XCDriverConnectionNOTU> line = convNotuLine(peer.port);
        XmlDocument doc;
        convRequest(doc, L"admin", L"secret");
        EXPECT_EQ(4100, line->lineRequest(1, nullptr, line.get(), &doc));
        doc.getRoot()->addChild(L"protocol")->setChildText(L"protocol", L"UDP");
        EXPECT_EQ(4100, line->lineRequest(2, nullptr, line.get(), &doc));
        for (const std::string& l : peer.drain())
            EXPECT_NE(0u, l.find("PUT")) << l;
    }
}

TEST(NotuLine, StartupCheckWantsSerialId872) {
    ConverterRoot root;
    {
        ConverterPeer peer("notu_converter.py", {"--serial-id", "871"});
        ASSERT_GT(peer.port, 0);
        std::unique_ptr<XCDriverConnectionNOTU> line = convNotuLine(peer.port);
        std::vector<int> statuses;
        for (int cycle = 0; cycle < 5; ++cycle) {
            line->setStatus(XCDriver::STATUS_OK);
            line->pollCycle();
            statuses.push_back(line->getStatus());
        }
        EXPECT_EQ((std::vector<int>{1, 1, 34, 1, 34}), statuses);
        EXPECT_EQ(3u, converterCount(root.log(), "Detected ID 871, but waiting for 872 (ip 127.0.0.1, port " +
                                                     std::to_string(peer.port) + ")!"));
        EXPECT_TRUE(line->getFirmwareVersion().isEmpty());
    }
    {
        ConverterPeer peer("notu_converter.py", {"--info", "{\"SerialNumber\":\"x\",\"SerialId\":872}"});
        ASSERT_GT(peer.port, 0);
        std::unique_ptr<XCDriverConnectionNOTU> line = convNotuLine(peer.port);
        line->pollCycle();
        EXPECT_NE(std::string::npos,
                  root.log().find("Problems occurred when parsing received device information"));
    }
    {
        // A failed login is told apart from a failed information read.
        ConverterPeer peer("notu_converter.py", {});
        ASSERT_GT(peer.port, 0);
        std::unique_ptr<XCDriverConnectionNOTU> line = convNotuLine(peer.port, L"admin", L"wrong");
        line->pollCycle();
        EXPECT_NE(std::string::npos,
                  root.log().find(
                      "Problems occurred when configuring the TCP to RS communication (ip 127.0.0.1, port " +
                      std::to_string(peer.port) + ")!"));
    }
    {
        ConverterPeer peer("notu_converter.py", {"--firmware", "2.0<rc>"});
        ASSERT_GT(peer.port, 0);
        std::unique_ptr<XCDriverConnectionNOTU> line = convNotuLine(peer.port);
        EXPECT_EQ(std::string::npos, convDescription(*line).find("embeddedInfo"));
        line->pollCycle();
        line->pollCycle();
        EXPECT_EQ(std::wstring(L"872"), line->getDeviceId().data());
        EXPECT_EQ(std::wstring(L"NOTU-485"), line->getModel().data());
        EXPECT_EQ(std::wstring(L"NT-000417"), line->getSerialNumber().data());
        EXPECT_NE(std::string::npos, convDescription(*line).find(
                                         "<embeddedInfo><version>2.0&lt;rc&gt;</version></embeddedInfo>"));
        // One login for the life of the line.
        size_t logins = 0;
        for (const std::string& l : peer.drain())
            logins += l.rfind("LOGIN", 0) == 0 ? 1 : 0;
        EXPECT_EQ(1u, logins);
    }
}

namespace {

// Counts the percentages it was given, from any thread.
class ConvCountingProgress : public XCHttpTaskProgress {
public:
    void setPercentDone(double percent) override {
        ++count;
        XCHttpTaskProgress::setPercentDone(percent);
    }
    std::atomic<int> count{0};
};

} // namespace

TEST(NotuLine, SharedClientServesOneCallerAtATime) {
    ConverterRoot root;
    ConverterPeer peer("notu_converter.py", {});
    ASSERT_GT(peer.port, 0);
    std::unique_ptr<XCDriverConnectionNOTU> line = convNotuLine(peer.port);
    std::unique_ptr<XCLINENOTU::Session> held(new XCLINENOTU::Session(*line->getClient(), 1000));
    ASSERT_TRUE(held->owns());

    ConvCountingProgress progress;
    XmlDocument doc;
    convRequest(doc, L"admin", L"secret");
    std::atomic<int> result{-1};
    std::thread request([&] { result = line->lineRequest(1, &progress, line.get(), &doc); });
    // The request has begun and waits for the client.
    EXPECT_TRUE(waitUntil([&] { return progress.count.load() >= 2; }, 20000));
    EXPECT_EQ("", peer.next(300));
    held.reset();
    EXPECT_EQ(0u, peer.nextWith("LOGIN 200").find("LOGIN 200"));
    request.join();
    EXPECT_EQ(0, result.load());
}

// ---------------------------------------------------------------- SEGOK

namespace {

class ConvSegokDevice : public XCDriverDevice {
public:
    explicit ConvSegokDevice(int station) : XCDriverDevice(new XCDriverVars()) { stationNumber = station; }
    const wchar_t* getType() const override { return L"TESTDEV"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
};

// Writes the registers from first on (function 16); the slave's one bank
// answers them to function 4.
bool convWriteRegisters(XCDriverConnection& line, int first, const std::vector<int>& values) {
    std::vector<uint8_t> data;
    for (int v : values) {
        data.push_back(static_cast<uint8_t>(v >> 8));
        data.push_back(static_cast<uint8_t>(v));
    }
    XCModBusTransaction t;
    t.buildWriteRegisters(1, first, static_cast<int>(values.size()), data.data(), 16);
    line.execute(&t, true);
    return t.getStatus() == XCDeviceTransaction::OK;
}

} // namespace

TEST(Segok, ReadsTheInterfaceRegistersThroughTheLine) {
    std::vector<std::string> argv = {
        "/usr/bin/python3",
        modbusSlaveScript(),
        "--tcp",
        "--one-bank",
        "--registers",
        "22020=0xC0A8,0x010A,0xC0A8,0x0101,0xFFFF,0xFF00,0,0,0,0,0x0090,0xE812,0x3456",
        "--registers",
        "1000=0x0001,0x0300,0x0100"};
    PeerProcess slave(argv);
    const std::string ready = slave.readLine(60000);
    ASSERT_EQ(0u, ready.rfind("PORT ", 0)) << slave.errorOutput();
    XCDriverConnectionGMBTCP line;
    XmlDocument config;
    XmlNode* e = config.createRoot(L"device");
    e->setChildText(L"address", L"127.0.0.1");
    e->setChildInt(L"socket", std::atoi(ready.c_str() + 5));
    ASSERT_EQ(1, line.loadConfig(e));
    ASSERT_EQ(1, line.open());
    ConvSegokDevice device(1);

    XCSEGOK client;
    SegokSetupRecord r;
    ASSERT_TRUE(client.readSetupRegisters(r, &device, &line));
    XmlDocument doc;
    XCSEGOK::writeDeviceCfg(r, doc);
    EXPECT_EQ("192.168.1.10", converterLinted(doc, "/deviceCfg/address"));
    EXPECT_EQ("192.168.1.1", converterLinted(doc, "/deviceCfg/gateway"));
    EXPECT_EQ("255.255.255.0", converterLinted(doc, "/deviceCfg/netmask"));
    EXPECT_EQ("00:90:E8:12:34:56", converterLinted(doc, "/deviceCfg/MAC"));
    EXPECT_EQ("9600", converterLinted(doc, "/deviceCfg/baudRate"));
    EXPECT_EQ("8", converterLinted(doc, "/deviceCfg/byteSize"));
    EXPECT_EQ("0", converterLinted(doc, "/deviceCfg/line"));

    // Serial set-ups the interface must not have, and another station.
    const struct {
        std::vector<int> registers;
        bool ok;
    } cases[] = {
        {{0x0001, 0x0400, 0x0100}, true},  {{0x0001, 0x0500, 0x0100}, false},
        {{0x0001, 0x0301, 0x0100}, false}, {{0x0001, 0x0300, 0x0000}, false},
        {{0x0001, 0x0300, 0x0101}, false}, {{0x0101, 0x0300, 0x0100}, false},
        {{0x0002, 0x0300, 0x0100}, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(convWriteRegisters(line, 1000, c.registers));
        SegokSetupRecord got;
        EXPECT_EQ(c.ok, client.readSetupRegisters(got, &device, &line))
            << c.registers[0] << " " << c.registers[1] << " " << c.registers[2];
    }
    // A station that does not answer.
    XCDriverConnectionGMBTCP::setAnswerLimitMs(1000);
    ConvSegokDevice other(9);
    EXPECT_FALSE(client.readSetupRegisters(r, &other, &line));
    XCDriverConnectionGMBTCP::setAnswerLimitMs(30000);
    line.close();
}
