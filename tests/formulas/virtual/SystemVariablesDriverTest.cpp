#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../drivers/framework/FrameworkTestDrivers.h"
#include "datafiles/recordsets/EveLoggerDataRecord.h"
#include "datafiles/recordsets/EveLoggerDataRecordList.h"
#include "datafiles/recordsets/XCEveLoggerData.h"
#include "datafiles/recordsets/XCEveLoggerInfo.h"
#include "events/XCEventServer.h"
#include "events/system/SystemEvent.h"
#include "events/system/XCSystemEventsServer.h"
#include "formulas/virtual/XCDriverVirtualSystemVariables.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVarsVirtualSystemVariables.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

namespace {

// A recorder that keeps the codes posted to it.
class SysCapturingEvents : public XCSystemEventsServer {
public:
    void post(SystemEvent* event, const XCWString& text) override {
        codes.push_back(event->getCode());
        delete event;
    }
    std::vector<int> codes;
};

// The disk as the watch sees it: free space short while months are left
// beyond the current one.
struct SysFakeDisk {
    static int& oldMonths() {
        static int n = 0;
        return n;
    }
    static bool& spaceShort() {
        static bool s = true;
        return s;
    }
    static bool& beyond() {
        static bool b = false;
        return b;
    }
    static int& removals() {
        static int n = 0;
        return n;
    }
    static bool hasEnough() { return !spaceShort(); }
    static bool removeOldest() {
        ++removals();
        if (oldMonths() == 0)
            return false;
        --oldMonths();
        return true;
    }
    static bool minimumBeyond() { return beyond(); }
};

class SystemVariablesDriverTest : public DriverEventsFixture {
protected:
    void SetUp() override {
        DriverEventsFixture::SetUp();
        XCHostPath::setRoot(scratch.path());
    }
    void TearDown() override {
        XCDriverVirtualSystemVariables::installDiskWatch(XCDriverVirtualSystemVariables::DiskWatch());
        XCHostPath::resetRoot();
        DriverEventsFixture::TearDown();
    }
    ScratchFolder scratch;
};

double sysNumber(XCDriver& driver, uint32_t code) {
    XCValue value;
    driver.getVariableValue(driver.findVariableByCode(code), value);
    return value.getDouble();
}

} // namespace

TEST_F(SystemVariablesDriverTest, NeveIsWrittenOnlyThroughItsSetter) {
    XCDriverVirtualSystemVariables driver;
    EXPECT_TRUE(driver.getName() == XCWString(L"R$SYS"));
    XCVSVariable* neve = driver.findVariableByCode(XCDriverVarsVirtualSystemVariables::kNeve);
    ASSERT_NE(neve, nullptr);
    // No value until the event server writes it.
    EXPECT_EQ(neve->getValueStatus(), 0);
    EXPECT_TRUE(driver.setEventCount(7));
    EXPECT_EQ(sysNumber(driver, XCDriverVarsVirtualSystemVariables::kNeve), 7);
    // A client's force is refused: NEVE is not forceable.
    EXPECT_FALSE(driver.forceVariableDouble(XCDriverVarsVirtualSystemVariables::kNeve, 99));
    EXPECT_EQ(sysNumber(driver, XCDriverVarsVirtualSystemVariables::kNeve), 7);

    const struct {
        const wchar_t* name;
        bool matches;
    } names[] = {
        {L"R$SYS", true}, {L"R$SYSX", false}, {L"r$sys", false}, {L"R$SYS_a", false}, {L"R$SY", false}};
    for (const auto& n : names)
        EXPECT_EQ(driver.matchesDeviceName(n.name), n.matches) << std::wstring(n.name).size();
}

TEST_F(SystemVariablesDriverTest, TheEventServerPublishesTheEventCountAtItsStart) {
    XCDriverVirtualSystemVariables driver;
    driver.registerName();
    XCEventServer server;
    EXPECT_EQ(driver.findVariableByCode(XCDriverVarsVirtualSystemVariables::kNeve)->getValueStatus(), 0);
    server.start();
    EXPECT_NE(driver.findVariableByCode(XCDriverVarsVirtualSystemVariables::kNeve)->getValueStatus(), 0);
    EXPECT_EQ(sysNumber(driver, XCDriverVarsVirtualSystemVariables::kNeve), server.eventCount());
    server.stop();
}

