#pragma once

#include <atomic>

#include "drivers/framework/XCDriverDevice.h"

class XCModBusTransaction;

// The temperature and humidity sensor "FOLEN", a Modbus RTU device on a
// serial line. Each poll reads temperature, relative humidity, dew point
// and absolute humidity (floats from holding register 7002) and feeds the
// period's average, maximum and minimum of each, temperatures and dew
// points also in °F. A temperature below absolute zero is refused (logged
// when it begins, not on every poll) while the other quantities are taken.
// Records go to the device's monthly TVF file; history rows are dated at
// the end of each record's period, rounded down to 5 seconds.
class XCDriverDeviceFOLEN : public XCDriverDevice {
public:
    static const int kIdentifierRegister = 4000;
    static const int kAverageTimeRegister = 4005;
    static const int kMeasureRegister = 7002;

    XCDriverDeviceFOLEN();
    ~XCDriverDeviceFOLEN() override;

    bool resetVariable(VariableHandle handle) override;
    int start() override;
    const wchar_t* getType() const override { return L"FOLEN"; }
    void onStoreTick(const XCDateTime& time) override { storeIfDue(time); }
    void applyUnits(const XmlNode* units) override;

    // The device base first (speed search, station change); then 1 reads
    // and 2 writes the averaging time after the identity check.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    // Station 1..247 (0 keeps it) and speed code 12 to 15 or 4097 (0 keeps
    // it) in one write of registers 4001 to 4004.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }

    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    // °F of a temperature in °C.
    static double fahrenheit(double celsius) { return celsius * 180.0 / 100.0 + 32.0; }

protected:
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    // The periodic record goes to the month's TVF file.
    void writeStdRecord(const XCDateTime& time) override;
    unsigned recordFileKind() const override;
    void onRecordStored(const XCDateTime& time, const XCTimeSpan& period,
                        const std::vector<StoreSnapshotEntry>& snapshot) override;

private:
    bool readIdentifier(XCDriverConnection* line, int& identifier);
    bool readHolding(XCModBusTransaction& answer, XCDriverConnection* line, int first, int count, int tries);
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    std::atomic<bool> resetPending;
    // A temperature below absolute zero is being read: logged once.
    bool temperatureRefused;
};
