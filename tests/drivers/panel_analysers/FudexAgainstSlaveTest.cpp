#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "FudexSlaveFixture.h"
#include "drivers/containers/XCDriverContainer.h"
#include "model/tables/VariableInfo.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/panel_analysers/XCDriverDeviceFUDEX.h"
#include "foundation/sys/WidePath.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "datafiles/XCStdFile.h"
#include "support/WaitUntil.h"

// The FUDEX analyser and its KIGIR and BERED variants polled against a
// pymodbus slave holding a FUDEX fixture on a pty pair, and the KIGIR one
// behind its Ethernet interface over Modbus/TCP; the slave's request log
// shows what went on the wire.

namespace {

class FudexAgainstSlave : public ::testing::Test {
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
    void startSlave(const FudexFixture& fixture) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDeviceFUDEX> makeDriver(const char* type, const wchar_t* mdWindow = nullptr) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceFUDEX> d(
            static_cast<XCDriverDeviceFUDEX*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"F1");
        e->setChildText(L"name", L"FUDEX1");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        if (mdWindow != nullptr)
            e->setChildText(L"mdWindow", mdWindow);
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Polls one whole cycle; the number of calls.
    int cycle(XCDriverDeviceFUDEX& d) {
        int calls = 1;
        while (calls < 40 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> requests() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, 3, "fc ") == 0 || l.compare(0, 4, "set ") == 0)
                out.push_back(l);
        return out;
    }
    double value(XCDriverDeviceFUDEX& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

// Which devices each variant takes, by model code and sub-code; a cycle of
// an identified device is 10 calls, 16 with harmonics (identification is
// part of the first call).
TEST_F(FudexAgainstSlave, IdentificationByModelCodeAndSubCode) {
    const struct {
        const char* type;
        uint32_t serial;
        unsigned subCode;
        bool harmonics;
        int status;
        int calls;
    } cases[] = {
        {"FUDEX", 3981234567u, 2, false, 1, 10}, {"FUDEX", 2630000001u, 2, true, 1, 16},
        {"KIGIR", 4091234567u, 1, false, 1, 10}, {"BERED", 3101234567u, 7, true, 1, 16},
        {"FUDEX", 3981234567u, 1, false, 66, 1}, {"KIGIR", 3981234567u, 2, false, 66, 1},
        {"BERED", 4091234567u, 1, false, 66, 1}, {"FUDEX", 1171234567u, 2, false, 66, 1},
    };
    for (const auto& c : cases) {
        FudexFixture fixture;
        fixture.serial = c.serial;
        fixture.subCode = c.subCode;
        fixture.harmonics = c.harmonics;
        startSlave(fixture);
        auto d = makeDriver(c.type);
        const std::string what = std::string(c.type) + " " + std::to_string(c.serial);
        EXPECT_EQ(c.calls, cycle(*d)) << what;
        EXPECT_EQ(c.status, d->getStatus()) << what;
        if (c.status == 1) {
            EXPECT_EQ(c.harmonics, d->findVariable(L"ARM15V3")->getEnabled()) << what;
        }
    }
}

// Negative active power goes to the N variables and zeroes the plain ones;
// FUDEX computes the phases' apparent power, KIGIR reads it with the
// temperature in degrees Celsius.
TEST_F(FudexAgainstSlave, BothDirectionsOfActivePowerAndTheVariantsOwnRegisters) {
    FudexFixture fixture;
    fixture.activePower2 = -1500;
    startSlave(fixture);
    auto d = makeDriver("FUDEX");
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_DOUBLE_EQ(1.5, value(*d, L"NAPI2"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"API2"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"PFI2"));
    EXPECT_DOUBLE_EQ(0.95, value(*d, L"NPFI2"));
    EXPECT_DOUBLE_EQ(0.3, value(*d, L"NCPI2"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"CPI2"));
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"API1"));
    EXPECT_NEAR(2.3, value(*d, L"VAI1"), 1e-9);
    EXPECT_NEAR(2.31, value(*d, L"NVAI2"), 1e-9);
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"VAI2"));
    EXPECT_DOUBLE_EQ(4.0, value(*d, L"API"));
    EXPECT_DOUBLE_EQ(1.5, value(*d, L"NAPI"));
    EXPECT_DOUBLE_EQ(4.321, value(*d, L"MDI"));
    EXPECT_DOUBLE_EQ(7.0, value(*d, L"VAE"));
    EXPECT_DOUBLE_EQ(11.0, value(*d, L"NVAE"));
    EXPECT_FALSE(d->findVariable(L"AII1")->getEnabled());

    fixture.serial = 4091234567u;
    startSlave(fixture);
    auto k = makeDriver("KIGIR");
    cycle(*k);
    ASSERT_EQ(1, k->getStatus());
    EXPECT_DOUBLE_EQ(2.1, value(*k, L"VAI1"));
    EXPECT_DOUBLE_EQ(2.2, value(*k, L"NVAI2"));
    EXPECT_DOUBLE_EQ(0.0, value(*k, L"VAI2"));
    EXPECT_DOUBLE_EQ(25.5, value(*k, L"AII1"));
    EXPECT_EQ(getUserUnitCode(XCWString(L"\u00B0C")), k->findVariable(L"AII1")->getValueInfo()->getUnits());
}

