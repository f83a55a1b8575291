#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "drivers/charge_points/XCDriverDeviceBaseCharge.h"
#include "drivers/charge_points/XCDriverSimulated.h"

class XCModBusTransaction;
class XCValue;
class XCVSVariable;
class XCVirtualFile;

// The MEKES charge point: up to six plugs behind one Modbus RTU station,
// read with function 4 and written with function 16.
//
// Per plug p a block of 12 input registers from 12*(p-1) (energy, partial
// energy and power as 32-bit counts of 0.001, vehicle and auxiliary flags,
// a state bit, the tag); the outputs of all plugs at 72..77. A poll cycle
// reads the blocks of the installed plugs, then the outputs, and then
// works out each plug's state. Commands are forced variables: DO<p> (72+),
// RST<p>P (78+), the pair switches ONOFF<n> (84+), RST<p> (87+); the
// reservation data (RESERVED, SERIAL, dates, credits) are kept in memory
// and in the charge point's ".xaux" file, and switching a charge's output
// off writes the charge's record into the month's ".mekes" file.
//
// Identification reads the serial number (906000000 to 906999999), the
// firmware text and the plug count. The driver also runs without a device
// on the simulator line, where forced AE1, API1 and CC1 become its values.
class XCDriverDeviceMEKES : public XCDriverDeviceBaseCharge, public XCDriverSimulated {
public:
    enum : int {
        kRegPlugBlock = 12,
        kRegOutputs = 72,
        kRegResetP = 78,
        kRegSwitches = 84,
        kRegReset = 87,
        kRegSpeed = 1000,
        kRegSerial = 10000,
        kRegFirmware = 10002,
        kRegPlugs = 10005,
        kModelCode = 906,
        kMaxPlugs = 6,
        // The error of a plug whose device stopped answering.
        kErrorNoAnswer = 0x2000,
    };

    XCDriverDeviceMEKES();
    ~XCDriverDeviceMEKES() override;

    const wchar_t* getType() const override { return L"MEKES"; }

    // The device keys, then the plug configuration of the ".xaux" file.
    int loadConfig(const XmlNode* element) override;
    // The device start, the plug records and values of the ".xaux" file,
    // EXIST1 and ENABLE1 0, the selection flags. 1.
    int start() override;
    // Saves the plug values.
    void stop() override;

    int pollStep(XCDriverConnection* line) override;
    // 1 when every write of the pass went through, else 0.
    int writePendingValues(XCDriverConnection* line) override;
    // The auxiliary inputs of the installed plugs, then the pending writes.
    // 2.
    int prepareCycle(XCDriverConnection* line) override;
    void onStoreTick(const XCDateTime& time) override { storeIfDue(time); }

