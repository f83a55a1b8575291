#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "FilterSlaveFixture.h"
#include "drivers/filters/XCDriverDeviceJOFOR.h"
#include "drivers/filters/XCDriverDeviceMAMON.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"
#include "support/HttpProbe.h"
#include "support/ScratchFolder.h"

// The MAMON and JOFOR filters polled, read and written against a pymodbus
// slave on a pty pair; the slave's request log shows what went on the
// wire.

namespace {

class FilterAgainstSlave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        log = logFolder.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(200);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        slave.reset();
    }
    void startFilter(const FilterFixture& fixture) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    template <class Driver> std::unique_ptr<Driver> makeFilter(const char* type) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<Driver> d(
            static_cast<Driver*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"F1");
        e->setChildText(L"name", L"Filter");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"900");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    int filterCycle(XCDriverDevice& d) {
        int calls = 0;
        while (calls < 30 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> filterRequests(const char* prefix) {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, std::string(prefix).size(), prefix) == 0)
                out.push_back(l);
        return out;
    }
    double filterValue(XCDriverDevice& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    std::string filterXml(const XmlDocument& document) {
        XCString text;
        document.toString(text, false);
        return text.data();
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

} // namespace

// JOFOR: identified by its serial's model code, then nine block reads in
// turn; currents of two registers low word first, signed powers, the
// variant's model name; the order-1 harmonics are never read.
TEST_F(FilterAgainstSlave, JoforIdentifiesAndDecodesItsCycle) {
    startFilter(FilterFixture::jofor());
    auto d = makeFilter<XCDriverDeviceJOFOR>("JOFOR");
    EXPECT_EQ(8, filterCycle(*d));
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> expected = {
        "fc 3 addr 10000 count 2", "fc 3 addr 260 count 5",  "fc 3 addr 61 count 12",
        "fc 3 addr 74 count 12",   "fc 3 addr 87 count 12",  "fc 3 addr 101 count 12",
        "fc 3 addr 114 count 12",  "fc 3 addr 127 count 12", "fc 3 addr 140 count 93",
        "fc 3 addr 260 count 5",   "fc 3 addr 390 count 3"};
    EXPECT_EQ(expected, filterRequests("fc "));

    EXPECT_NEAR(6553.8, filterValue(*d, L"AI1N"), 1e-9);
    EXPECT_NEAR(-0.01, filterValue(*d, L"API1N"), 1e-12);
    EXPECT_NEAR(230.5, filterValue(*d, L"VI1N"), 1e-9);
    EXPECT_NEAR(5.5, filterValue(*d, L"ARM3A1N"), 1e-9);
    EXPECT_NEAR(50.0, filterValue(*d, L"HZIN"), 1e-9);
    EXPECT_NEAR(31.2, filterValue(*d, L"AII0"), 1e-9);
    EXPECT_NEAR(3.1, filterValue(*d, L"DVI1N"), 1e-9);
    EXPECT_DOUBLE_EQ(3.0, filterValue(*d, L"STATE"));
    EXPECT_DOUBLE_EQ(804412345.0, filterValue(*d, L"SERIAL"));
    EXPECT_EQ(8044u, d->getModelCode());
    EXPECT_EQ(std::wstring(L"MAMON_M60"), d->getModelName(&line).data());
    for (const wchar_t* unread : {L"ARM1A1N", L"ARM1A3L", L"AII3", L"AII5"})
        EXPECT_FALSE(d->findVariable(unread)->getEnabled());
}

// Which serial numbers each filter takes: the identity check answers 4104
// for another, identification sets status 66; a model code without a
// variant is named "UNKNOWN", never an error.
TEST_F(FilterAgainstSlave, SerialNumbersOfEachModel) {
    struct Case {
        const char* type;
        int at;
        uint32_t serial;
        int identity;
        const wchar_t* modelName;
    };
    const Case cases[] = {{"MAMON", 27, 802000000u, 0, nullptr},
                          {"MAMON", 27, 802999999u, 0, nullptr},
                          {"MAMON", 27, 801999999u, 4104, nullptr},
                          {"JOFOR", 10000, 804300000u, 0, L"MAMON_M30"},
                          {"JOFOR", 10000, 804100000u, 4104, L"MAMON_EVO30"},
                          {"JOFOR", 10000, 999900000u, 4104, L"UNKNOWN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.serial));
        FilterFixture fixture =
            std::string(c.type) == "MAMON" ? FilterFixture::mamon() : FilterFixture::jofor();
        fixture.serial(c.at, c.serial);
        startFilter(fixture);
        if (HasFatalFailure())
            return;
        std::unique_ptr<XCDriverDevice> d;
        if (std::string(c.type) == "MAMON")
            d = makeFilter<XCDriverDeviceMAMON>("MAMON");
        else
            d = makeFilter<XCDriverDeviceJOFOR>("JOFOR");
        EXPECT_EQ(c.identity, d->verifyIdentity(&line));
        filterCycle(*d);
        EXPECT_EQ(c.identity == 0 ? 1 : 66, d->getStatus());
        if (c.modelName)
            EXPECT_EQ(std::wstring(c.modelName), d->getModelName(&line).data());
    }
}

// MAMON: its information words at identification, six block reads, the
// harmonics by order, the side L powers as they are and side N in tenths,
// the frequency in tenths of a hertz.
TEST_F(FilterAgainstSlave, MamonIdentifiesAndDecodesItsCycle) {
    startFilter(FilterFixture::mamon());
    auto d = makeFilter<XCDriverDeviceMAMON>("MAMON");
    EXPECT_EQ(5, filterCycle(*d));
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> expected = {
        "fc 3 addr 27 count 2",   "fc 3 addr 0 count 3",    "fc 3 addr 20 count 9",
        "fc 3 addr 60 count 33",  "fc 3 addr 101 count 13", "fc 3 addr 120 count 33",
        "fc 3 addr 160 count 13", "fc 3 addr 180 count 56", "fc 3 addr 15 count 2"};
    EXPECT_EQ(expected, filterRequests("fc "));
    EXPECT_DOUBLE_EQ(1.0, filterValue(*d, L"STATE"));
    EXPECT_DOUBLE_EQ(10.0, filterValue(*d, L"MODE"));
    EXPECT_DOUBLE_EQ(0x123, filterValue(*d, L"FILTERS"));
    EXPECT_DOUBLE_EQ(802000123.0, filterValue(*d, L"SERIAL"));
    EXPECT_DOUBLE_EQ(2.0, filterValue(*d, L"NUMMAMON"));
    EXPECT_DOUBLE_EQ(1000.0, filterValue(*d, L"ARM1A1N"));
    EXPECT_DOUBLE_EQ(300.0, filterValue(*d, L"ARM1A3N"));
    EXPECT_DOUBLE_EQ(231.0, filterValue(*d, L"VI1N"));
    EXPECT_DOUBLE_EQ(12.0, filterValue(*d, L"API1L"));
    EXPECT_NEAR(12.5, filterValue(*d, L"API1N"), 1e-9);
    EXPECT_NEAR(0.97, filterValue(*d, L"PFI1N"), 1e-9);
    EXPECT_NEAR(49.9, filterValue(*d, L"HZIN"), 1e-9);
    EXPECT_DOUBLE_EQ(41.0, filterValue(*d, L"AII1"));
    EXPECT_DOUBLE_EQ(7.0, filterValue(*d, L"STMSG"));
}

// A time-out invalidates the measurements only: the information words keep
// their values.
TEST_F(FilterAgainstSlave, TimeOutKeepsTheInformationWords) {
    FilterFixture fixture = FilterFixture::mamon();
    startFilter(fixture);
    auto d = makeFilter<XCDriverDeviceMAMON>("MAMON");
    filterCycle(*d);
    fixture.extraArgs = {"--absent", "3:60=1"};
    startFilter(fixture);
    for (int i = 0; i < 3 && d->getStatus() != 34; ++i)
        d->pollStep(&line);
    EXPECT_EQ(34, d->getStatus());
    EXPECT_DOUBLE_EQ(802000123.0, filterValue(*d, L"SERIAL"));
    EXPECT_NE(0, d->findVariable(L"SERIAL")->getValueStatus());
    EXPECT_NE(0, d->findVariable(L"NUMMAMON")->getValueStatus());
    EXPECT_EQ(0, d->findVariable(L"VI1N")->getValueStatus());
    EXPECT_EQ(0, d->findVariable(L"AII2")->getValueStatus());
}

// The JOFOR set-up document: serial, model, filters of register 265, the
// type text and the network addresses.
TEST_F(FilterAgainstSlave, JoforSetupDocument) {
    startFilter(FilterFixture::jofor());
    auto d = makeFilter<XCDriverDeviceJOFOR>("JOFOR");
    XmlDocument document;
    XCHttpTaskProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &document));
    const std::string xml = filterXml(document);
    EXPECT_EQ("804412345", xmlXpath(xml, "string(/deviceCfg/information/serialNum)")) << xml;
    EXPECT_EQ("7", xmlXpath(xml, "string(/deviceCfg/information/model)")) << xml;
    EXPECT_EQ("564", xmlXpath(xml, "string(/deviceCfg/information/filters)")) << xml;
    EXPECT_EQ("Jofor", xmlXpath(xml, "string(/deviceCfg/information/type)")) << xml;
    EXPECT_EQ("192.168.1.2", xmlXpath(xml, "string(/deviceCfg/information/ipAddress)")) << xml;
    EXPECT_EQ("192.168.1.1", xmlXpath(xml, "string(/deviceCfg/information/gatewayAddress)")) << xml;
    EXPECT_EQ("255.255.255.0", xmlXpath(xml, "string(/deviceCfg/information/maskAddress)")) << xml;
    EXPECT_EQ("Enable", xmlXpath(xml, "string(/deviceCfg/information/dhcp)")) << xml;

    // Read back and written again: nothing of it is written (its filters
    // are register 265's, not register 2's).
    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, &progress, &document));
    EXPECT_TRUE(filterRequests("set ").empty());
    EXPECT_TRUE(d->needsIdentification());
}

