#include <gtest/gtest.h>

#include <cwchar>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../compact/CompactSlaveTest.h"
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

std::string filterXml(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return text.data();
}

class MamonAgainstSlave : public CompactAgainstSlave<XCDriverDeviceMAMON> {
protected:
    MamonAgainstSlave() : CompactAgainstSlave("MAMON") {}
};

class JoforAgainstSlave : public CompactAgainstSlave<XCDriverDeviceJOFOR> {
protected:
    JoforAgainstSlave() : CompactAgainstSlave("JOFOR") {}
};

} // namespace

// JOFOR: identified by its serial's model code, then nine block reads in
// turn; currents of two registers low word first, signed powers, the
// variant's model name; the order-1 harmonics are never read.
TEST_F(JoforAgainstSlave, IdentifiesAndDecodesItsCycle) {
    startSlave(FilterFixture::jofor());
    auto d = makeDriver();
    EXPECT_EQ(9, cycle(*d));
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> expected = {
        "fc 3 addr 10000 count 2", "fc 3 addr 260 count 5",  "fc 3 addr 61 count 12",
        "fc 3 addr 74 count 12",   "fc 3 addr 87 count 12",  "fc 3 addr 101 count 12",
        "fc 3 addr 114 count 12",  "fc 3 addr 127 count 12", "fc 3 addr 140 count 93",
        "fc 3 addr 260 count 5",   "fc 3 addr 390 count 3"};
    EXPECT_EQ(expected, reads());

    EXPECT_NEAR(6553.8, value(*d, L"AI1N"), 1e-9);
    EXPECT_NEAR(-0.01, value(*d, L"API1N"), 1e-12);
    EXPECT_NEAR(230.5, value(*d, L"VI1N"), 1e-9);
    EXPECT_NEAR(5.5, value(*d, L"ARM3A1N"), 1e-9);
    EXPECT_NEAR(50.0, value(*d, L"HZIN"), 1e-9);
    EXPECT_NEAR(31.2, value(*d, L"AII0"), 1e-9);
    EXPECT_NEAR(3.1, value(*d, L"DVI1N"), 1e-9);
    EXPECT_DOUBLE_EQ(3.0, value(*d, L"STATE"));
    EXPECT_DOUBLE_EQ(804412345.0, value(*d, L"SERIAL"));
    EXPECT_EQ(8044u, d->getModelCode());
    EXPECT_EQ(std::wstring(L"MAMON_M60"), d->getModelName(&line).data());
    for (const wchar_t* unread : {L"ARM1A1N", L"ARM1A3L", L"AII3", L"AII5"})
        EXPECT_FALSE(d->findVariable(unread)->getEnabled());
}

// Which serial numbers each filter takes: the identity check answers 4104
// for another, identification sets status 66; a model code without a
// variant is named "UNKNOWN", never an error.
TEST_F(MamonAgainstSlave, SerialNumbersOfTheModel) {
    const std::pair<uint32_t, int> cases[] = {{802000000u, 0}, {802999999u, 0}, {801999999u, 4104}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        FilterFixture fixture = FilterFixture::mamon();
        fixture.serial(27, c.first);
        startSlave(fixture);
        if (HasFatalFailure())
            return;
        auto d = makeDriver();
        EXPECT_EQ(c.second, d->verifyIdentity(&line));
        cycle(*d);
        EXPECT_EQ(c.second == 0 ? 1 : 66, d->getStatus());
    }
}

