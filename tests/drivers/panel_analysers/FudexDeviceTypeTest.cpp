#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../../foundation/text/StcFixture.h"
#include "../framework/StoreTestSupport.h"

#include "drivers/framework/XCDriverConnectionParking.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_analysers/XCDriverDeviceFUDEX.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/codec/Crc16Modbus.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

// Request 60 on a scripted in-process line: a device that answers only at
// 9600 bit/s, which a pty pair cannot show (it ignores speeds). The speeds
// tried follow the program's baud-search switches; the progress text comes
// from the language table, whatever conversions it holds.

namespace {

// A line with a configured speed; a device on it answers the serial-number
// read only while the line runs at 9600 bit/s (code 13). Opening the line
// applies the configured speed, as a serial port does.
class ScriptedSpeedLine : public XCDriverConnectionParking {
public:
    explicit ScriptedSpeedLine(int configured) : configured(configured), speed(configured) {}
    const wchar_t* getType() const override { return L"COM_SCRIPTED"; }
    int isOpen() override { return opened ? 1 : 0; }
    int open() override {
        opened = true;
        speed = configured;
        return 1;
    }
    void close() override { opened = false; }
    int isLineReady() override { return opened ? 1 : 0; }
    int matchesLineConfig() override { return 6; }
    void setLineParameters(int speedCode, int, int, int) override {
        speed = speedCode;
        tried.push_back(speedCode);
        if (progress)
            descriptions.push_back(progress->getDescriptionXml());
    }
    void execute(XCDeviceTransaction* transaction, bool) override {
        const uint8_t* f = transaction->getFrame();
        const bool serialRead = f[1] == 4 && ((f[2] << 8) | f[3]) == 10000 && ((f[4] << 8) | f[5]) == 2;
        if (!opened || speed != 13 || !serialRead) {
            transaction->setStatus(XCDeviceTransaction::TIMEOUT);
            return;
        }
        uint8_t answer[9] = {f[0],
                             4,
                             4,
                             static_cast<uint8_t>(serial >> 24),
                             static_cast<uint8_t>(serial >> 16),
                             static_cast<uint8_t>(serial >> 8),
                             static_cast<uint8_t>(serial),
                             0,
                             0};
        const uint16_t crc = crc16Modbus(answer, 7);
        answer[7] = static_cast<uint8_t>(crc & 0xFF);
        answer[8] = static_cast<uint8_t>(crc >> 8);
        transaction->feedSerialAnswer(answer, 9);
    }

    const int configured;
    int speed;
    bool opened = false;
    uint32_t serial = 1171234567u;
    std::vector<int> tried;
    // The progress block whose description is taken at each speed set.
    XCHttpTaskProgress* progress = nullptr;
    std::vector<std::string> descriptions;
};

// A line on which nothing answers.
struct QuietSpeedLine : ScriptedSpeedLine {
    explicit QuietSpeedLine(int configured) : ScriptedSpeedLine(configured) {}
    void execute(XCDeviceTransaction* t, bool) override { t->setStatus(XCDeviceTransaction::TIMEOUT); }
};

TEST(FudexDeviceType, TheCompactAnalyserIsFoundAtItsSpeedAndTheLineKeepsItsOwn) {
    ScriptedSpeedLine line(14);
    ASSERT_EQ(1, line.open());
    XCDriverDeviceFUDEX fudex(0);
    XmlDocument document;
    XCHttpTaskProgress progress;
    EXPECT_EQ(0, fudex.deviceRequest(&line, 60, &progress, &document));
    ASSERT_NE(nullptr, document.getRoot());
    EXPECT_EQ(std::wstring(L"deviceType"), std::wstring(document.getRoot()->getName().data()));
    XCWString type;
    document.getRoot()->getChildText(type, L"type", L"");
    EXPECT_TRUE(type.equals(L"BATOL"));
    EXPECT_EQ((std::vector<int>{14, 13}), line.tried);
    // Back at the line's own speed, open, for the other devices on it.
    EXPECT_EQ(14, line.speed);
    EXPECT_EQ(1, line.isOpen());

    // A device of the family itself gives an empty document; no device at
    // any speed gives 4100 with every speed tried, the line again at its own.
    line.serial = 3981234567u;
    EXPECT_EQ(0, fudex.deviceRequest(&line, 60, &progress, &document));
    EXPECT_EQ(nullptr, document.getRoot()->findNode(L"type"));
    XCDriverDeviceFUDEX other(0);
    struct Quiet : ScriptedSpeedLine {
        Quiet() : ScriptedSpeedLine(11) {}
        void execute(XCDeviceTransaction* t, bool) override { t->setStatus(XCDeviceTransaction::TIMEOUT); }
    } quiet;
    quiet.open();
    EXPECT_EQ(4100, other.deviceRequest(&quiet, 60, &progress, &document));
    EXPECT_EQ((std::vector<int>{14, 13, 12, 11, 9}), quiet.tried);
    EXPECT_EQ(11, quiet.speed);

    // Only the FUDEX type detects; KIGIR and BERED answer 4104.
    for (int variant : {1, 2}) {
        XCDriverDeviceFUDEX kigir(variant);
        line.serial = 1171234567u;
        EXPECT_EQ(4104, kigir.deviceRequest(&line, 60, &progress, &document));
        EXPECT_EQ(14, line.speed);
    }
}

// The speeds tried follow the program's baud-search switches for 19200,
// 9600 and 4800 bit/s; with none of the three on, the whole list is tried,
// as without a program set-up.
TEST(FudexDeviceType, TheSpeedsTriedFollowTheBaudSearchSwitches) {
    DataFolder data;
    XCTelvaroSetup& setup = *data.setup;
    const std::vector<int> all = {14, 13, 12, 11, 9};
    const struct {
        const char* switches;
        std::vector<int> tried;
    } cases[] = {
        {"", {14, 13, 12}}, // every switch on, as the set-up starts
        {"bps4800=T&bps9600=T", {13, 12}},
        {"bps4800=F&bps19200=T", {14}},
        {"bps4800=F&bps38400=T&bps115200=T", all},
        {"bps4800", all},
    };
    XCHttpTaskProgress progress;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        setup.setBaudSearchFromText(c.switches);
        QuietSpeedLine line(11);
        ASSERT_EQ(1, line.open());
        XCDriverDeviceFUDEX fudex(0);
        XmlDocument document;
        EXPECT_EQ(4100, fudex.deviceRequest(&line, 60, &progress, &document));
        EXPECT_EQ(c.tried, line.tried);
        EXPECT_EQ(11, line.speed);
        EXPECT_EQ(1, line.isOpen());
    }

