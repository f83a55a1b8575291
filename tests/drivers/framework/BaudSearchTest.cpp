// The baud search and the station-number change of the device base, on a
// line that records what was done to it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameworkTestDrivers.h"
#include "drivers/framework/DeviceTypeProperties.h"
#include "drivers/framework/StationNumberChange.h"
#include "drivers/framework/XCDriverConnection.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

// A serial line that only records: every speed set, every close and open.
class RecordingLine : public XCDriverConnection {
public:
    const wchar_t* getType() const override { return L"COM_RS"; }
    int isOpen() override { return opened; }
    void execute(XCDeviceTransaction*, bool) override {}
    int open() override {
        events.push_back("open");
        opened = 1;
        return 1;
    }
    void close() override {
        events.push_back("close");
        opened = 0;
    }
    int isLineReady() override { return opened; }
    void setLineParameters(int speedCode, int dataBits, int, int) override {
        speeds.push_back(speedCode);
        events.push_back("speed");
        speed = speedCode;
        EXPECT_EQ(8, dataBits);
    }
    int getBaudRate() override { return speed; }
    int matchesLineConfig() override { return 0; }

    int opened = 1;
    int speed = 15;
    std::vector<int> speeds;
    std::vector<std::string> events;
};

// A device that answers as scripted at each speed.
class SpeedDevice : public XCDriverDevice {
public:
    explicit SpeedDevice(const wchar_t* type) : XCDriverDevice(new TestVars()), m_type(type) {}
    const wchar_t* getType() const override { return m_type; }
    bool canSetBaudRate() const override { return true; }
    bool identify(XCDriverConnection*, bool) override { return false; }
    bool isBaudRateSupported(int code) const override {
        for (int s : unsupported)
            if (s == code)
                return false;
        return true;
    }
    int verifyIdentity(XCDriverConnection* line) override {
        const int speed = line->getBaudRate();
        return speed == answerAt ? answer : REQUEST_NO_ANSWER;
    }
    int setDeviceBaudRate(XCDriverConnection* line, int station, int code) override {
        ++writes;
        newStation = station;
        EXPECT_EQ(0, code);
        return line->getBaudRate() == answerAt && writes % 3 == 0 ? 1 : 0;
    }
    const wchar_t* m_type;
    std::vector<int> unsupported;
    int answerAt = -1;
    int answer = 0;
    int writes = 0;
    int newStation = -1;
};

class ProgressLog : public XCHttpTaskProgress {
public:
    void setPercentDone(double p) override { percents.push_back(p); }
    std::vector<double> percents;
};

const bool kAll[6] = {true, true, true, true, true, true};

} // namespace

TEST(BaudSearch, OrderFollowsTheEnabledSpeedsWithTheCurrentSpeedFirst) {
    const bool only9600[6] = {false, true, false, false, false, false};
    const bool none[6] = {false, false, false, false, false, false};
    const struct {
        const bool* enabled;
        int current;
        std::vector<int> order;
    } cases[] = {
        {kAll, -1, {14, 13, 12, 15, 4097, 4098, 0, 0}},
        {kAll, 15, {15, 13, 12, 14, 4097, 4098, 0, 0}},
        {kAll, 14, {14, 13, 12, 15, 4097, 4098, 0, 0}},
        {kAll, 11, {14, 13, 12, 15, 4097, 4098, 0, 0}}, // 2400 is not searched
        {only9600, 13, {13, 0, 0, 0, 0, 0, 0, 0}},
        {only9600, 15, {0, 13, 0, 0, 0, 0, 0, 0}},
        {none, -1, {14, 13, 12, 11, 9, 15, 4097, 4098}},
        {none, 9, {9, 13, 12, 11, 14, 15, 4097, 4098}},
    };
    for (const auto& c : cases) {
        int order[8];
        buildBaudSearchOrder(c.enabled, c.current, order);
        EXPECT_EQ(c.order, std::vector<int>(order, order + 8)) << "current " << c.current;
    }
}

