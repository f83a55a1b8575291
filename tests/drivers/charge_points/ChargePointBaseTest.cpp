#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <atomic>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "ChargePointTestSupport.h"
#include "drivers/charge_points/XCDriverDeviceBaseCharge.h"
#include "drivers/charge_points/XCDriverDeviceJUBEX.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVarsDeviceBaseCharge.h"
#include "support/ScratchFolder.h"

// The charge-point base through a small model that records what the base
// asks of it: plug events, charges, deferred disables, the plug records of
// the ".xaux" file and the supervision of running charges.

namespace {

class ChargeBaseProbe : public XCDriverDeviceBaseCharge {
public:
    ChargeBaseProbe(const std::string& config, int plugCount)
        : XCDriverDeviceBaseCharge(new XCDriverVarsDeviceBaseCharge()) {
        plugsNumber = plugCount;
        allocatePlugs();
        XmlDocument document;
        document.parse(config.c_str());
        loadConfig(document.getRoot());
    }
    const wchar_t* getType() const override { return L"CHARGEPROBE"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }

    int writePlugStateXml(XCString& out, int plug) override {
        out = "<plugState>";
        appendXmlWString(out, "name", getName());
        appendXmlInt(out, "state", getPlugState(plug));
        out += "</plugState>";
        return 1;
    }
    int writeChargeInfoXml(XCString& out, int plug) override {
        PlugRecord record;
        getPlugRecord(plug, record);
        char guid[40];
        out = "<chargeInfo>";
        appendXmlElement(out, "chargeId", record.chargeId.toText(guid));
        out += "</chargeInfo>";
        return 1;
    }
    int disablePlug(int plug, int mode) override {
        calls.push_back("disable " + std::to_string(plug) + " " + std::to_string(mode) + " events " +
                        std::to_string(events ? events->take().size() : 0));
        return 0;
    }
    int stopCharge(int plug, int reason) override {
        calls.push_back("stop " + std::to_string(plug) + " " + std::to_string(reason));
        return 0;
    }
    int setPlugReservation(int plug, const XCWString& tag) override {
        calls.push_back("reserve " + std::to_string(plug) + " " +
                        std::string(tag.data(), tag.data() + tag.length()));
        return 0;
    }
    double getPlugEnergy(int) override { return energy; }
    double getPlugPower(int) override { return power; }
    bool supportsEnergyLimit(int) override { return true; }
    bool supportsLackOfConsumption(int) override { return true; }
    int getPlugNumberById(const XCWString& id) override {
        return static_cast<int>(std::wcstol(id.data(), nullptr, 10));
    }

    // As an identification sets it, on the polling thread.
    void identifyPlugCount(int count) { plugsNumber = count; }

    std::vector<std::string> calls;
    ChargeEventCapture* events = nullptr;
    double energy = 0.0;
    double power = 10.0;
};

class ChargePointBase : public ::testing::Test {
protected:
    std::unique_ptr<ChargeBaseProbe> makeProbe(const std::string& id = "CP1", int plugs = 2,
                                               const std::string& extra = "") {
        std::unique_ptr<ChargeBaseProbe> probe(new ChargeBaseProbe(
            "<device><id>" + id + "</id><name>Charger &amp; &lt;1&gt;</name><driver>CHARGEPROBE</driver>" +
                extra + "</device>",
            plugs));
        probe->runStart();
        probe->events = &events;
        events.take();
        return probe;
    }
    std::string auxFile(const std::string& id = "CP1") const { return cfg.read(id + ".xaux"); }