// "DrvDOJAK" carries item 495 = -2 always and item 418 = -1 only with the
// temperature input.
TEST_F(FudexAgainstSlave, StoredRecordsHeaderFollowsTheVariant) {
    for (const char* type : {"FUDEX", "KIGIR"}) {
        FudexFixture fixture;
        fixture.serial = std::string(type) == "KIGIR" ? 4091234567u : 3981234567u;
        startSlave(fixture);
        auto d = makeDriver(type);
        cycle(*d);
        ASSERT_EQ(1, d->getStatus()) << type;
        XCDateTime due = d->getNextStoreTime();
        d->onStoreTick(due);
        wchar_t path[1024];
        d->getDataFilePath(path, 1024, due, 0);
        std::string hostPath;
        ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
        const std::string file = dumpStdFile(hostPath);
        EXPECT_NE(std::string::npos, file.find("name DrvDOJAK\n")) << file;
        EXPECT_NE(std::string::npos, file.find("header 21ef -2\n")) << file;
        EXPECT_EQ(std::string(type) == "KIGIR", file.find("header 21a2 -1\n") != std::string::npos) << file;
        std::remove(hostPath.c_str());
    }
}

// The demand window set up decides what MDMX shows and the record holds:
// "Fixed" keeps the demand of the window read at step 1 (2.75); any other
// text slices, and both take the device's own maximum read at step 3 (3.1). After a
// record the device restarts its extremes (coil 2102) and, slicing, its
// demand maximum (coil 2104). For each model of the family.
TEST_F(FudexAgainstSlave, TheDemandWindowSetUpDecidesTheStoredMaximumAndTheResets) {
    const struct {
        const char* type;
        uint32_t serial;
        unsigned subCode;
    } models[] = {{"FUDEX", 3981234567u, 2}, {"KIGIR", 4091234567u, 1}, {"BERED", 3101234567u, 7}};
    const struct {
        const wchar_t* window;
        bool slicing;
    } windows[] = {{L"Fixed", false}, {L"Slicing", true}, {L"Sliding", true}};
    for (const auto& m : models) {
        FudexFixture fixture;
        fixture.serial = m.serial;
        fixture.subCode = m.subCode;
        fixture.demand = 2750;
        fixture.demandMaximum = 3100;
        startSlave(fixture);
        for (const auto& w : windows) {
            const std::string what = std::string(m.type) + " " + XCString(w.window).data();
            auto d = makeDriver(m.type, w.window);
            EXPECT_EQ(w.slicing ? 1 : 2, d->getMdWindowKind()) << what;
            cycle(*d);
            ASSERT_EQ(1, d->getStatus()) << what;
            const double expected = w.slicing ? 3.1 : 2.75;
            if (w.slicing) {
                EXPECT_DOUBLE_EQ(expected, value(*d, L"MDMX")) << what;
            }
            XCDateTime due = d->getNextStoreTime();
            d->onStoreTick(due);
            EXPECT_DOUBLE_EQ(expected, value(*d, L"MDMX")) << what;
            wchar_t path[1024];
            d->getDataFilePath(path, 1024, due, 0);
            XCStdFile file(true);
            ASSERT_TRUE(file.open(XCWString(path), true)) << what;
            // The record keeps the period's maximum under MDI's code.
            const XCVSStoreInfo* stored = d->findVariable(L"MDI")->getStoreInfo();
            ASSERT_NE(nullptr, stored) << what;
            const int column = file.findRecordVariable(stored->getStoreCode());
            ASSERT_GE(column, 0) << what;
            ASSERT_EQ(1, file.recordCount()) << what;
            ASSERT_TRUE(file.readRecord(0)) << what;
            EXPECT_DOUBLE_EQ(expected, file.getRecordDouble(column)) << what;
            file.close();
            std::string hostPath;
            ASSERT_TRUE(widePathToHost(XCWString(path), hostPath));
            std::remove(hostPath.c_str());
            // The resets go with the next cycle.
            std::remove(log.c_str());
            cycle(*d);
            std::vector<std::string> resets;
            for (const std::string& l : requests())
                if (l.compare(0, 6, "set 5 ") == 0)
                    resets.push_back(l);
            std::vector<std::string> due2102 = {"set 5 addr 2102 values 1"};
            if (w.slicing)
                due2102.push_back("set 5 addr 2104 values 1");
            EXPECT_EQ(due2102, resets) << what;
        }
    }
}

