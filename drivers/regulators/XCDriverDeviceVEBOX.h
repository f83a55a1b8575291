#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "foundation/sys/CMutex.h"

// The VEBOX power-factor regulator over Modbus RTU: a panel device that
// switches up to 12 capacitor steps and measures the network. It is
// recognised by its 48-bit serial number (registers 1301-1303, 807 x 10^9
// upward); a cycle of 32 reads of input registers takes the instantaneous
// values, the device's maxima and minima, the step connection counts, the
// temperature, the outputs, the alarms and the working state. The power
// values go to the plain or the N variables by the device's power-set
// register, scaled by the block's scale flags. After every store tick the
// device restarts its maxima and minima (register 1012) before the next
// read. Its set-up is read only; it takes a new speed and station.
class XCDriverDeviceVEBOX : public XCDriverDeviceAnalyser {
public:
    static const int kReadSteps = 32;

    XCDriverDeviceVEBOX();
    ~XCDriverDeviceVEBOX() override;

    const wchar_t* getType() const override { return L"VEBOX"; }
    int start() override;
    // The base reset, then the maxima and minima restart asked for.
    bool resetVariable(VariableHandle handle) override;
    // The serial number (one try); unless presence only, the firmware
    // (register 1000) and the model (1309). Status 66 for another serial.
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // The serial number with up to three tries: 0, 4100 no answer, 4104
    // another device, 4112 line not usable.
    int verifyIdentity(XCDriverConnection* line) override;
    // Whether the answer to a read of 1301-1303 holds a serial number of
    // this model: its integer quotient by 10^9 is 807.
    static bool isOwnSerialNumber(const XCModBusTransaction& answer);
    // 9600, 19200 and 38400 baud (termios codes 13, 14, 15).
    bool canSetBaudRate() const override { return true; }
    bool isBaudRateSupported(int speedCode) const override;
    // Registers 1121 (speed index) and 1124 (station): a new station (0 or
    // less keeps it) and speed (0 keeps the device's); a speed index the
    // device reports above 2 is written as 19200 baud. 1 when written or
    // nothing had to change, 0 for another speed code or a failed exchange.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    bool isRequestCommand(int type) const override { return false; }
    // The set-up as a "deviceCfg" document in 14 reads; 0, or 4100 at the
    // first read that failed (the document keeps what was read before it).
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // The set-up is read only.
    int writeSetup(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) override {
        return REQUEST_UNSUPPORTED;
    }
    // One month's records under the history mutex: two readings of this
    // driver never run at the same time.
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    // The model's text of register 1309: "110V", "230V", "400V" or "480V"
    // by bits 0-2, then ", 6 " or ", 12 " by the step bits 3-4.
    static const wchar_t* modelText(unsigned register1309);

    // What identification found: the voltage index (0 110 V, 1 230 V, 2
    // 400 V, 3 480 V) plus 4 for the 12-step model, -1 before; the step
    // bits of register 1309; the firmware of register 1000's high byte.
    int getModelIndex() const { return modelIndex.load(); }
    int getStepsFlag() const { return stepsFlag.load(); }
    int getFirmwareVersion() const { return firmwareVersion.load(); }
    // The connection counts are in thousands (register 1203's high byte 2).
    bool isThousandsFlag() const { return thousandsFlag.load(); }

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    // Steps 11 to 31 whose first register reads 20000: the device has no
    // data, the cycle ends there.
    bool holdsNoDataMarker(int step, const XCModBusTransaction& answer) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    // The maxima and minima restart: 1 written to register 1012 (function
    // 16, one try).
    bool sendPendingCommands(XCDriverConnection* line) override;
    const AnalyserIdentity& identity() const override;
    const char* stdFileName() const override { return "DrvVEBOX"; }
    // The scale items 320, 321, 392, 393, 418 and 495 after the store
    // period.
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    // Stored values read back as they are.
    const AnalyserHistoryTable* historyTable() const override;
    uint32_t blockSize() const override;

private:
    // One of the three parallel register blocks: instantaneous, maxima,
    // minima.
    struct Block {
        int base;
        uint32_t offset;
        int scaleRegister;
        uint32_t scaleCode;
    };
    static const Block kBlocks[3];
    void decodePowerWords(int b, const XCModBusTransaction& answer);
    void decodeCos(int b, const XCModBusTransaction& answer);
    void decodeVoltages(int b, const XCModBusTransaction& answer);
    void decodeCurrent(int b, const XCModBusTransaction& answer);
    void decodeScales(int b, const XCModBusTransaction& answer);
    // The distortion of the current: 0 while the current is 0.
    void decodeCurrentDistortion(uint32_t code, uint32_t currentCode, unsigned value);
    // The code offset of the power set the device reports (plain or N),
    // and of the other one.
    uint32_t setInUse() const;
    uint32_t setNotInUse() const;

    std::atomic<int> modelIndex;
    std::atomic<int> stepsFlag;
    std::atomic<int> firmwareVersion;
    std::atomic<bool> thousandsFlag;
    // Written and read by the polling thread only.
    int powerSetFlag;
    int cosType[3];
    // Per block: the raw active, reactive and apparent power words and the
    // raw current word.
    int rawBlockValues[3][4];
    CMutex historyMutex;
};
