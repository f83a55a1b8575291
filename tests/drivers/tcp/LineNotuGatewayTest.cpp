#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "../lines/ConverterPeers.h"
#include "drivers/framework/XCDriverConnectionRSLINE.h"
#include "drivers/tcp/XCDriverTCPDeviceLineNOTU.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/packVariableCode.h"
#include "support/WaitUntil.h"

// The LINENOTU gateway on its own: loading, its life cycle and what it does
// without its lines. Its lines point at a port where nothing listens, so
// they never open.

namespace {

// A port of 127.0.0.1 that refuses connections.
int lineNotuClosedPort() {
    return 1;
}

std::string lineNotuLineElement(const std::string& cadence) {
    return "<connectionLine><id>GWL</id><name>GW_LINE</name><address>127.0.0.1</address><socket>" +
           std::to_string(lineNotuClosedPort()) + "</socket>" + cadence + "</connectionLine>";
}

std::string lineNotuRsElement() {
    return "<connectionRS><address>127.0.0.1</address><socket>" + std::to_string(lineNotuClosedPort()) +
           "</socket></connectionRS>";
}

std::string lineNotuElement(const std::string& type, const std::string& inner) {
    return "<device><id>GW</id><name>GW</name><driver>LINENOTU</driver><stNum>3</stNum>"
           "<address>127.0.0.1</address><socketCfg>80</socketCfg><type>" +
           type + "</type>" + inner + "</device>";
}

std::string lineNotuGatewayElement(const std::string& lineCadence, const std::string& deviceCadence) {
    return lineNotuElement("ModbusTCP",
                           deviceCadence + lineNotuLineElement(lineCadence) + lineNotuRsElement());
}

int lineNotuLoad(XCDriverTCPDeviceLineNOTU& gateway, const std::string& xml) {
    XmlDocument document;
    EXPECT_TRUE(document.parse(xml.c_str())) << xml;
    return gateway.loadConfig(document.getRoot());
}

} // namespace

// The line of modules always gets a cadence: 10 when its element has none;
// with one, its minimum is the device element's (10 by default).
TEST(LineNotuGateway, LineCadenceAndMinimum) {
    struct Case {
        std::string lineCadence, deviceCadence, value, minimum;
    };
    const Case cases[] = {
        {"", "", "10", "10"},
        {"<cadence><value>20</value><enabled>T</enabled><minimum_value>5</minimum_value></cadence>", "", "20",
         "10"},
        {"<cadence><value>20</value><enabled>T</enabled><minimum_value>5</minimum_value></cadence>",
         "<cadence><minimum_value>15</minimum_value></cadence>", "20", "15"},
    };
    ConverterRoot root;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineCadence + c.deviceCadence);
        XCDriverTCPDeviceLineNOTU gateway;
        ASSERT_EQ(1, lineNotuLoad(gateway, lineNotuGatewayElement(c.lineCadence, c.deviceCadence)));
        ASSERT_NE(nullptr, gateway.getLine());
        XmlDocument saved;
        ASSERT_TRUE(gateway.getLine()->saveConfig(saved.createRoot(L"connectionLine")));
        XCWString value, minimum, enabled;
        saved.getRoot()->getChildText(value, L"cadence/value", L"");
        saved.getRoot()->getChildText(minimum, L"cadence/minimum_value", L"");
        saved.getRoot()->getChildText(enabled, L"cadence/enabled", L"");
        EXPECT_EQ(XCWString(c.value.c_str()), value);
        EXPECT_EQ(XCWString(c.minimum.c_str()), minimum);
        EXPECT_EQ(XCWString(L"T"), enabled);
        EXPECT_EQ(255, gateway.getStationNumber());
    }
}

