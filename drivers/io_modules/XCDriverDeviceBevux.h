#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/framework/XCDriverDevice.h"

// "BEVUX", a pulse-reading energy meter on an RS-485 line (Modbus RTU):
// two unsigned 64-bit counters read in one exchange per cycle (CT1 as
// read, CT2 over 10 to the power of the configured decimals), its pulse
// set-up read and written by requests 1 and 2, a station number given by
// serial number (request 31), and CT1's increment per record from its STD
// history.
//
// Registers (read with function 4, written with function 16): 8 station;
// 96-97 serial; 262 pulse maximum width, 263 minimum width, 264 pulses
// in/out, 265 pulses per kWh, 266 transformer relation (1 when off), 267
// output pulse width, 268 speed index (0 = 9600, 1 = 19200, 2 = 38400 Bd);
// 1536-1539 counter 1, 1540-1543 counter 2; 3000-3002 the broadcast
// station assignment.
//
// Threads: the poll and store tick run in the line's polling thread,
// requests in an HTTP thread serialised with it by the line; the counters
// are fed under the driver mutex.
class XCDriverDeviceBevux : public XCDriverDevice {
public:
    XCDriverDeviceBevux();
    ~XCDriverDeviceBevux() override;
    static XCDriver* createBevux(int variant);

    const wchar_t* getType() const override { return L"BEVUX"; }

    // The base keys, then "params": "varDecimals" (0 to 9; outside, the
    // nearest), "varUniadesIndex", "varUniadesText", "varDescription",
    // "pulsesVisible" and "transEnabled".
    int loadConfig(const XmlNode* element) override;
    void applyUnits(const XmlNode* units) override;
    int start() override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    bool isBaudRateSupported(int speedCode) const override {
        return speedCode == 13 || speedCode == 14 || speedCode == 15;
    }
    bool canSetBaudRate() const override { return true; }

    int writePendingValues(XCDriverConnection*) override { return 1; }
    void onStoreTick(const XCDateTime& time) override { storeIfDue(time); }

    // 1 reads the pulse set-up, 2 writes it, 31 gives a station number by
    // serial number; the base's 29 and 30; 4097 for other types.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    double getCounterDivisor() const { return counterDivisor.load(); }
    bool isTransformerEnabled() const { return transformerEnabled.load(); }
    bool arePulsesVisible() const { return pulsesVisible.load(); }

protected:
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    bool createStdFile(const XCWString& path) override;

private:
    int readSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int setupStationNumberFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                     XmlDocument* document);
    bool writeSetupRegister(XCDriverConnection* line, int reg, uint16_t value);

    std::atomic<bool> pulsesVisible;
    std::atomic<bool> transformerEnabled;
    std::atomic<double> counterDivisor;
};
