#pragma once

#include <cstdint>

#include "drivers/energy_meters/XCDriverDeviceBillingMeter.h"

class XCModBusTransaction;
class XCStdFile;

// One download of the KOVU meter (0 the load profile, 1 the closings):
// when it is next due, where it continues (invalid after a start: the
// files tell), its window step and whether the last load-profile download
// ended normally.
struct KovuDownloadSlot {
    XCDateTime nextTime;
    XCDateTime resumeTime;
    XCTimeSpan period;
    bool continuing = false;
};

// The KOVU billing (fiscal) electricity meter (type "KOVU", also held by
// the containers "KOVURS" and "KOVUTCP"). It talks two protocols to the
// same meter:
//
// - Modbus RTU, function 4, for its identification (registers 768-769: the
//   identification number, whose millions are the model 342 or 388; 769
//   alone: the revision word), the instantaneous values, the energy totals
//   and the per-contract energy registers, read in a cycle of five steps
//   (the contract step reads one shown contract per cycle);
// - IEC 870-5-102, only with "downloadIEC" on and an access password
//   configured: identification reads the integration period and the
//   meter's dates, and each cycle ends with a dialogue that reads the
//   meter clock into YEAR..SECOND. Every second IEC stage of a historic
//   driver downloads, when due, one hour of the load profile into the
//   month's WATT file, or the closings of a day (30 days while far behind)
//   into the month's CLW file.
//
// Periodic records go to the month's STD file; the six energy totals go to
// the WATT file from their live values while the load profile is not
// downloaded. History reads the three kinds of file back: counter
// increments (wrapping at 10^9), demand and its excess over the contracted
// powers, and the closings.
//
// A refused IEC dialogue never costs the Modbus readings: identification
// still succeeds, and the cycle completes with the values just read (the
// poll step then answers 4112).
//
// Configuration keys: "showContract", "addressLink", "measure", "access"
// (kept scrambled; no built-in value), "downloadIEC" (on unless exactly
// "F"), "contractedPowersC%dT%d" and "olsonZone"; all are saved back under
// the names they are read by.
class XCDriverDeviceKOVU : public XCDriverDeviceBillingMeter {
public:
    XCDriverDeviceKOVU();
    ~XCDriverDeviceKOVU() override;

    const wchar_t* getType() const override { return L"KOVU"; }

    // ---- configuration ----
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    void applyUnits(const XmlNode* units) override;

    // ---- life cycle and polling ----
    int start() override;
    void stop() override {}
    // The periodic records: STD, and WATT from the live totals while the
    // load profile is not downloaded.
    void onStoreTick(const XCDateTime& now) override { storeIfDue(now); }
    void prepareStoreRecord() override;
    bool createStdFile(const XCWString& path) override;
    bool createWattFile(const XCWString& path) override;
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    int pollStep(XCDriverConnection* line) override;
    // The meter has no writable variables: clears the pending flag. 1.
    int writePendingValues(XCDriverConnection* line) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 4112 line not usable; registers 768-769 once: 4100 no answer, 4104
    // another device, 0 a KOVU.
    int verifyIdentity(XCDriverConnection* line) override;
    bool canSetBaudRate() const override { return false; }
    // Writes the line speed (codes 12..15) to the meter: register 8, then
    // coil 16456 (model 342 from revision 40, model 388 from revision 22);
    // otherwise register 34 := 0xAA, register 8, coil 16397. Each write up
    // to three times. 1 done, 0 not done.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // The store period; 3600 s for the closing variables; the integration
    // period for the six energy totals with IEC on.
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;

    // ---- contracts ----
    // Stores the mask and enables (or disables) the 60 energy variables of
    // each contract whose bit is set (or clear).
    void setShowContract(int mask) override;

    // ---- the IEC dialogue under the names the meter's documents use ----
    bool iecRequest(XCDriverConnection* line, XCIEC8705102Transaction& transaction, int kind,
                    const uint8_t* payload, int length) {
        return exchangeRequest(line, transaction, kind, payload, length);
    }
    bool iecPollClass2(XCDriverConnection* line, XCIEC8705102Transaction& transaction) {
        return readNextAnswer(line, transaction);
    }
    // Opens a dialogue, reads the meter clock and closes it; false when
    // the dialogue was refused.
    bool readDeviceTime(XCDriverConnection* line) { return readClockInDialogue(line); }
    XCDateTime localToUtc(const XCDateTime& local, bool summerBit) {
        return meterTimeToUtc(local, summerBit);
    }
    XCDateTime utcToLocal(const XCDateTime& utc, bool& summerTime) { return utcToMeterTime(utc, summerTime); }

    // ---- what identification and the set-up read ----
    int getRevisionWord() const { return revisionWord; }
    double getEnergyFactor() const { return energyFactor; }
    bool isIecEnabled() const { return downloadIEC && accessConfigured; }
    int getPollStepIndex() const { return pollStepIndex; }
    int getContractCursor() const { return contractCursor; }

    // ---- downloads ----
    // 2 when the download has reached the present, 1 when more remains or
    // it failed.
    int downloadLoadProfile(XCDriverConnection* line);
    int downloadClosings(XCDriverConnection* line);
    const KovuDownloadSlot& getDownloadSlot(int which) const { return downloadSlots[which & 1]; }
    int getDownloadCursor() const { return downloadCursor; }

    // The 32-bit identification number of an answer of registers 768-769
    // and whether it names a KOVU (models 342 and 388).
    static bool isKovuIdentity(uint32_t number);
    // The factor register 336 gives energies and powers on early meters.
    static double scaleOfRegister336(int value);

protected:
    // Request 1: identification number, version and transformer ratios.
    int readDeviceInformation(XCDriverConnection* line, XCHttpTaskProgress* progress,
                              XmlDocument* document) override;

private:
    // One Modbus read of input registers, 40 ms before sending.
    bool readInputs(XCDriverConnection* line, XCModBusTransaction& t, int first, int count, int tries);
    // The values of poll step 0..4 from its answer, under driverMutex.
    void decodeStep(int step, const XCModBusTransaction& t);
    void decodeInstantBlock(const XCModBusTransaction& t);
    void setCode(uint32_t code, double value);
    // The step after step (0..4) of the cycle.
    int nextStep(int step);
    // Finishes a cycle: step 0, new data, VDTTM and status 1.
    void completeCycle();
    // Writes one register (function 16) or coil ON (function 5), up to
    // three times until answered.
    bool writeRegister(XCDriverConnection* line, int address, uint16_t value);
    bool writeCoilOn(XCDriverConnection* line, int address);
    void setClockVariablesEnabled(bool enabled);
    // The due download of the slot under the cursor; the cursor then moves.
    void runDueDownload(XCDriverConnection* line);
    void onRecordStored(const XCDateTime& time, const XCTimeSpan& period,
                        const std::vector<StoreSnapshotEntry>& snapshot) override;

    int32_t contractCursor;
    int32_t revisionWord;
    double voltageFactor;
    double currentFactor;
    double frequencyFactor;
    double powerFactorFactor;
    double activePowerFactor;
    double reactivePowerFactor;
    double apparentPowerFactor;
    double energyFactor;
    bool downloadIEC;
    XCWString olsonZone;
    int32_t downloadCursor;
    KovuDownloadSlot downloadSlots[2];
    std::vector<StoreSnapshotEntry> wattSnapshot;
};
