#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "drivers/charge_points/XCDriverDeviceBaseCharge.h"
#include "foundation/time/XCDateTime.h"

class XCModBusTransaction;
class XCStdFile;
class XCVSVariable;

// The ZM charge point: a two-plug charging post with coin or pulse payment,
// a Modbus RTU slave read with function 4 and written with function 16 at
// the same register numbers.
//
// A poll cycle reads up to 14 register blocks (the two plug blocks, the
// price, serial numbers, the registers of the charging-mode-3 plugs, the
// charge outputs, the authorisation marks, the out-of-service bits), then
// works out each plug's state. A charge the device did not authorise
// itself has its tag checked once against this server's own HTTP service;
// a refused tag stops the charge. A finished charge leaves one record in
// the month's charge file; a charge still open is kept in the charge
// point's ".xaux" file, so it survives a restart.
//
// What the device offers depends on its firmware: 4 the payment set-up,
// 4.02 the price, serial numbers and remote commands, 5 the charging-mode-3
// registers, 6.08 the stop registers.
class XCDriverDeviceZM : public XCDriverDeviceBaseCharge {
public:
    enum : int {
        kRegPlugBlock = 12,
        kRegOutputs = 72,
        kRegStop = 135,
        kRegOpenCover = 153,
        kRegRemoteAction = 156,
        kRegReduction = 174,
        kRegSpeed = 1000,
        kRegWorkModes = 1005,
        kRegMode3 = 1008,
        kRegPlugs = 1011,
        kRegPulses = 1015,
        kRegSerial = 10000,
        kRegFirmware = 10002,
        kModelCode = 910,
        kPlugs = 2,
        kPollSteps = 14,
    };

    // The charge of a plug as the driver keeps it between poll cycles.
    struct ChargePlugRecord {
        // -1 not known, 0 no open charge, 1 a charge is open.
        int chargeState = -1;
        XCDateTime chargeBegin;
        double chargeTag = 0.0;
        // SERIAL<n> at the charge's begin; -1 when the device has none.
        double chargeSerial = 0.0;
        // The tag of the next charge still awaits its check.
        uint8_t authorizationPending = 1;
        // The current charge's tag was accepted.
        uint8_t authorized = 0;
    };

    XCDriverDeviceZM();
    ~XCDriverDeviceZM() override;

    const wchar_t* getType() const override { return L"ZM"; }

    // The charge-point base's start, the open charges of the ".xaux" file,
    // the selection flags. 1.
    int start() override;
    // Saves the open charges.
    void stop() override;

    int pollStep(XCDriverConnection* line) override;
    // 1 when every pending write went through, else 0.
    int writePendingValues(XCDriverConnection* line) override;
    void onStoreTick(const XCDateTime& time) override { storeIfDue(time); }

    // The base's requests; 1 reads, 2 writes the payment set-up.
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

    // ---- set-up ----

    // Reads the plug count (register 1011 bit 3: two plugs). False without
    // an answer.
    bool readPlugsNumber(XCDriverConnection* line);
    // The payment set-up into a "deviceCfg" document: 0, or 4100 at the
    // first exchange that failed.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    // Writes the entries of "deviceCfg/information" the firmware knows: 0,
    // or 4100 at the first exchange that failed (what was written before
    // stays written).
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    // ---- the ".xaux" file: the open charges, beside the base's records ----

    int saveAuxFile();
    int loadAuxFile();

    // ---- records and history ----

    bool createStdFile(const XCWString& path) override;
    bool createVirtualFile(const XCWString& path) override;
    // AE<n>, API<n> and the readings at the start and the end of each
    // period (AE<n>B, AE<n>E) from the STD files, the charge records
    // (TMEKES<n>) from the charge files.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    bool loadStdRecords(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& requested,
                        XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
    bool loadChargeRecords(HistoryRecordSet& records,
                           const std::vector<HistoryRecordSet::Requested>& requested, const XCDateTime& from,
                           const XCDateTime& to, const wchar_t* path);

    // ---- tag authorisation and charges (end of every poll cycle) ----