// An element the gateway cannot be made from is refused with the reason
// in the log.
TEST(LineNotuGateway, RefusedElementsSayWhy) {
    struct Case {
        std::string type, inner, logged;
    };
    const Case cases[] = {
        {"ModbusTCP", lineNotuRsElement(), "GW: Does not exist xml tag to load config line connection!"},
        {"ModbusTCP", lineNotuLineElement(""), "GW: Does not exist xml tag to load config RS485 connection!"},
        {"GTCP", lineNotuLineElement("") + lineNotuRsElement(),
         "GW: Channel type 'GTCP' is not UDP, TCP or ModbusTCP!"},
        {"modbustcp", lineNotuLineElement("") + lineNotuRsElement(),
         "GW: Channel type 'modbustcp' is not UDP, TCP or ModbusTCP!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        ConverterRoot root;
        XCDriverTCPDeviceLineNOTU gateway;
        EXPECT_EQ(0, lineNotuLoad(gateway, lineNotuElement(c.type, c.inner)));
        EXPECT_NE(std::string::npos, root.log().find(c.logged)) << root.log();
    }
}

// "STATUS" is the gateway's own, not its line's; a second load of the same
// gateway throws.
TEST(LineNotuGateway, OwnStatusAndNoSecondLoad) {
    ConverterRoot root;
    XCDriverTCPDeviceLineNOTU gateway;
    const std::string xml = lineNotuGatewayElement("", "");
    ASSERT_EQ(1, lineNotuLoad(gateway, xml));
    XCVSVariable* own = gateway.findVariableByCode(kCodeStatus);
    ASSERT_NE(nullptr, own);
    ASSERT_NE(nullptr, gateway.getLine()->findVariable(L"STATUS"));
    EXPECT_NE(own, gateway.getLine()->findVariable(L"STATUS"));
    EXPECT_EQ(own, gateway.findVariable(L"STATUS"));
    EXPECT_THROW(lineNotuLoad(gateway, xml), Domain::CoreExceptionNS::CoreException);
}

// Without its lines the gateway answers requests with an error, and a start
// that failed leaves it stopped: the next start tries again.
TEST(LineNotuGateway, WithoutLinesRequestsFailAndStartsRetry) {
    XCDriverTCPDeviceLineNOTU gateway;
    XmlDocument document;
    EXPECT_EQ(XCDriver::REQUEST_LINE_UNUSABLE, gateway.lineRequest(1, nullptr, &gateway, &document));
    EXPECT_EQ(XCDriver::REQUEST_LINE_UNUSABLE, gateway.deviceRequest(nullptr, 1, nullptr, &document));
    EXPECT_THROW(gateway.start(), Domain::CoreExceptionNS::CoreException);
    EXPECT_THROW(gateway.start(), Domain::CoreExceptionNS::CoreException);
    EXPECT_TRUE(gateway.isStopped());
}

// A line of modules that cannot stop (a request holds it) does not hold the
// gateway's stop beyond its bound: the stop is logged and returns; the line
// stops once the request ended.
TEST(LineNotuGateway, StopIsBoundedWhileTheLineIsHeld) {
    ConverterRoot root;
    const uint32_t previous = XCDriverTCPDevice::getStopWaitMs();
    std::unique_ptr<XCDriverTCPDeviceLineNOTU> gateway(new XCDriverTCPDeviceLineNOTU());
    ASSERT_EQ(1, lineNotuLoad(*gateway, lineNotuGatewayElement("", "")));
    ASSERT_EQ(1, gateway->start());
    XCDriverConnectionRSLINE* line = gateway->getLine();
    ASSERT_TRUE(waitUntil([&] { return line->getLineState() == XCDriverConnection::RUNNING; }, 30000));

    std::atomic<bool> holding(false), release(false);
    std::thread request([&] {
        line->runHoldingLine(30000, 30000, [&] {
            holding.store(true);
            while (!release.load())
                sleepMs(5);
            return 0;
        });
    });
    ASSERT_TRUE(waitUntil([&] { return holding.load(); }, 30000));
    XCDriverTCPDevice::setStopWaitMs(200);
    gateway->stop();
    XCDriverTCPDevice::setStopWaitMs(previous);
    const bool logged =
        root.log().find("Device 'GW': its line of modules did not stop within 200 ms!") != std::string::npos;
    release.store(true);
    request.join();
    EXPECT_TRUE(logged) << root.log();
    EXPECT_TRUE(waitUntil([&] { return line->getLineState() == XCDriverConnection::STOPPED; }, 60000));
    EXPECT_TRUE(waitUntil([&] { return gateway->isStopped(); }, 30000));
    gateway.reset();
}
