#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCRadioBridgeDevice.h"

class XCModBusTransaction;

// The LoRa-to-RS-485 bridge "ZUJUS+". A master bridge sits on the server's
// own line and forwards Modbus frames over the radio to slave bridges, where
// the wireless sensors and measuring modules hang as ordinary stations.
// Each poll reads the bridge's status block (holding registers 0-107); the
// radio mode and frequency plan read there give the time a request takes on
// the air, which the line waits after each request to a station behind the
// radio. The line also switches the master bridges' link register (106)
// around its scan of which stations answer directly.
class XCDriverDeviceBRIDGELR : public XCDriverDevice, public XCRadioBridgeDevice {
public:
    static const int kIdentifier = 552;
    static const int kBlockRegisters = 108;
    static const int kLinkRegister = 106;

    XCDriverDeviceBRIDGELR();
    ~XCDriverDeviceBRIDGELR() override;

    const wchar_t* getType() const override { return L"ZUJUS+"; }
    // The device keys, then "modeOP" ("Slave" by default; any other text is
    // master).
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    int start() override;
    int writePendingValues(XCDriverConnection* line) override;
    void onStoreTick(const XCDateTime& time) override { storeIfDue(time); }

    // The device base first; then 1 reads and 2 writes the set-up after the
    // identity check, 4 is not supported.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    // Station and speed index in one write of registers 14-17.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    bool createStdFile(const XCWString& path) override;

    // ---- what the bridge line asks ----
    bool isRadioMaster() const override { return operatingMode.load() == 1; }
    int getAllStationsMode() const override { return busyModbus.load(); }
    int radioFrameTime(int n) override { return airtimeWaitMs(n); }
    int radioWaitForRequest(XCDeviceTransaction* transaction) override {
        return transactionWaitMs(transaction);
    }
    int setSetupMode(XCDriverConnection* line, int pass) override { return setLinkFlag(line, pass); }

    // Milliseconds to wait for a radio exchange whose request has `length`
    // bytes; 0 for a slave bridge or radio settings out of range.
    int airtimeWaitMs(int length);
    // 0 for a request to the bridge's own station, else the airtime wait of
    // the request's length.
    int transactionWaitMs(XCDeviceTransaction* transaction);
    // Writes flag XOR 1 into the link register (3 tries), pauses and keeps
    // the flag; 1 on success, 0 when the write failed.
    int setLinkFlag(XCDriverConnection* line, int flag);
    // Firmware 2.14 or later (register 5: major in the high byte) keeps the
    // bus busy mode in register 107.
    static bool supportsBusyModbus(int version);

    // Milliseconds of radio time for a request of `length` bytes in uplink
    // mode `mode` (0-9) and frequency plan `plan` (0-8): the LoRa time on
    // air (preamble of 8 symbols, explicit header, CRC, coding rate 4/5),
    // the silence the plan's duty cycle asks for, and twice the time on air
    // for the answer's way back. 0 for a mode or plan out of range.
    static int airtimeMs(int mode, int plan, int length);

    int getOperatingMode() const { return operatingMode.load(); }
    int getLinkFlag() const { return linkFlag.load(); }
    // The pause after each write to the bridge (tests shorten it).
    static void setWritePauseMs(uint32_t ms);

private:
    bool readBlock(XCModBusTransaction& answer, XCDriverConnection* line, int tries);
    // Takes the radio indices, the operating mode, the link flag and the
    // bus busy mode from a status block read.
    void takeStatusBlock(const XCModBusTransaction& answer);
    // Stores the operating mode and, when its text changes, writes "modeOP"
    // into the application document.
    void storeOperatingMode(int32_t mode);
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    // One write attempt of writeSetup; false abandons the attempt, with
    // refused set for a value that does not fit its register. checkOnly
    // parses every changed value and writes nothing.
    bool writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress, const XmlNode* rs485,
                           const XmlNode* lora, bool& refused, bool checkOnly);
    bool writeRegisters(XCDriverConnection* line, int first, int count, const uint8_t* data);

protected:
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;

private:
    std::atomic<int32_t> operatingMode;
    std::atomic<int32_t> modeU;
    std::atomic<int32_t> modeD;
    std::atomic<int32_t> freqU;
    std::atomic<int32_t> freqD;
    std::atomic<int32_t> busyModbus;
    std::atomic<int> linkFlag;
    // The "modeOP" text last loaded or written into the application.
    XCWString modeText;
};