    // Asks this server's own service whether the tag may charge here: at
    // most three calls; any failure or unexpected answer refuses.
    bool authorizeTag(double tag);
    void checkTagAuthorizations();
    void updateCharges();
    // The record of plug index i's finished charge; false when a date is
    // missing, the tag is 0 or the file cannot be written.
    bool storeChargeRecord(int index);

    // The body of the authorisation request for a tag: root
    // "authorizationRequest" with "tag" (ten upper-case hexadecimal digits
    // of the tag's low 32 bits, empty for 0) and "device" ("id", "name").
    XCString authorizationRequestText(double tag) const;
    // Whether an authorisation answer names this charge point.
    bool answerAuthorizes(const XmlDocument& answer) const;

    // ---- plugs ----

    int getInstalledPlugs() override { return kPlugs; }
    // WORK_STATE<n>; -99 for a plug outside 1..2.
    int getPlugState(int plug) override;
    // The new state of the plug (and WORK_STATE<n>): 0 for an invalid plug,
    // else 1.
    int changePlugState(int plug, int state);

    int writePlugInfoXmlById(XCString& out, const XCWString& plugId) override;
    int writePlugInfoXml(XCString& out, int plug) override;
    int writePlugStateXmlById(XCString& out, const XCWString& plugId) override;
    int writePlugStateXml(XCString& out, int plug) override;
    int writeChargeInfoXmlById(XCString& out, const XCWString& plugId) override;
    int writeChargeInfoXml(XCString& out, int plug) override;

    int enablePlugById(const XCWString& id) override;
    int enablePlug(int plug) override;
    int disablePlugById(const XCWString& id, int mode) override;
    int disablePlug(int plug, int mode) override;
    int stopChargeById(const XCWString& id, int reason) override;
    int stopCharge(int plug, int reason) override;

    // ---- values ----

    // The price per kWh of a pulses setting: 1080000 / pulses (1 for 0),
    // six decimals, at most 999.999999.
    static double priceValue(uint32_t pulses);
    // The pulses setting of a price, the price held to 0.064374..999.999999.
    static uint32_t pulsesOfPrice(double price);
    double getFirmwareVersion() const { return firmwareVersion.load(); }
    bool isMode3Plug(int plug) const { return plug >= 1 && plug <= kPlugs && mode3Plug[plug - 1].load(); }
    ChargePlugRecord getChargeRecord(int index) const;

private:
    XCVSVariable* plugVariable(uint32_t first, int plug) const;
    // A value, 0 when it has none; the callers hold driverMutex.
    double plugValue(uint32_t first, int plug) const;
    double codeValue(uint32_t code) const;
    void setPlugValue(uint32_t first, int plug, double value);
    void setCodeValue(uint32_t code, double value);
    void enableCode(uint32_t code, bool enabled);
    bool isCodeEnabled(uint32_t code) const;
    // Under driverMutex.
    double lockedCodeValue(uint32_t code);
    // Forces a command variable as a client would; false when it is not
    // there or refused.
    bool forceCommand(uint32_t code, double value);

    bool readInputs(XCDriverConnection* line, XCModBusTransaction& t, int first, int count, int tries);
    bool writeWords(XCDriverConnection* line, int first, const std::vector<uint16_t>& words, int tries);
    // The firmware text of registers 10002-10003 (four characters).
    bool readFirmware(XCDriverConnection* line, XCWString& text);
    // The poll's decoding of one step's answer; the caller holds
    // driverMutex.
    void decodeStep(int step, const XCModBusTransaction& t);
    int nextStep(int step);
    void evaluatePlugStates();
    // The one pending write pass; the caller holds driverMutex. The plugs
    // a remote action was written to come back with the tag read after it.
    bool writePending(XCDriverConnection* line, std::vector<std::pair<int, double>>& released);
    // Reads 1015-1016 and sets EKWH; the caller holds driverMutex.
    bool readPrice(XCDriverConnection* line, int tries);

    XCWString auxPath() const;

    // The charges, touched by the poll thread and the start and stop.
    ChargePlugRecord charges[kPlugs];
    std::atomic<double> firmwareVersion;
    int rawChargeOutput[kPlugs];
    std::atomic<bool> mode3Plug[kPlugs];
};