// The MAMON set-up document and its writer: only present, whole numbers
// are written, each to its register; the mode keeps register 1's low byte;
// a value that is no number, or too large for its register, is refused
// before anything is written.
TEST_F(FilterAgainstSlave, MamonSetupReadAndWritten) {
    startFilter(FilterFixture::mamon());
    auto d = makeFilter<XCDriverDeviceMAMON>("MAMON");
    XmlDocument read;
    XCHttpTaskProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &read));
    const std::string xml = filterXml(read);
    EXPECT_EQ("10", xmlXpath(xml, "string(/deviceCfg/information/mode)")) << xml;
    EXPECT_EQ("291", xmlXpath(xml, "string(/deviceCfg/information/filters)")) << xml;
    EXPECT_EQ("802000123", xmlXpath(xml, "string(/deviceCfg/information/serialNum)")) << xml;
    EXPECT_EQ("2", xmlXpath(xml, "string(/deviceCfg/information/numMAMON)")) << xml;
    EXPECT_EQ("10", xmlXpath(xml, "count(/deviceCfg/information/*)")) << xml;

    struct Case {
        const char* information;
        int result;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"<mode>3</mode>", 0, {"set 16 addr 1 values 773"}},
        {"<mode>3</mode><minCurrent>12</minCurrent><filters>7</filters>",
         0,
         {"set 16 addr 1 values 773", "set 16 addr 2 values 7", "set 16 addr 21 values 12"}},
        {"<numMAMON>4</numMAMON>", 0, {"set 16 addr 26 values 4"}},
        {"<mode>3</mode><filters>abc</filters>", 4608, {}},
        {"<minCurrent>70000</minCurrent>", 4608, {}},
        {"<mode>16</mode>", 4608, {}},
        {"<filters>-1</filters>", 4608, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.information);
        startFilter(FilterFixture::mamon());
        if (HasFatalFailure())
            return;
        XmlDocument document;
        const std::string text =
            std::string("<deviceCfg><information>") + c.information + "</information></deviceCfg>";
        ASSERT_TRUE(document.parse(text.c_str()));
        EXPECT_EQ(c.result, d->deviceRequest(&line, 2, &progress, &document));
        EXPECT_EQ(c.writes, filterRequests("set "));
    }
}
