#pragma once

#include <cstdint>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// The Munin single-phase panel power analyser (type "HURUD") on an RS-485
// line (Modbus RTU). Its serial number / 100000 is 8010. A four-quadrant
// device (register 1004 not 0) measures both directions of active power; a
// two-quadrant one only the positive, and its negative variables are
// disabled. Firmware 13 and later has a digital output (register 2020),
// forceable when the output is in manual mode. Every write is one register
// with function 6; a new set-up is applied with 0xFF00 to register 2000.
// Its tables drive the analyser frame.
class XCDriverDeviceMunin;

// A new Munin driver, for the factories.
XCDriverDevice* createDriverDeviceMunin();

class XCDriverDeviceMunin : public XCDriverDeviceAnalyser {
public:
    // The serial number / 100000 of the model.
    static constexpr uint32_t kSerialCode = 8010;
    // A set-up document value its register cannot hold.
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;

    XCDriverDeviceMunin();
    ~XCDriverDeviceMunin() override;

    const wchar_t* getType() const override { return L"HURUD"; }
    int start() override;
    // MDI and MDMX are reset in the table only; any other variable also asks
    // the device to reset its maxima and minima before the next read.
    bool resetVariable(VariableHandle handle) override;
    // RPE takes only the commands its enumeration offers; other variables as
    // the base.
    bool forceVariable(XCVSVariable* variable, const XCValue& value) override;
    int writePendingValues(XCDriverConnection* line) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 0 this model, 4104 another, 4100 no answer, 4112 line not usable.
    int verifyIdentity(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // 1 reads the set-up, 2 writes it, 4 resets the maximum demand (8 to
    // register 2010), each after the identity check; others as the base.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

    // Registers 10000-10001 (3 tries): 0 with the serial number / 100000,
    // 4100 without an answer, 4112 when the line is not usable.
    int readSerialCode(XCDriverConnection* line, uint32_t& code);
    // Holding register 9000 (3 tries): 10.0 without an answer; 13 is 13.1
    // when input register 2020 answers, else 13.0; any other number as it is.
    double readFirmwareVersion(XCDriverConnection* line);
    // One register written with function 6 (3 tries); 0 or 4100.
    int sendCommand(XCDriverConnection* line, int address, uint16_t value);
    // The quantity the device's maximum demand follows (its code 3 is the
    // active power, any other the current): the record code of header item
    // 391 and the unit and formats of MDI and MDMX.
    void applyMaxDemandQuantity(unsigned deviceCode);

    int getMdQuantityCode() const { return mdQuantityCode; }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    int extremeRegister(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    bool sendPendingCommands(XCDriverConnection* line) override;
    const char* stdFileName() const override { return "DrvMunin"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    void conditionalUnitCodes(const AnalyserUnitEntry& entry, std::vector<uint32_t>& codes) const override;
    uint32_t blockSize() const override { return 12; }
    const AnalyserHistoryTable* historyTable() const override;

private:
    // One register of input registers (3 tries).
    bool readInputRegister(XCDriverConnection* line, int address, uint16_t& value);
    // A value with a negative counterpart: the one the sign asks for gets
    // |value| (or the value itself when keepSign), the other 0.
    void samplePair(uint32_t plain, double value, bool negative, bool keepSign);
    void sample(uint32_t code, double value);
    // Enables or disables the 21 variables of the negative direction.
    void enableNegativeVariables(bool enabled);

    int mdQuantityCode;
    double maxActivePower;
    double minActivePower;
};