    ScratchFolder cfg;
    ChargeTestSettings settings{cfg.path()};
    ChargeEventCapture events;
};

TEST_F(ChargePointBase, StateChangesPostPlugEventsAndChargeStartsAndEnds) {
    struct Case {
        int from, to;
        std::vector<int> codes;
        bool newCharge;
    };
    const Case cases[] = {
        {-100, 8, {100}, false}, {6, 8, {100, 101}, true},   {7, 8, {100}, false},
        {8, 0, {100}, false},    {8, -1, {100, 102}, false}, {8, -2, {100, 102}, false},
        {11, 10, {100}, false},  {11, 0, {100, 102}, false}, {0, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        std::unique_ptr<ChargeBaseProbe> probe = makeProbe();
        if (c.from != -100) {
            ASSERT_EQ(1, probe->setPlugState(1, c.from));
        }
        events.take();
        XCDriverDeviceBaseCharge::PlugRecord before, after;
        probe->getPlugRecord(1, before);
        EXPECT_EQ(1, probe->setPlugState(1, c.to));
        probe->getPlugRecord(1, after);
        const std::vector<std::string> posted = events.take();
        EXPECT_EQ(c.codes, chargeEventCodes(posted));
        EXPECT_EQ(c.newCharge, before.chargeId != after.chargeId);
        if (c.newCharge) {
            EXPECT_FALSE(after.chargeId.isNull());
        }
        if (c.codes.empty())
            EXPECT_EQ(before.stateTime, after.stateTime);
        else
            EXPECT_EQ(c.from, after.prevState);
        for (const std::string& e : posted)
            EXPECT_TRUE(chargeXmlWellFormed(e)) << e;
    }
    std::unique_ptr<ChargeBaseProbe> probe = makeProbe();
    EXPECT_EQ(0, probe->setPlugState(0, 8));
    EXPECT_EQ(0, probe->setPlugState(3, 8));
    EXPECT_TRUE(events.take().empty());
}

TEST_F(ChargePointBase, ADisableOfABusyPlugWaitsUntilItIsIdle) {
    std::unique_ptr<ChargeBaseProbe> probe = makeProbe();
    probe->setPlugState(1, 8);
    probe->setPlugState(2, 0);
    events.take();
    // Plug 1 waits, plug 2 is disabled at once; any waiting plug is reported.
    EXPECT_EQ(1, probe->disableAllPlugs(1));
    EXPECT_EQ((std::vector<std::string>{"disable 2 1 events 0"}), probe->calls);
    EXPECT_TRUE(probe->isDisableDeferred(1));
    EXPECT_NE(std::string::npos, auxFile().find("<scheduleDisable>T</scheduleDisable>")) << auxFile();
    probe->calls.clear();

    // The idle state disables the plug at once (mode 2) before its event.
    probe->setPlugState(1, 9);
    EXPECT_TRUE(probe->calls.empty());
    events.take();
    probe->setPlugState(1, 0);
    EXPECT_EQ((std::vector<std::string>{"disable 1 2 events 0"}), probe->calls);
    EXPECT_EQ((std::vector<int>{100}), chargeEventCodes(events.take()));
    EXPECT_FALSE(probe->isDisableDeferred(1));
    EXPECT_EQ(std::string::npos, auxFile().find("<scheduleDisable>T</scheduleDisable>")) << auxFile();

    // A reset clears a waiting disable and saves it; by identifier too.
    probe->setPlugState(2, 8);
    EXPECT_TRUE(probe->deferDisable(2, 1));
    EXPECT_FALSE(probe->deferDisable(2, 2));
    EXPECT_EQ(0, probe->resetPlugById(XCWString(L"2")));
    EXPECT_FALSE(probe->isDisableDeferred(2));
    EXPECT_EQ(-2, probe->resetPlugById(XCWString(L"7")));
}

TEST_F(ChargePointBase, PlugRecordsSurviveARestartBesideOtherElementsOfTheFile) {
    cfg.write("CP1.xaux", "<main><plug><number>1</number></plug></main>");
    XCGuid charge;
    {
        std::unique_ptr<ChargeBaseProbe> probe = makeProbe();
        probe->setPlugState(1, 6);
        probe->setPlugState(1, 8);
        EXPECT_EQ(0, probe->setEnergyLimit(1, 12.5));
        EXPECT_EQ(0, probe->setLackOfConsumption(2, 2.0, 60));
        XCDriverDeviceBaseCharge::PlugRecord record;
        probe->getPlugRecord(1, record);
        charge = record.chargeId;
    }
    // The model's own element stays.
    EXPECT_NE(std::string::npos, auxFile().find("<plug><number>1</number></plug>")) << auxFile();
    std::unique_ptr<ChargeBaseProbe> again = makeProbe();
    XCDriverDeviceBaseCharge::PlugRecord one, two;
    ASSERT_TRUE(again->getPlugRecord(1, one));
    ASSERT_TRUE(again->getPlugRecord(2, two));
    EXPECT_EQ(8, one.state);
    EXPECT_EQ(6, one.prevState);
    EXPECT_EQ(charge, one.chargeId);
    EXPECT_EQ(12.5, one.limitEnergy);
    EXPECT_EQ(2.0, two.lackConsumption.value);
    EXPECT_EQ(60, two.lackConsumption.timeOut);

    // Missing elements give the defaults; only "T" schedules a disable.
    cfg.write("CP2.xaux",
              "<main><plugs><1><scheduleDisable>true</scheduleDisable><state>0</state></1></plugs></main>");
    std::unique_ptr<ChargeBaseProbe> third = makeProbe("CP2");
    ASSERT_TRUE(third->getPlugRecord(1, one));
    ASSERT_TRUE(third->getPlugRecord(2, two));
    EXPECT_EQ(0, one.state);
    EXPECT_FALSE(one.scheduleDisable);
    EXPECT_EQ(-100, one.prevState);
    EXPECT_EQ(-100, two.state);
    EXPECT_TRUE(two.chargeId.isNull());
    EXPECT_EQ(-1, two.lackConsumption.timeOut);
}

TEST_F(ChargePointBase, AnIdThatIsNoSafeFileNameWritesNoFile) {
    for (const char* id : {"../CPX", "a/b", ".."}) {
        SCOPED_TRACE(id);
        std::unique_ptr<ChargeBaseProbe> probe = makeProbe(id);
        probe->setPlugState(1, 8);
        EXPECT_EQ(-4, probe->resetPlug(1));
    }
    EXPECT_FALSE(cfg.exists("CPX.xaux"));
    EXPECT_FALSE(cfg.exists("../CPX.xaux"));
    EXPECT_FALSE(cfg.exists("a"));
}

TEST_F(ChargePointBase, SupervisionStopsChargesAndEndsReservations) {
    ChargeTestClock clock(1700000000);
    std::unique_ptr<ChargeBaseProbe> probe = makeProbe("CP1", 1);
    probe->setPlugState(1, 6);
    probe->setPlugState(1, 8);
    probe->calls.clear();

    // The energy limit: a stop with reason 14 at every cycle while reached.
    probe->setEnergyLimit(1, 10.0);
    probe->energy = 9.9;
    probe->superviseCharges();
    EXPECT_TRUE(probe->calls.empty());
    probe->energy = 10.0;
    probe->superviseCharges();
    probe->superviseCharges();
    EXPECT_EQ((std::vector<std::string>{"stop 1 14", "stop 1 14"}), probe->calls);
    probe->setEnergyLimit(1, -1.0);
    probe->calls.clear();

    // Lack of consumption: 2.0 for 60 s; more power in between restarts it.
    probe->setLackOfConsumption(1, 2.0, 60);
    probe->power = 2.0;
    probe->superviseCharges();
    clock.advance(59);
    probe->superviseCharges();
    EXPECT_TRUE(probe->calls.empty());
    probe->power = 2.1;
    probe->superviseCharges();
    probe->power = 2.0;
    clock.advance(10);
    probe->superviseCharges();
    clock.advance(59);
    probe->superviseCharges();
    EXPECT_TRUE(probe->calls.empty());
    clock.advance(1);
    probe->superviseCharges();
    EXPECT_EQ((std::vector<std::string>{"stop 1 15"}), probe->calls);
    probe->calls.clear();

    // Not charging: nothing is stopped.
    probe->setPlugState(1, 0);
    probe->superviseCharges();
    EXPECT_TRUE(probe->calls.empty());

    // A reservation ends at its end date; a date already past is refused.
    double end = 1700000000.0 + 200.0;
    EXPECT_EQ(0, probe->reservePlugUntil(1, XCWString(L"TAG1"), end));
    double past = 1700000000.0;
    EXPECT_EQ(-5, probe->reservePlugUntil(1, XCWString(L"TAG1"), past));
    probe->superviseCharges();
    EXPECT_EQ((std::vector<std::string>{"reserve 1 TAG1"}), probe->calls);
    clock.advance(200);
    probe->superviseCharges();
    probe->superviseCharges();
    EXPECT_EQ((std::vector<std::string>{"reserve 1 TAG1", "reserve 1 "}), probe->calls);
    EXPECT_TRUE(events.take().empty() == false);
}

TEST_F(ChargePointBase, AnswersOfTheBaseOperations) {
    std::unique_ptr<ChargeBaseProbe> two = makeProbe("CP1", 2);
    two->setPlugState(1, 0);
    two->setPlugState(2, 8);
    EXPECT_EQ(-99, two->getPlugState(0));
    EXPECT_EQ(-99, two->getPlugState(3));
    EXPECT_EQ(0, two->getPlugPrevState(3));
    EXPECT_EQ(-2, two->reserveAllPlugsForTag(XCWString(L"1234"), 0));
    EXPECT_EQ(-2.0, two->getLimitCurrent(1));
    EXPECT_EQ(-2.0, two->getLimitCurrentById(XCWString(L"x1")));
    EXPECT_EQ(-2, two->setEnergyLimit(3, 1.0));
    EXPECT_EQ(-2, two->cancelPlugReservation(0));
    EXPECT_EQ(-1, two->enablePlug(1));
    EXPECT_EQ(-1, two->enableAllPlugs());

    struct StateCase {
        int state;
        bool available, occupied, busy;
    };
    const StateCase states[] = {{-100, false, false, false}, {-1, false, false, false},
                                {0, true, false, false},     {1, false, false, false},
                                {8, false, true, true},      {11, false, false, false},
                                {13, true, true, false}};
    for (const StateCase& s : states) {
        SCOPED_TRACE(s.state);
        two->setPlugState(1, s.state);
        EXPECT_EQ(s.available, two->isPlugAvailable(1));
        EXPECT_EQ(s.occupied, two->isPlugOccupied(1));
        EXPECT_EQ(s.busy, two->isPlugBusy(1));
    }

    // The configuration's identity texts and their defaults.
    EXPECT_EQ(std::wstring(L"Ostaval S.A."), two->getManufacturer().data());
    EXPECT_EQ(std::wstring(L"CHARGEPROBE"), two->getModel().data());
    std::unique_ptr<ChargeBaseProbe> named =
        makeProbe("CP3", 1, "<manufacturer>M &amp; Co</manufacturer><serialNumber>S&lt;1&gt;</serialNumber>");
    EXPECT_EQ(std::wstring(L"M & Co"), named->getManufacturer().data());

    // Names and serial numbers with markup characters stay well-formed.
    XCString id("<deviceId>");
    named->writeDeviceIdXml(id);
    id += "</deviceId>";
    EXPECT_TRUE(chargeXmlWellFormed(std::string(id.data()))) << id.data();
    EXPECT_NE(nullptr, std::strstr(id.data(), "<serialNumber>S&lt;1&gt;</serialNumber>")) << id.data();
    XCString description;
    named->writeDescriptionXml(description);
    const std::string wrapped = "<d>" + std::string(description.data()) + "</d>";
    EXPECT_TRUE(chargeXmlWellFormed(wrapped)) << wrapped;
    named->start();
    const std::vector<std::string> started = events.take();
    ASSERT_EQ((std::vector<int>{1}), chargeEventCodes(started));
    EXPECT_TRUE(chargeXmlWellFormed(started[0])) << started[0];

    // The serial numbers of the JUBEX kind.
    EXPECT_FALSE(XCDriverDeviceJUBEX::isJubexSerial(905999999u));
    EXPECT_TRUE(XCDriverDeviceJUBEX::isJubexSerial(906000000u));
    EXPECT_TRUE(XCDriverDeviceJUBEX::isJubexSerial(906999999u));
    EXPECT_FALSE(XCDriverDeviceJUBEX::isJubexSerial(907000000u));
}

} // namespace

// The plug count is set by identification on the polling thread while views
// on HTTP workers ask for plugs: both at once, every answer is one of the
// counts set (1 or 2): plug 1 is always there, plug 0 and plug 3 never;
// once the poll is done, plug 2 follows the last count.
TEST_F(ChargePointBase, ThePlugCountIsSetByThePollWhileViewsReadIt) {
    std::unique_ptr<ChargeBaseProbe> probe = makeProbe();
    std::atomic<bool> stop{false};
    std::atomic<int> answers{0};
    std::atomic<int> wrong{0};
    std::thread view([&] {
        while (!stop.load()) {
            const int count = probe->getPlugsNumber();
            if (count != 1 && count != 2)
                ++wrong;
            if (!probe->isValidPlug(1) || probe->isValidPlug(0) || probe->isValidPlug(3))
                ++wrong;
            ++answers;
        }
    });
    int last = 2;
    for (int i = 0; i < 20000 || (answers.load() == 0 && i < 100000000); ++i) {
        last = i % 2 ? 1 : 2;
        probe->identifyPlugCount(last);
    }
    stop = true;
    view.join();
    EXPECT_GT(answers.load(), 0);
    EXPECT_EQ(wrong.load(), 0) << "of " << answers.load() << " answers";
    EXPECT_EQ(probe->getPlugsNumber(), last);
    EXPECT_TRUE(probe->isValidPlug(1));
    EXPECT_EQ(probe->isValidPlug(2), last == 2);
}
