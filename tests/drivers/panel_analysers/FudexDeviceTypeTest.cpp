#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "drivers/framework/XCDriverConnectionParking.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_analysers/XCDriverDeviceFUDEX.h"
#include "foundation/codec/Crc16Modbus.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

// Request 60 on a scripted in-process line: a device that answers only at
// 9600 bit/s, which a pty pair cannot show (it ignores speeds).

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

} // namespace
