#pragma once

#include "drivers/framework/XCDriverDevice.h"

class XCModBusTransaction;

// The LoRa measuring module "PEKUN" (identifier 551 in input registers
// 13800-13801): up to eight radio current sensors of four channels each,
// and its own voltage, current, power, temperatures and current loop, read
// in an eight-step poll cycle and stored in the monthly STD file. Device
// requests read and write its radio and measuring set-up.
class XCDriverDevicePEKUN : public XCDriverDevice {
public:
    static const int kIdentifier = 551;

    XCDriverDevicePEKUN();
    ~XCDriverDevicePEKUN() override;

    const wchar_t* getType() const override { return L"PEKUN"; }
    int start() override;
    void onStoreTick(const XCDateTime& time) override { storeIfDue(time); }
    // "unit?name=A?" sets the display format of every sensor's currents and
    // average currents, "unit?name=AP?" that of their powers and average
    // powers.
    void applyUnits(const XmlNode* units) override;

    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    // Station (one register) and speed code (two registers) in one write of
    // holding registers 14000-14002.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    bool isBaudRateSupported(int speedCode) const override {
        return speedCode == 12 || speedCode == 13 || speedCode == 14;
    }
    bool canSetBaudRate() const override { return false; }

    bool createStdFile(const XCWString& path) override;
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    bool isSensorPresent(int sensor) const { return sensorPresent[sensor]; }
    // The pause after each set-up write (tests shorten it).
    static void setWritePauseMs(uint32_t ms);

protected:
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;

private:
    bool readInputs(XCModBusTransaction& answer, XCDriverConnection* line, int first, int count, int tries);
    bool readBits(XCModBusTransaction& answer, XCDriverConnection* line, int first, int count);
    bool pollStepRead(XCDriverConnection* line, int step);
    void setValue(uint32_t code, double value);
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    bool sensorPresent[8];
};