TEST_F(JoforAgainstSlave, SerialNumbersOfTheModel) {
    const struct {
        uint32_t serial;
        int identity;
        const wchar_t* modelName;
    } cases[] = {
        {804300000u, 0, L"MAMON_M30"}, {804100000u, 4104, L"MAMON_EVO30"}, {999900000u, 4104, L"UNKNOWN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        FilterFixture fixture = FilterFixture::jofor();
        fixture.serial(10000, c.serial);
        startSlave(fixture);
        if (HasFatalFailure())
            return;
        auto d = makeDriver();
        EXPECT_EQ(c.identity, d->verifyIdentity(&line));
        cycle(*d);
        EXPECT_EQ(c.identity == 0 ? 1 : 66, d->getStatus());
        EXPECT_EQ(std::wstring(c.modelName), d->getModelName(&line).data());
    }
}

// MAMON: its information words at identification, six block reads, the
// harmonics by order, the side L powers as they are and side N in tenths,
// the frequency in tenths of a hertz.
TEST_F(MamonAgainstSlave, IdentifiesAndDecodesItsCycle) {
    startSlave(FilterFixture::mamon());
    auto d = makeDriver();
    EXPECT_EQ(6, cycle(*d));
    EXPECT_EQ(1, d->getStatus());
    const std::vector<std::string> expected = {
        "fc 3 addr 27 count 2",   "fc 3 addr 0 count 3",    "fc 3 addr 20 count 9",
        "fc 3 addr 60 count 33",  "fc 3 addr 101 count 13", "fc 3 addr 120 count 33",
        "fc 3 addr 160 count 13", "fc 3 addr 180 count 56", "fc 3 addr 15 count 2"};
    EXPECT_EQ(expected, reads());
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"STATE"));
    EXPECT_DOUBLE_EQ(10.0, value(*d, L"MODE"));
    EXPECT_DOUBLE_EQ(0x123, value(*d, L"FILTERS"));
    EXPECT_DOUBLE_EQ(802000123.0, value(*d, L"SERIAL"));
    EXPECT_DOUBLE_EQ(2.0, value(*d, L"NUMMAMON"));
    EXPECT_DOUBLE_EQ(1000.0, value(*d, L"ARM1A1N"));
    EXPECT_DOUBLE_EQ(300.0, value(*d, L"ARM1A3N"));
    EXPECT_DOUBLE_EQ(231.0, value(*d, L"VI1N"));
    EXPECT_DOUBLE_EQ(12.0, value(*d, L"API1L"));
    EXPECT_NEAR(12.5, value(*d, L"API1N"), 1e-9);
    EXPECT_NEAR(0.97, value(*d, L"PFI1N"), 1e-9);
    EXPECT_NEAR(49.9, value(*d, L"HZIN"), 1e-9);
    EXPECT_DOUBLE_EQ(41.0, value(*d, L"AII1"));
    EXPECT_DOUBLE_EQ(7.0, value(*d, L"STMSG"));
}

// A time-out invalidates the measurements only: the information words keep
// their values.
TEST_F(MamonAgainstSlave, TimeOutKeepsTheInformationWords) {
    startSlave(FilterFixture::mamon());
    auto d = makeDriver();
    cycle(*d);
    startSlave(FilterFixture::mamon(), {"--absent", "3:60=1"});
    for (int i = 0; i < 3 && d->getStatus() != 34; ++i)
        d->pollStep(&line);
    EXPECT_EQ(34, d->getStatus());
    EXPECT_DOUBLE_EQ(802000123.0, value(*d, L"SERIAL"));
    EXPECT_NE(0, d->findVariable(L"SERIAL")->getValueStatus());
    EXPECT_NE(0, d->findVariable(L"NUMMAMON")->getValueStatus());
    EXPECT_EQ(0, d->findVariable(L"VI1N")->getValueStatus());
    EXPECT_EQ(0, d->findVariable(L"AII2")->getValueStatus());
}

// The JOFOR set-up document: serial, model, filters of register 265, the
// type text and the network addresses.
TEST_F(JoforAgainstSlave, SetupDocument) {
    startSlave(FilterFixture::jofor());
    auto d = makeDriver();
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
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(d->needsIdentification());
}

// The MAMON set-up document and its writer: only present, whole numbers
// are written, each to its register; the mode keeps register 1's low byte;
// a value that is no number, or too large for its register, is refused
// before anything is written.
TEST_F(MamonAgainstSlave, SetupReadAndWritten) {
    startSlave(FilterFixture::mamon());
    auto d = makeDriver();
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
        startSlave(FilterFixture::mamon());
        if (HasFatalFailure())
            return;
        XmlDocument document;
        const std::string text =
            std::string("<deviceCfg><information>") + c.information + "</information></deviceCfg>";
        ASSERT_TRUE(document.parse(text.c_str()));
        EXPECT_EQ(c.result, d->deviceRequest(&line, 2, &progress, &document));
        EXPECT_EQ(c.writes, writes());
    }
}

// The unit set-up: "AP-VA" reaches the active and apparent powers of both
// sides, "RP" the reactive ones; an entry without decimals gives the
// value's own.
TEST_F(MamonAgainstSlave, UnitSetupReachesThePowers) {
    auto d = makeDriver();
    XmlDocument units;
    ASSERT_TRUE(units.parse("<units><unit><name>AP-VA</name><factor>0</factor><decimals>2</decimals></unit>"
                            "<unit><name>RP</name><factor>6</factor></unit></units>"));
    d->applyUnits(units.getRoot());
    const struct {
        const wchar_t* name;
        int factor, decimals;
    } cases[] = {{L"API1N", 0, 2}, {L"API3L", 0, 2}, {L"VAI2N", 0, 2}, {L"VAI3L", 0, 2},
                 {L"RPI1N", 6, 3}, {L"RPI3L", 6, 3}, {L"VI1N", 0, 1}};
    for (const auto& c : cases) {
        const XCVSVariable* v = d->findVariable(c.name);
        ASSERT_TRUE(v);
        EXPECT_EQ(c.factor, v->getDisplayUnitsFactor()) << std::string(c.name, c.name + std::wcslen(c.name));
        EXPECT_EQ(c.decimals, v->getDisplayDecimals()) << std::string(c.name, c.name + std::wcslen(c.name));
    }
}