TEST_F(SystemVariablesDriverTest, TeveHistorySpansTheMonthsOfThePeriod) {
    events->setDataPath(XCWString(L"/data/"));
    const struct {
        XCDateTime date;
        int code;
    } written[] = {
        {XCDateTime(2024, 1, 19, 23, 0, 0, 0, 0), 16}, // before the period
        {XCDateTime(2024, 1, 20, 0, 0, 0, 0, 0), 16},  // at its start: taken
        {XCDateTime(2024, 1, 25, 8, 0, 0, 0, 0), 30},  // two in one second: one row
        {XCDateTime(2024, 1, 25, 8, 0, 0, 0, 0), 0},
        {XCDateTime(2024, 2, 3, 12, 0, 0, 0, 0), 43}, // the next month's file
        {XCDateTime(2024, 2, 5, 0, 0, 0, 0, 0), 42},  // at its end: left out
    };
    for (const auto& w : written)
        ASSERT_TRUE(events->writeSystemEvent(w.date, w.code, XCString("")));

    XCDriverVirtualSystemVariables driver;
    driver.registerName();
    XCEveLoggerInfo info;
    info.addVariable(XCWString(L"R$SYS.TEVE"));
    XCEveLoggerData data(false);
    data.setInfo(info);
    ASSERT_EQ(data.indexOfVariable(XCWString(L"R$SYS.TEVE")), 0);
    EXPECT_TRUE(
        data.setPeriod(XCDateTime(2024, 1, 20, 0, 0, 0, 0, 0), XCDateTime(2024, 2, 5, 0, 0, 0, 0, 0)));
    std::vector<std::pair<double, int>> rows;
    for (auto it = data.records().begin(); it != data.records().end(); ++it)
        rows.push_back({it->date().toUnixTime(), it->valueCount(0)});
    const std::vector<std::pair<double, int>> expected = {
        {XCDateTime(2024, 1, 20, 0, 0, 0, 0, 0).toUnixTime(), 1},
        {XCDateTime(2024, 1, 25, 8, 0, 0, 0, 0).toUnixTime(), 2},
        {XCDateTime(2024, 2, 3, 12, 0, 0, 0, 0).toUnixTime(), 1}};
    EXPECT_EQ(rows, expected);

    // A period whose every month lacks a file reads nothing.
    EXPECT_FALSE(driver.queryEventHistory(data, XCDateTime(2023, 5, 1, 0, 0, 0, 0, 0),
                                          XCDateTime(2023, 6, 1, 0, 0, 0, 0, 0)));
}

TEST_F(SystemVariablesDriverTest, DiskWatchRemovesOneMonthPerCheck) {
    events.reset();
    SysCapturingEvents* capture = new SysCapturingEvents();
    events.reset(capture);
    XCDriverVirtualSystemVariables::DiskWatch watch;
    watch.hasEnoughSpace = &SysFakeDisk::hasEnough;
    watch.removeOldestMonth = &SysFakeDisk::removeOldest;
    watch.minimumBeyondFileSystem = &SysFakeDisk::minimumBeyond;
    XCDriverVirtualSystemVariables::installDiskWatch(watch);
    XCDriverVirtualSystemVariables driver;

    // Two old months: two checks delete them, the third finds only the
    // current month left.
    SysFakeDisk::oldMonths() = 2;
    SysFakeDisk::spaceShort() = true;
    SysFakeDisk::beyond() = false;
    SysFakeDisk::removals() = 0;
    for (int i = 0; i < 3; ++i)
        driver.checkDisk();
    EXPECT_EQ(capture->codes, (std::vector<int>{43, 43, 43, 42}));
    EXPECT_EQ(SysFakeDisk::oldMonths(), 0);

    // Enough space: nothing happens.
    capture->codes.clear();
    SysFakeDisk::spaceShort() = false;
    SysFakeDisk::oldMonths() = 1;
    SysFakeDisk::removals() = 0;
    driver.checkDisk();
    EXPECT_TRUE(capture->codes.empty());
    EXPECT_EQ(SysFakeDisk::removals(), 0);

    // A minimum larger than the file system: logged, nothing deleted.
    SysFakeDisk::spaceShort() = true;
    SysFakeDisk::beyond() = true;
    startCapture();
    driver.checkDisk();
    const std::string log = captured();
    EXPECT_EQ(SysFakeDisk::removals(), 0);
    EXPECT_EQ(SysFakeDisk::oldMonths(), 1);
    EXPECT_NE(log.find("configuration error"), std::string::npos) << log;
}

TEST_F(SystemVariablesDriverTest, StartsAndStopsItsWorker) {
    XCDriverVirtualSystemVariables driver;
    EXPECT_TRUE(driver.isStopped());
    ASSERT_EQ(driver.start(), 1);
    EXPECT_TRUE(driver.isStarted());
    EXPECT_FALSE(driver.isStopped());
    EXPECT_EQ(driver.getStatus(), XCDriver::STATUS_OK);
    driver.stop();
    EXPECT_TRUE(driver.isStopped());
}

TEST_F(SystemVariablesDriverTest, ClientDescriptionNamesTheEventLogOnlyWhenAsked) {
    XCDriverVirtualSystemVariables driver;
    driver.setSelectionFlagBits(12, -1);
    const struct {
        uint32_t mask;
        bool direct;
    } cases[] = {{0x1000u, true}, {0x0u, false}};
    for (const auto& c : cases) {
        XmlDocument document;
        XmlNode* node = document.createRoot(L"device");
        const uint32_t flags[2] = {c.mask, 0};
        driver.writeClientDescription(node, nullptr, flags);
        EXPECT_EQ(node->findNode(L"directVars/TEVE") != nullptr, c.direct);
        EXPECT_TRUE(node->findNode(L"discriminable") != nullptr);
        XCWString text;
        node->getChildText(text, L"text/textId", L"");
        EXPECT_TRUE(text == XCWString(L"IDS_34250"));
        EXPECT_EQ(node->findNode(L"text/textStr"), nullptr);
    }
}
