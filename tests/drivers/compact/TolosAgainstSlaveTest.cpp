#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TolosSlaveTest.h"
#include "TolosSlaveFixture.h"
#include "drivers/compact/XCDriverDeviceTOLOS.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/WidePath.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

// The TOLOS analyser polled against a pymodbus slave on a pty pair (socat
// dumping the frames): the slave's request log shows the reads and writes,
// the socat dump the function-14 commands pymodbus does not answer, the
// independent STD reader what was stored.

namespace {

const std::vector<std::string> kTolosIdentification = {"fc 3 addr 2052 count 1", "fc 4 addr 62 count 1",
                                                       "fc 4 addr 2074 count 1", "fc 4 addr 2082 count 1",
                                                       "fc 4 addr 2049 count 1"};

const std::vector<std::string> kTolosCycle = {
    "fc 4 addr 6 count 52",   "fc 4 addr 256 count 52", "fc 4 addr 304 count 52", "fc 4 addr 58 count 4",
    "fc 4 addr 62 count 4",   "fc 4 addr 66 count 8",   "fc 4 addr 448 count 12", "fc 4 addr 480 count 12",
    "fc 4 addr 464 count 12", "fc 4 addr 598 count 6",  "fc 4 addr 610 count 83", "fc 4 addr 598 count 6",
    "fc 4 addr 611 count 83", "fc 4 addr 598 count 6",  "fc 4 addr 612 count 83", "fc 4 addr 604 count 6",
    "fc 4 addr 613 count 83", "fc 4 addr 604 count 6",  "fc 4 addr 614 count 83", "fc 4 addr 604 count 6",
    "fc 4 addr 615 count 83", "fc 4 addr 580 count 6",  "fc 4 addr 74 count 1",   "fc 4 addr 75 count 1"};

XCValue tolosNumber(double number) {
    XCValue value;
    value.setDouble(number);
    return value;
}

size_t tolosCount(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The values of one record variable (its code word: type bits and record
// code) in each record of an STD file, as the independent reader shows them.
std::vector<double> tolosStoredColumn(const std::string& path, unsigned word) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    std::vector<double> out;
    if (r.exitCode != 0)
        return out;
    std::istringstream lines(r.output);
    int column = -1;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04x", word);
    for (std::string l; std::getline(lines, l);) {
        std::istringstream items(l);
        std::string kind, item;
        items >> kind;
        if (kind == "codes") {
            for (int i = 0; items >> item; ++i)
                if (item == hex)
                    column = i;
        } else if (kind == "record" && column >= 0) {
            items >> item >> item; // position, valid
            for (int i = 0; items >> item; ++i)
                if (i == column)
                    out.push_back(std::stod(item));
        }
    }
    return out;
}

class TolosAgainstSlave : public CompactSlaveTest {
protected:
    TolosAgainstSlave() : CompactSlaveTest(true) {}
    void startSlave(const TolosFixture& fixture, const std::vector<std::string>& extra = {}) {
        startSlaveWith(fixture.args(log), extra);
    }
    std::unique_ptr<XCDriverDeviceTOLOS> makeDriver(const char* type = "TOLOSEXTENDED") {
        return makeCompactDriver<XCDriverDeviceTOLOS>(type, L"T1", L"TOLOS1");
    }
    int cycle(XCDriverDeviceTOLOS& d) { return pollCycle(d, 80); }
    bool enabled(XCDriverDeviceTOLOS& d, const wchar_t* name) {
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        return var && var->getEnabled();
    }
    unsigned word(XCDriverDeviceTOLOS& d, const wchar_t* name) {
        XCVSStoreInfo* store = d.findVariable(name)->getStoreInfo();
        EXPECT_NE(nullptr, store) << "not stored";
        return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
    }
    std::string monthFile(XCDriverDeviceTOLOS& d, const XCDateTime& time) {
        wchar_t path[1024];
        path[0] = 0;
        d.getDataFilePath(path, 1024, time, 0);
        std::string host;
        EXPECT_TRUE(widePathToHost(XCWString(path), host));
        return host;
    }
};

} // namespace

// Identification reads the identity word, the demand mode, the relay modes
// and the energy accumulation mode; the cycle then reads its 24 blocks.
// The plain TOLOS polls the same blocks but keeps maxima, minima, demand
// and harmonics disabled; the extended one publishes them. A non-zero
// accumulation mode moves the energies to the tariffs.
TEST_F(TolosAgainstSlave, IdentifiesAndReadsItsCycle) {
    const struct {
        const char* type;
        unsigned tariffs;
    } cases[] = {{"TOLOS", 0}, {"TOLOSEXTENDED", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TolosFixture fixture;
        fixture.tariffs = c.tariffs;
        startSlave(fixture);
        auto d = makeDriver(c.type);
        cycle(*d);
        EXPECT_EQ(1, d->getStatus());
        std::vector<std::string> expected = kTolosIdentification;
        expected.insert(expected.end(), kTolosCycle.begin(), kTolosCycle.end());
        EXPECT_EQ(expected, reads());
        std::remove(log.c_str());
        cycle(*d);
        EXPECT_EQ(kTolosCycle, reads());

        const bool extended = c.tariffs != 0;
        for (const wchar_t* name : {L"VMX1", L"VMN12", L"AMX3", L"APMX2", L"NPFMN", L"MDAPI", L"NMDAPMX",
                                    L"MDAMX1", L"ARM1V1", L"ARM7V2", L"ARM15A3"})
            EXPECT_EQ(extended, enabled(*d, name)) << std::string(name, name + wcslen(name));
        EXPECT_TRUE(enabled(*d, L"VI1"));
        EXPECT_TRUE(enabled(*d, L"DVI1"));
        EXPECT_EQ(extended ? 1 : 0, d->getTariffMode());
        EXPECT_EQ(!extended, enabled(*d, L"AE"));
        EXPECT_EQ(!extended, enabled(*d, L"RE"));
        EXPECT_EQ(extended, enabled(*d, L"AET1"));
        EXPECT_EQ(extended, enabled(*d, L"RET2"));
        // Relay 1 in remote control: its output; relay 2 in alarm mode: its
        // alarm state.
        EXPECT_TRUE(enabled(*d, L"DO1"));
        EXPECT_FALSE(enabled(*d, L"ALARMSTATE1"));
        EXPECT_FALSE(enabled(*d, L"DO2"));
        EXPECT_TRUE(enabled(*d, L"ALARMSTATE2"));
    }
}

// The values of one cycle: floats, signed powers split by their sign, the
// power factor on the side of its active power, apparent power as a
// magnitude, the harmonics of each phase from that phase's registers, the
// relay word 3 giving both outputs 1, the input word 2 input 2 alone; the
// maxima and minima of the active power ordered per side.
TEST_F(TolosAgainstSlave, DecodesTheBlocks) {
    startSlave(TolosFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const struct {
        const wchar_t* name;
        double expected;
    } rows[] = {
        {L"VI1", 231},
        {L"VI31", 402},
        {L"AI3", 5.3},
        {L"HZI", 50.01},
        {L"API1", 1},
        {L"NAPI1", 0},
        {L"API2", 0},
        {L"NAPI2", 5},
        {L"NAPI", 1},
        {L"RPI1", 0.5},
        {L"NRPI2", 0.5},
        {L"RPI2", 0},
        {L"VAI1", 2},
        {L"VAI", 12},
        {L"PFI1", 0.9},
        {L"NPFI1", 0},
        {L"NPFI2", 0.8},
        {L"PFI2", 0},
        {L"NPFI", 0.95},
        {L"PFI", 0},
        {L"VMX1", 232},
        {L"VMN2", 231.5},
        {L"AE", 1000.5},
        {L"NAE", 2.5},
        {L"NRE", 3.5},
        {L"AET2", 20},
        {L"RET1", 30},
        {L"MDAI2", 2},
        {L"MDAPI", 0},
        {L"NMDAPI", 4},
        {L"MDIPI", 0.5},
        {L"MDCPI", 0.5},
        {L"MDVAI", 6},
        {L"MDAMX3", 2.7},
        {L"MDAPMX", 5},
        {L"ARM1V2", 232},
        {L"ARM1A3", 5.3},
        {L"DVI1", 1.01},
        {L"DAI3", 2.03},
        {L"DO1", 1},
        {L"DO2", 1},
        {L"ALARMSTATE2", 1},
        {L"DI1", 0},
        {L"DI2", 1},
        // Active power of L2: -6 kW in the maxima block, -4.5 in the
        // minima: the generated side's maximum 6, minimum 4.5.
        {L"NAPMX2", 6},
        {L"NAPMN2", 4.5},
        {L"APMX2", 0},
        {L"APMX1", 2},
        {L"APMN1", 0.5},
    };
    for (const auto& r : rows)
        EXPECT_NEAR(r.expected, value(*d, r.name), 1e-4) << std::string(r.name, r.name + wcslen(r.name));
    for (int p = 1; p <= 3; ++p)
        for (int h : {2, 7, 15}) {
            const std::wstring v = L"ARM" + std::to_wstring(h) + L"V" + std::to_wstring(p);
            const std::wstring a = L"ARM" + std::to_wstring(h) + L"A" + std::to_wstring(p);
            EXPECT_NEAR(TolosFixture::orderV(h, p) * 0.01, value(*d, v.c_str()), 1e-9) << h << " " << p;
            EXPECT_NEAR(TolosFixture::orderA(h, p) * 0.01, value(*d, a.c_str()), 1e-9) << h << " " << p;
        }
}

// A maxima block that holds the "no maximum yet" marker publishes nothing
// and the cycle goes on to its minima and the rest.
TEST_F(TolosAgainstSlave, MaximaMarkerPublishesNothing) {
    TolosFixture fixture;
    fixture.noMaxima = true;
    startSlave(fixture);
    auto d = makeDriver();
    cycle(*d);
    EXPECT_EQ(1, d->getStatus());
    EXPECT_FALSE(hasValue(*d, L"VMX1"));
    EXPECT_TRUE(hasValue(*d, L"VMN1"));
    EXPECT_TRUE(hasValue(*d, L"DI2"));
    std::remove(log.c_str());
    cycle(*d);
    EXPECT_EQ(kTolosCycle, reads());
}

// A forced reset goes out three times as a function-14 command at 0xAACC
// (pymodbus answers none of them) and is then cleared; the requests send
// the same codes once and, without an answer, report 4100. A forced relay
// output is written to its coil.
TEST_F(TolosAgainstSlave, ResetCommandsAndOutputs) {
    startSlave(TolosFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    const struct {
        const wchar_t* name;
        const char* frame;
    } commands[] = {{L"RSTMAXMIN", "01 0e aa cc 11 11 03 ff"},
                    {L"RSTENERGY", "01 0e aa cc 11 11 01 ff"},
                    {L"RSTMAXDEMAND", "01 0e aa cc 11 11 02 ff"}};
    for (const auto& c : commands) {
        const size_t before = tolosCount(pty.hexDump(), c.frame);
        XCVSVariable* v = d->findVariable(c.name);
        ASSERT_TRUE(v);
        ASSERT_TRUE(d->forceVariable(v, tolosNumber(0)));
        EXPECT_EQ(1, d->writePendingValues(&line));
        EXPECT_FALSE(v->hasForcedValue());
        EXPECT_EQ(before + 3, tolosCount(pty.hexDump(), c.frame)) << pty.hexDump();
    }
    const struct {
        int type;
        const char* frame;
    } requests[] = {
        {62, "01 0e aa cc 11 11 03 ff"}, {14, "01 0e aa cc 11 11 01 ff"}, {4, "01 0e aa cc 11 11 02 ff"}};
    for (const auto& r : requests) {
        const size_t before = tolosCount(pty.hexDump(), r.frame);
        EXPECT_EQ(4100, d->deviceRequest(&line, r.type, nullptr, nullptr)) << r.type;
        EXPECT_EQ(before + 1, tolosCount(pty.hexDump(), r.frame)) << r.type;
    }
    EXPECT_EQ(4097, d->deviceRequest(&line, 57, nullptr, nullptr));

    std::remove(log.c_str());
    ASSERT_TRUE(d->forceVariable(d->findVariable(L"DO1"), tolosNumber(1)));
    EXPECT_EQ(1, d->writePendingValues(&line));
    EXPECT_EQ(std::vector<std::string>{"set 5 addr 0 values 1"}, writes());
}

// One record per store period in a "DrvREDOX" file with the model's header
// items. The maximum demand a record holds is that of its own period: with
// the demand taken from the device's maxima, a record after the maximum
// fell holds the lower one; with the present demand, the last reading.
TEST_F(TolosAgainstSlave, RecordsHoldTheDemandOfTheirOwnPeriod) {
    startSlave(TolosFixture());
    auto d = makeDriver();
    cycle(*d);
    ASSERT_TRUE(d->getDemandFromMaxima());
    const XCDateTime first = d->getNextStoreTime();
    d->onStoreTick(first);
    EXPECT_NEAR(5.0, value(*d, L"MDAPMX"), 1e-9);
    EXPECT_NEAR(5.0, value(*d, L"MDAPI"), 1e-9);
    EXPECT_NEAR(2.7, value(*d, L"MDAMX3"), 1e-4);

    TolosFixture lower;
    lower.demandMaximum = 2000;
    startSlave(lower);
    cycle(*d);
    // The displayed maximum follows the device, also when it falls.
    EXPECT_NEAR(2.0, value(*d, L"MDAPMX"), 1e-9);
    const XCDateTime second = d->getNextStoreTime();
    d->onStoreTick(second);

    const std::string path = monthFile(*d, second);
    ProgramResult dump = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    ASSERT_EQ(0, dump.exitCode) << dump.output;
    EXPECT_NE(std::string::npos, dump.output.find("name DrvREDOX\n")) << dump.output;
    EXPECT_NE(std::string::npos, dump.output.find("version Alpha\n"));
    for (const char* item : {"header 2140 -1\n", "header 2141 -3\n", "header 2188 1\n", "header 2189 -3\n",
                             "header 21ef -2\n", "header 5136 10\n"})
        EXPECT_NE(std::string::npos, dump.output.find(item)) << item;
    const std::vector<double> stored = tolosStoredColumn(path, word(*d, L"MDAPI"));
    ASSERT_EQ(2u, stored.size()) << dump.output;
    // In thousandths of kW, as the header's -3 says.
    EXPECT_NEAR(5000.0, stored[0], 0.5);
    EXPECT_NEAR(2000.0, stored[1], 0.5);
    const std::vector<double> voltage = tolosStoredColumn(path, word(*d, L"VI1"));
    ASSERT_EQ(2u, voltage.size());
    EXPECT_NEAR(2310.0, voltage[1], 0.5);

    // Register 62 non-zero (the reactive energy's high word): the held
    // demand is the present reading, the generated active demand 4 kW.
    std::remove(path.c_str());
    TolosFixture present;
    present.reactiveEnergy = 12.5f;
    startSlave(present);
    auto p = makeDriver();
    cycle(*p);
    ASSERT_FALSE(p->getDemandFromMaxima());
    EXPECT_FALSE(hasValue(*p, L"MDAPMX"));
    p->onStoreTick(p->getNextStoreTime());
    EXPECT_NEAR(4.0, value(*p, L"NMDAPMX"), 1e-9);
    EXPECT_NEAR(0.0, value(*p, L"MDAPMX"), 1e-9);
}

// The set-up document read from the set-up registers passes xmllint. Written
// back, only the sections marked changed reach the device (none when none
// is marked, the communication mode included); a document the device
// cannot take (an unknown relay mode, a number too wide for its register)
// is refused before anything is written.
TEST_F(TolosAgainstSlave, SetupDocument) {
    TolosFixture fixture;
    fixture.relayModes[0] = 3;
    startSlave(fixture);
    auto d = makeDriver();
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XCString xml;
    doc.toString(xml, true);
    const std::string narrow(xml.data(), static_cast<size_t>(xml.length()));
    const std::string file = logFolder.path() + "/setup.xml";
    std::ofstream(file) << narrow;
    ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", file});
    EXPECT_EQ(0, lint.exitCode) << lint.output << narrow;
    const struct {
        const wchar_t* path;
        const char* expected;
    } rows[] = {
        {L"information/communicationAddress", "1"},
        {L"information/baudRate", "3"},
        {L"information/model", "TOLOSEXTENDED"},
        {L"information/version", "TOLOS"},
        {L"setup/maxDemand/window", "Fixed"},
        {L"setup/maxDemand/slipTime", "15"},
        {L"setup/maxDemand/periodicCoefficientDemand", "3"},
        {L"setup/relays/relay/mode", "UNKNOWN"},
        {L"setup/relays/relay/value", "12.500000"},
        {L"setup/communicationMode/installationType", "3W-2Ph"},
        {L"setup/communicationMode/gridFrequency", "60 Hz"},
        {L"setup/transformationRelation/primarySideVoltageRating", "70000"},
        {L"setup/transformationRelation/secondarySideVoltageRating", "110"},
        {L"setup/transformationRelation/primarySidCurrentRating", "500"},
        {L"setup/energyAccumulationMode", "4Q"},
        {L"setup/display/circularDisplay", "Circular display"},
        {L"setup/display/overLimitAlarm", "5"},
        {L"setup/display/backlightTime", "48"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.expected, text(doc, r.path)) << narrow;
    EXPECT_NE(nullptr, doc.getRoot()->findNode(L"setup/display/initialDisplay"));

    // Read back unchanged: nothing is written, and the device is identified
    // again.
    std::remove(log.c_str());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ(std::vector<std::string>{}, writes());
    EXPECT_TRUE(d->needsIdentification());

    // The display's initial page (code 2, 0x0230) goes back as it came.
    const struct {
        const char* what;
        std::function<void(XmlNode*)> edit;
        int result;
        std::vector<std::string> written;
    } cases[] = {
        {"display and accumulation mode",
         [](XmlNode* s) {
             s->findNode(L"display")->setAttribute(L"changed", L"T");
             XmlNode* mode = s->findNode(L"energyAccumulationMode");
             mode->setText(L"2T");
             mode->setChildText(L"changed", L"T");
         },
         0,
         {"set 16 addr 2050 values 261,560", "set 16 addr 2049 values 1"}},
        {"communication mode",
         [](XmlNode* s) {
             XmlNode* mode = s->findNode(L"communicationMode");
             mode->setChildText(L"installationType", L"4W-3Ph");
             mode->setChildText(L"gridFrequency", L"50 Hz");
             mode->setChildText(L"changed", L"T");
         },
         0,
         {"set 16 addr 2056 values 0"}},
        {"relay switched off",
         [](XmlNode* s) {
             XmlNode* relay = s->findNode(L"relays/relay");
             relay->setChildText(L"mode", L"OFF");
             relay->setAttribute(L"changed", L"T");
         },
         0,
         {"set 16 addr 2074 values 0"}},
        {"ratios",
         [](XmlNode* s) {
             XmlNode* ratios = s->findNode(L"transformationRelation");
             ratios->setChildText(L"primarySidCurrentRating", L"70000");
             ratios->setAttribute(L"changed", L"T");
         },
         0,
         {"set 16 addr 2062 values 1,4464", "set 16 addr 2058 values 110", "set 16 addr 2064 values 1,4464",
          "set 16 addr 2059 values 5"}},
        {"unknown relay mode",
         [](XmlNode* s) {
             XmlNode* relay = s->findNode(L"relays/relay");
             relay->setChildText(L"mode", L"Manual");
             relay->setAttribute(L"changed", L"T");
         },
         XCDriverDeviceTOLOS::REQUEST_BAD_DOCUMENT,
         {}},
        {"secondary voltage too wide",
         [](XmlNode* s) {
             XmlNode* ratios = s->findNode(L"transformationRelation");
             ratios->setChildText(L"secondarySideVoltageRating", L"70000");
             ratios->setAttribute(L"changed", L"T");
         },
         XCDriverDeviceTOLOS::REQUEST_BAD_DOCUMENT,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument edited;
        edited.createRoot(L"deviceCfg")->copyFrom(*doc.getRoot());
        c.edit(edited.getRoot()->findNode(L"setup"));
        std::remove(log.c_str());
        EXPECT_EQ(c.result, d->deviceRequest(&line, 2, nullptr, &edited));
        EXPECT_EQ(c.written, writes());
    }

    // Without "setup" nothing is written and the write succeeds.
    XmlDocument empty;
    empty.createRoot(L"deviceCfg");
    std::remove(log.c_str());
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &empty));
    EXPECT_EQ(std::vector<std::string>{}, writes());
}

// Station by serial number: a serial outside the model's range is refused
// without traffic; otherwise the frame is broadcast at each of the five
// speeds until the device answers at the new station, which is kept only
// then. The speed change writes register 2052 and refuses the speeds the
// device lacks.
TEST_F(TolosAgainstSlave, StationBySerialAndSpeed) {
    startSlave(TolosFixture());
    auto d = makeDriver();
    auto request = [&](const wchar_t* serial, const wchar_t* station) {
        XmlDocument doc;
        XmlNode* root = doc.createRoot(L"deviceCfg");
        root->setChildText(L"serial", serial);
        root->setChildText(L"newStnum", station);
        return d->deviceRequest(&line, 31, nullptr, &doc);
    };
    const std::string broadcast = "00 10 0b b8 00 03 06 45 24 62 39 05";
    for (const wchar_t* serial : {L"1159999999", L"1170000000", L"x"}) {
        const size_t before = tolosCount(pty.hexDump(), "00 10 0b b8");
        EXPECT_EQ(4100, request(serial, L"5"));
        EXPECT_EQ(before, tolosCount(pty.hexDump(), "00 10 0b b8"));
    }
    EXPECT_EQ(4100, request(L"1160012345", L"5"));
    EXPECT_EQ(5u, tolosCount(pty.hexDump(), broadcast)) << pty.hexDump();
    EXPECT_EQ(1, d->getStationNumber());

    startSlave(TolosFixture(), {"--station", "5"});
    EXPECT_EQ(0, request(L"1160012345", L"5"));
    EXPECT_EQ(5, d->getStationNumber());

    for (int code : {9, 11, 12, 13, 14})
        EXPECT_TRUE(d->isBaudRateSupported(code)) << code;
    for (int code : {0, 8, 10, 15, 16})
        EXPECT_FALSE(d->isBaudRateSupported(code)) << code;
    const struct {
        int station, speedCode, result;
        std::vector<std::string> written;
    } speeds[] = {
        {-1, 10, 0, {}},
        {-1, 15, 0, {}},
        {-1, 0, 1, {}},
        {1, 13, 1, {}},
        {-1, 14, 1, {"set 16 addr 2052 values 260"}},
        {7, 0, 1, {"set 16 addr 2052 values 1795"}},
        {248, 0, 0, {}},
    };
    for (const auto& s : speeds) {
        std::remove(log.c_str());
        EXPECT_EQ(s.result, d->setDeviceBaudRate(&line, s.station, s.speedCode))
            << s.station << " " << s.speedCode;
        EXPECT_EQ(s.written, writes()) << s.station << " " << s.speedCode;
    }
}