TEST(BaudSearch, TriesEverySpeedOfTheRequestThenReopensTheLine) {
    RecordingLine line;
    SpeedDevice device(L"BABA");
    ProgressLog progress;
    {
        XCBaudSearchSpeedsScope scope(kAll);
        EXPECT_EQ(4100, device.deviceRequest(&line, 29, &progress, nullptr));
    }
    EXPECT_EQ((std::vector<int>{15, 13, 12, 14, 4097, 4098}), line.speeds);
    ASSERT_GE(line.events.size(), 2u);
    EXPECT_EQ("open", line.events.back());
    EXPECT_EQ("close", line.events[line.events.size() - 2]);
    EXPECT_EQ((std::vector<double>{0, 0, 12.5, 25, 37.5, 50, 62.5, 75, 87.5}), progress.percents);

    // Only 9600 enabled in this request: seven places skipped. Speeds the
    // model cannot talk at are skipped too.
    const bool only9600[6] = {false, true, false, false, false, false};
    line.speeds.clear();
    {
        XCBaudSearchSpeedsScope scope(only9600);
        EXPECT_EQ(4100, device.deviceRequest(&line, 29, nullptr, nullptr));
    }
    EXPECT_EQ((std::vector<int>{13}), line.speeds);
    device.unsupported = {15, 4097, 4098};
    line.speeds.clear();
    EXPECT_EQ(4100, device.deviceRequest(&line, 29, nullptr, nullptr));
    EXPECT_EQ((std::vector<int>{13, 14, 12}), line.speeds) << "without a request every speed is enabled";
}

TEST(BaudSearch, AnyAnswerButSilenceEndsTheSearch) {
    for (int answer : {0, 4104}) {
        RecordingLine line;
        line.speed = 15;
        SpeedDevice device(L"BABA");
        device.answerAt = 13;
        device.answer = answer;
        EXPECT_EQ(answer, device.deviceRequest(&line, 29, nullptr, nullptr));
        EXPECT_EQ((std::vector<int>{15, 13}), line.speeds);
        EXPECT_EQ("open", line.events.back());
    }
}

TEST(StationNumberChange, WritesTheNewNumberAtEachSpeedUntilTheDeviceTakesIt) {
    RecordingLine line;
    SpeedDevice device(L"BABA");
    device.answerAt = 12; // 4800, the third speed
    device.unsupported = {14};
    XmlDocument doc;
    doc.createRoot(L"cmd")->setChildText(L"newStnum", L"7");
    ProgressLog progress;
    EXPECT_EQ(0, device.deviceRequest(&line, 30, &progress, &doc));
    EXPECT_EQ((std::vector<int>{13, 12}), line.speeds);
    EXPECT_EQ(6, device.writes); // three tries at 9600, the third at 4800 takes it
    EXPECT_EQ(7, device.newStation);
    EXPECT_EQ("open", line.events.back());
    EXPECT_EQ((std::vector<double>{0, 0, 12.5, 25}), progress.percents);

    device.answerAt = -1;
    device.unsupported.clear();
    line.speeds.clear();
    EXPECT_EQ(4100, device.deviceRequest(&line, 30, nullptr, &doc));
    EXPECT_EQ((std::vector<int>{13, 14, 12, 11, 9, 15, 4097, 4098}), line.speeds);
}

TEST(StationNumberChange, RefusedWithoutTouchingTheLine) {
    const int low = getMinStationNumber(XCWString(L"BABA"));
    const int high = getMaxStationNumber(XCWString(L"BABA"));
    const struct {
        const wchar_t* type;
        std::wstring number;
    } cases[] = {
        {L"BABA", std::to_wstring(low - 1)},
        {L"BABA", std::to_wstring(high + 1)},
        {L"BABA", L""},
        {L"BABA", L"7x"},
        {L"BABATCP", L"7"},
    };
    for (const auto& c : cases) {
        RecordingLine line;
        SpeedDevice device(c.type);
        device.answerAt = 13;
        XmlDocument doc;
        doc.createRoot(L"cmd")->setChildText(L"newStnum", c.number.c_str());
        EXPECT_EQ(4100, device.deviceRequest(&line, 30, nullptr, &doc)) << c.number;
        EXPECT_TRUE(line.events.empty()) << c.number;
        EXPECT_EQ(0, device.writes);
    }
    RecordingLine line;
    SpeedDevice unknown(L"NOSUCHTYPE");
    XmlDocument doc;
    doc.createRoot(L"cmd")->setChildText(L"newStnum", L"7");
    try {
        unknown.deviceRequest(&line, 30, nullptr, &doc);
        ADD_FAILURE() << "no exception";
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        EXPECT_EQ(0, e.getCode());
        EXPECT_STREQ("Unexpected situation detected!", e.getMessage());
    }
    EXPECT_TRUE(line.events.empty());
}

TEST(StationNumberChange, SupportTable) {
    EXPECT_TRUE(supportsStationNumberChange(L"BABA"));
    EXPECT_TRUE(supportsStationNumberChange(L"ZUJUS+"));
    EXPECT_FALSE(supportsStationNumberChange(L"BABATCP"));
    EXPECT_FALSE(supportsStationNumberChange(L"ZEFOK"));
    EXPECT_THROW(supportsStationNumberChange(L"baba"), Domain::CoreExceptionNS::CoreException);
}
