#pragma once

#include "drivers/framework/XCDriverDevice.h"

class XCModBusTransaction;

// The NURIL protection relay over Modbus RTU. It is recognised by its
// serial number (holding registers 10000 and 10001, high word first; 901
// million to 901,999,999), reads its three readings and its state word in
// one request per cycle, and takes one of two commands by a forced value of
// its state word: each command sets one coil of the relay. Its set-up
// document holds the firmware version only; it keeps no records.
class XCDriverDeviceNURIL : public XCDriverDevice {
public:
    XCDriverDeviceNURIL();
    ~XCDriverDeviceNURIL() override;

    const wchar_t* getType() const override { return L"NURIL"; }
    // The base start, then the selection flags 2, 3 and 4. 1.
    int start() override;
    // One read of the serial number; with presenceOnly any answer will do.
    // Another serial number sets status 66.
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 4112 on a closed line; up to three reads of the serial number: 4100
    // without answer, 4104 for another device, 0 for a NURIL.
    int verifyIdentity(XCDriverConnection* line) override;
    // Writes a forced command of the state word as its coil. A value that
    // is no command is dropped without bus traffic; a failed write keeps the
    // command pending. 1, or 0 when the write failed.
    int writePendingValues(XCDriverConnection* line) override;
    // The framework's requests, then the set-up read (1). Writing a set-up
    // is not supported (4097).
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // "deviceCfg" holding "information" holding "version": the text of the
    // six data bytes of registers 1400 to 1402, up to the first zero byte.
    // 0, or 4100 without answer.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    // Writes the new station number (its low byte; the present one for 0
    // or less) into register 0. 1 when written.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // The relay speaks at 19200 baud only.
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 14; }
    bool canSetBaudRate() const override { return false; }
    // No records, no history: nothing to add.
    bool queryHistory(HistoryRecordSet&, const XCDateTime&, const XCDateTime&) override { return false; }

    // The serial numbers of the NURIL relays.
    static bool isNurilSerial(uint32_t serial) { return serial / 1000000u == 901u; }

protected:
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;

private:
    // Reads the serial-number registers up to `tries` times; false when no
    // read was answered.
    bool readSerial(XCDriverConnection* line, int tries, uint32_t& serial);
};