    int simulatedPollStep(XCDriverConnection* line) override { return simulatedPollStep(); }
    int simulatedPrepareCycle(XCDriverConnection* line) override { return simulatedPrepareCycle(); }
    int simulatedWritePendingValues(XCDriverConnection* line) override {
        return simulatedWritePendingValues();
    }
    int simulatedRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                         XmlDocument* document) override {
        return simulatedRequest(type, progress, document);
    }
    int simulatedStart() override;
    int simulatedPollStep() override;
    int simulatedPrepareCycle() override;
    int simulatedWritePendingValues() override;
    int simulatedRequest(int type, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int simulatedReadSetup(XCHttpTaskProgress* progress, XmlDocument* document) override;
    int simulatedExtra(int value) override { return 0; }

    // The device requests of the base; 1 the information block ("version",
    // "model").
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // 4800 to 57600 baud.
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    // Going out of reach (a time-out, a line that cannot be used) keeps the
    // values published: nothing is invalidated.
    bool getVariableCodes(std::vector<uint32_t>& codes) override;

    void writeDescriptionXml(XCString& out) override;
    // The device description; a one-plug device also names its charge
    // records (TMEKES1) as direct variables when asked for bit 18.
    void writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) override;

    // ---- records and history ----
    bool createStdFile(const XCWString& path) override;
    bool createVirtualFile(const XCWString& path) override;
    // The counters and powers from the STD files, the charge records
    // (TMEKES<p>) from the ".mekes" files.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;
    // The charge records of one month's file in [from, to).
    bool readChargeRecordFile(HistoryRecordSet& records,
                              const std::vector<HistoryRecordSet::Requested>& charges, const XCDateTime& from,
                              const XCDateTime& to, const wchar_t* path);
    // "unit?name=AP?" gives API<p>, "unit?name=AE?" AE<p>, AEP<p> and
    // TMEKES<p> their display factor and decimals.
    void applyUnits(const XmlNode* units) override;
    // Writes the record of plug p's charge into the month file of its begin
    // date; false when the charge has no tag, a date is missing, the driver
    // is not historic or the file cannot be written. The caller holds
    // driverMutex.
    bool writeChargeRecord(int plug);

    // ---- plugs ----
    int getInstalledPlugs() override { return plugsNumber; }
    int getPlugState(int plug) override;
    bool isPlugUnavailable(int index) override;
    void setPlugNumber(int plug, int number) override;
    bool isChargeEnding(int plug) override;

    int writePlugInfoXmlById(XCString& out, const XCWString& plugId) override;
    int writePlugInfoXml(XCString& out, int plug) override;
    int writePlugStateXmlById(XCString& out, const XCWString& plugId) override;
    int writePlugStateXml(XCString& out, int plug) override;
    int writeChargeInfoXmlById(XCString& out, const XCWString& plugId) override;
    int writeChargeInfoXml(XCString& out, int plug) override;
    int writeChargeStateXmlById(XCString& out, const XCWString& plugId) override;
    int writeChargeStateXml(XCString& out, int plug) override;

    int enablePlugById(const XCWString& id) override;
    int enablePlug(int plug) override;
    int disablePlugById(const XCWString& id, int mode) override;
    int disablePlug(int plug, int mode) override;
    int resetPlugById(const XCWString& id) override;
    int resetPlug(int plug) override;
    int reservePlugForTagById(const XCWString& id, const XCWString& tag) override;
    int reservePlugForTag(int plug, const XCWString& tag, int extra) override;
    int stopChargeById(const XCWString& id, int reason) override;
    int stopCharge(int plug, int reason) override;

    // The plug's state (and WORK_STATE<p>); a state other than -1 clears
    // its error.
    void setMekesPlugState(int plug, int state);
    // State -1 with the error code.
    void setPlugError(int plug, int code);
    int getPlugError(int plug) const;

    // The tag number of a tag text: its last eight characters as upper-case
    // hexadecimal digits; 0 for an empty text.
    static double tagNumber(const XCWString& tag);
    // The pair switch of a plug: ONOFF1 for plugs 1 and 2, 2 for 3 and 4, 3
    // for 5 and 6.
    static int switchOfPlug(int plug) { return (plug + 1) / 2; }

    int getFirmwareVersion() const { return firmwareVersion; }
    int getDevicePlugs() const { return devicePlugs; }

private:
    // Reads and writes of the driver's variables; the callers hold
    // driverMutex.
    XCVSVariable* plugVariable(uint32_t group, int plug) const;
    double plugValue(uint32_t group, int plug) const;
    void setPlugValue(uint32_t group, int plug, double value);
    void invalidatePlugValue(uint32_t group, int plug);
    // Under driverMutex.
    double lockedPlugValue(uint32_t group, int plug);
    // The variable's value by name ("%ls%d") as the charge services read
    // it: a number only from a real value, 0 otherwise.
    double readNamed(const wchar_t* group, int plug);
    XCWString readNamedText(const wchar_t* group, int plug);
    // Forces the variable by name (a variable that cannot be forced gets
    // the value); false without a handle or when refused.
    bool forceNamed(const wchar_t* group, int plug, const XCValue& value);
    bool forceNamedDouble(const wchar_t* group, int plug, double value);
    bool hasNamed(const wchar_t* group, int plug);

    bool readInputs(XCDriverConnection* line, XCModBusTransaction& t, int first, int count, int tries);
    // Enables the per-plug variables of the installed plugs and the pair
    // switches they use; disables the others. The caller holds driverMutex.
    void enableInstalledPlugs();
    void decodeBlock(int step, const XCModBusTransaction& t);
    void evaluatePlugStates();
    int readInformation(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    // The ".xaux" file.
    XCWString auxPath() const;
    bool readPlugConfiguration();
    void writePlugConfiguration();
    void synchronisePlugConfiguration();
    void savePlugValues();
    bool restorePlugValues();
    void appendPlugHead(XCString& out, int plug);

    // The simulated values under driverMutex, then the time of the reading.
    int simulatedReading();

    // Written by the poll thread (and the configuration load), read by
    // requests.
    std::atomic<int> firmwareVersion;
    std::atomic<int> modelCode;
    std::atomic<int> devicePlugs;
    int maximumPower;
    int connection;
    std::atomic<bool> plugDisabled[kMaxPlugs];
    std::atomic<int> plugError[kMaxPlugs];
    std::atomic<int> plugNumber[kMaxPlugs];
};