// Writes and resets go only to a device identification takes; a set-up
// value too wide for its register is refused before anything is written.
TEST_F(FudexAgainstSlave, WritesCheckTheModelAndRefuseTooWideValues) {
    FudexFixture fixture;
    fixture.serial = 1171234567u;
    startSlave(fixture);
    auto d = makeDriver("FUDEX");
    XmlDocument doc;
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, d->deviceRequest(&line, 14, nullptr, &doc));

    fixture.serial = 3981234567u;
    startSlave(fixture);
    EXPECT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    XCWString text;
    doc.getRoot()->getChildText(text, L"information/model", L"");
    EXPECT_TRUE(text.equals(L"DOJAK"));
    doc.getRoot()->getChildText(text, L"information/password", L"none");
    EXPECT_TRUE(text.equals(L"none")); // the password never leaves the driver
    doc.getRoot()->findNode(L"transformationRelation")->setChildText(L"secondaryVoltage", L"65536");
    std::remove(log.c_str());
    EXPECT_EQ(4608, d->deviceRequest(&line, 2, nullptr, &doc));
    for (const std::string& l : requests())
        EXPECT_NE(0u, l.compare(0, 4, "set ")) << l;
}

// "KIGIRTCP" is a KIGIR analyser on a Modbus/TCP line of its own: made by
// its registration, it identifies and polls the KIGIR fixture through the
// line's thread, and its values are read through the container.
TEST(FudexOverModbusTcp, KigirContainerPollsTheKigirFixture) {
    std::unique_ptr<DataFolder> data(new DataFolder());
    ScratchFolder folder;
    FudexFixture fixture;
    fixture.serial = 4091234567u;
    fixture.subCode = 1;
    std::vector<std::string> args = {"--tcp"};
    for (const std::string& a : fixture.args(folder.at("requests.log")))
        args.push_back(a);
    std::unique_ptr<PeerProcess> slave;
    const int port = startSlave(slave, args);
    ASSERT_GT(port, 0);

    const DriverTypeRegistration* registration = modelRegistry().byName("KIGIRTCP");
    ASSERT_TRUE(registration && registration->firstLevel.create);
    std::unique_ptr<XCDriverContainer> container(
        dynamic_cast<XCDriverContainer*>(registration->firstLevel.create(registration->firstLevel.variant)));
    ASSERT_NE(nullptr, container.get());
    XmlDocument config;
    XmlNode* e = config.createRoot(L"driver");
    e->setChildText(L"id", L"K1");
    e->setChildText(L"name", L"Kigir");
    e->setChildText(L"driver", L"KIGIRTCP");
    e->setChildText(L"stNum", L"1");
    e->setChildText(L"type", L"ModbusTCP");
    e->setChildText(L"address", L"127.0.0.1");
    e->setChildText(L"socket", XCWString(std::to_wstring(port).c_str()).data());
    e->setChildText(L"timeOut", L"1000");
    e->setChildText(L"savePeriod", L"10");
    ASSERT_EQ(1, container->loadConfig(e));
    EXPECT_EQ(std::wstring(L"KIGIRTCP"), container->getType());
    ASSERT_EQ(1, container->start());

    XCDriver::VariableHandle status = 0, apparent = 0, temperature = 0;
    ASSERT_TRUE(container->getVariableHandle(L"STATUS", status));
    ASSERT_TRUE(container->getVariableHandle(L"VAI1", apparent));
    ASSERT_TRUE(container->getVariableHandle(L"AII1", temperature));
    XCValue s, va, t;
    // Per-phase apparent power read from registers 74-79 (2.1 kVA, not the
    // 2.3 that 230 V x 10 A would give) and the temperature from 80-81.
    const bool polled = waitUntil(
        [&] {
            return container->getVariableValueByHandle(status, s) && s.getDouble() == 1.0 &&
                   container->getVariableValueByHandle(apparent, va) && va.getDouble() == 2.1 &&
                   container->getVariableValueByHandle(temperature, t) && t.getDouble() == 25.5;
        },
        60000);
    EXPECT_TRUE(polled) << s.getDouble() << " " << va.getDouble() << " " << t.getDouble() << "\n"
                        << folder.read("requests.log");
    VariableInfo info;
    ASSERT_TRUE(container->getVariableInfoByHandle(temperature, info));
    EXPECT_EQ(getUserUnitCode(XCWString(L"\u00B0C")), info.unit);
    const std::string requests = folder.read("requests.log");
    EXPECT_NE(std::string::npos, requests.find("fc 4 addr 10000 count 2")) << requests;
    EXPECT_NE(std::string::npos, requests.find("fc 4 addr 74 count 22")) << requests;
    container->stop();
    EXPECT_TRUE(waitUntil([&] { return container->isStopped(); }, 60000));
}

} // namespace