    // A device at 9600 bit/s is missed while that switch is off, and found
    // once it is on; either way the line ends at its own speed.
    XCDriverDeviceFUDEX fudex(0);
    XmlDocument document;
    ScriptedSpeedLine line(12);
    ASSERT_EQ(1, line.open());
    setup.setBaudSearchFromText("bps4800=T&bps19200=T");
    EXPECT_EQ(4100, fudex.deviceRequest(&line, 60, &progress, &document));
    EXPECT_EQ((std::vector<int>{14, 12}), line.tried);
    EXPECT_EQ(12, line.speed);
    line.tried.clear();
    setup.setBaudSearchFromText("bps4800=F&bps9600=T");
    EXPECT_EQ(0, fudex.deviceRequest(&line, 60, &progress, &document));
    EXPECT_EQ(std::vector<int>{13}, line.tried);
    ASSERT_NE(nullptr, document.getRoot());
    XCWString type;
    document.getRoot()->getChildText(type, L"type", L"");
    EXPECT_TRUE(type.equals(L"BATOL"));
    EXPECT_EQ(12, line.speed);
}

// The progress text at each speed is the language text filled with the
// speed in bit/s. A text with conversions other than one integer, or one
// longer than a description holds, is data: copied as it stands, cut at 511
// characters, and the request goes on to its answer.
class FudexDeviceTypeText : public StcFixture {};

TEST_F(FudexDeviceTypeText, TheProgressTextIsFilledSafely) {
    const std::string longTail(600, 'x');
    const struct {
        std::string text;
        std::vector<std::string> shown; // at 19200, then at 9600 bit/s
    } cases[] = {
        {"Suche mit %d bit/s", {"Suche mit 19200 bit/s", "Suche mit 9600 bit/s"}},
        {"%s%n%s", {"%s%n%s", "%s%n%s"}},
        // The speed goes to the first conversion, which is no integer one.
        {"%n%d%p%s%1025d%%", {"%n%d%p%s%1025d%", "%n%d%p%s%1025d%"}},
        {"%d " + longTail, {"19200 " + longTail.substr(0, 505), "9600 " + longTail.substr(0, 506)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string table =
            make("fudex.stc", "{\"entries\": [{\"id\": 35093, \"text\": \"" + c.text + "\"}]}");
        ASSERT_TRUE(loadLanguageTable(table.c_str(), nullptr));
        XCHttpTaskProgress progress;
        ScriptedSpeedLine line(14);
        line.progress = &progress;
        ASSERT_EQ(1, line.open());
        XCDriverDeviceFUDEX fudex(0);
        XmlDocument document;
        EXPECT_EQ(0, fudex.deviceRequest(&line, 60, &progress, &document));
        ASSERT_NE(nullptr, document.getRoot());
        EXPECT_NE(nullptr, document.getRoot()->findNode(L"type"));
        ASSERT_EQ(2u, line.descriptions.size());
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ("<textStr>" + c.shown[i] + "</textStr>", line.descriptions[i]);
    }
}

} // namespace
