#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "drivers/framework/XCDriverDevice.h"

class XCModBusTransaction;

// The radio gateway "RF-GATEWAY", a Modbus RTU device on a serial line that
// collects the readings of battery radio sensors. Each poll asks the
// gateway to prepare its readings (command registers 30-31), reads its
// record area (input registers from 4096: the area's length, then records
// of 18 registers) and hands each reading with a new sequence number to the
// radio sensor managers. The gateway's store tick is passed on to every
// manager, which stores its sensors' records.
class XCDriverDeviceRFGateway : public XCDriverDevice {
public:
    static const int kAreaLengthRegister = 4096;
    static const int kFirstRecordRegister = 4098;
    static const int kWindowRegisters = 120;
    static const int kReadingLength = 18;

    XCDriverDeviceRFGateway();
    ~XCDriverDeviceRFGateway() override;

    int saveConfig(XmlNode* element) const override;
    int start() override;
    void onStoreTick(const XCDateTime& time) override;
    const wchar_t* getType() const override { return L"RF-GATEWAY"; }

    // The device base first; then 1 reads the serial number and version and
    // 31 gives the gateway with the serial in the document a new station.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // The pause between the command and the read of the record area (tests
    // shorten it).
    static void setPrepareWaitMs(uint32_t ms);

protected:
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;

private:
    // A window of the record area as read: its first register and values.
    struct Window {
        int first = 0;
        std::vector<int> registers;
        bool holds(int address, int count) const {
            return address >= first && address + count <= first + static_cast<int>(registers.size());
        }
        uint32_t u32(int address) const {
            return (static_cast<uint32_t>(registers[address - first]) << 16) |
                   static_cast<uint32_t>(registers[address - first + 1]);
        }
        float f32(int address) const;
    };
    bool readWindow(XCDriverConnection* line, int first, Window& window);
    void takeReading(const Window& window, int record);
    int assignStation(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    // Per sensor serial, the sequence number of the last reading handed on.
    std::map<uint32_t, uint32_t> sequences;
};
