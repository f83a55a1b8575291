#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "drivers/energy_meters/XCDriverDeviceBillingMeter.h"
#include "drivers/framework/XCDriverLinkParameters.h"

class XCModBusTransaction;

// The HEMUN billing electricity meter (type "HEMUN", variant 0) and its
// premium-firmware variant ZESUL ("ZESUL", variant 1), alone below a line or
// inside the containers "HEMUNRS", "ZESULRS", "HEMUNTCP" and "ZESULTCP". It
// talks two protocols to the same meter:
//
// - Modbus RTU, function 4, at the station number: the presence check
//   (registers 768-769) and a cycle of 33 reads (energies, instantaneous
//   values split by quadrant, outputs, tariff contracts, per-contract
//   energies, quadrant, inputs and counters). The ZESUL and meters that
//   report a kind of 2 or less skip the 22 contract reads; meters without
//   inputs skip the last two.
// - IEC 870-5-102 at the link address, only with "downloadIEC" on and an
//   access password configured (there is no built-in one): identification
//   reads the model text, the firmware, the integration period, the outputs,
//   the reported kind, the meter's two dates and, on a ZESUL, its curve
//   channels; each complete Modbus cycle ends with one download step when
//   its schedule is due and a session that reads the meter clock.
//
// A session refused at the end of a cycle does not stop the Modbus
// readings: the cycle completes, the refusal is counted and the status
// shows the warning (1026) until a session opens again.
//
// Link values given for a device request (setLinkParameters) serve that
// request only; the polling thread keeps the configured ones.
class XCDriverDeviceHEMUN : public XCDriverDeviceBillingMeter, public XCDriverLinkParameters {
public:
    explicit XCDriverDeviceHEMUN(int variant);
    ~XCDriverDeviceHEMUN() override;

    const wchar_t* getType() const override { return variant != 0 ? L"ZESUL" : L"HEMUN"; }

    // ---- configuration ----
    // The device keys, then "showContract", "addressLink", "measure",
    // "access", "downloadIEC" (on unless exactly "F"), the contracted powers
    // and, with IEC on, "olsonZone". Without IEC the closing and clock
    // variables are disabled.
    int loadConfig(const XmlNode* element) override;
    // Every key under the name it is read by; the password scrambled.
    int saveConfig(XmlNode* element) const override;
    void applyUnits(const XmlNode* units) override;

    // ---- life cycle and polling ----
    int start() override;
    void stop() override {}
    int pollStep(XCDriverConnection* line) override;
    void onStoreTick(const XCDateTime& time) override { storeIfDue(time); }
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 4112 line not usable; registers 768-769: 0 answered, 4100 not.
    int verifyIdentity(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }
    // A set-up document that cannot be written as it is (nothing is sent).
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;
    // The base requests, then after the identity check: 1 the set-up
    // document "deviceCfg", 2 its writing, 13 the contracted powers.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;

    // ---- records ----
    // The store snapshot, and the six energy totals apart for the WATT file
    // when the load profile does not supply them (IEC off, or a ZESUL).
    void prepareStoreRecord() override;
    // The STD record, then the WATT record of the totals when they are kept.
    void writeStdRecord(const XCDateTime& time) override;
    bool createStdFile(const XCWString& path) override;
    // History from the month files of four kinds, each read only when a
    // requested code needs it: the STD files (the measurements, pulse
    // counters as counts per period, the phase totals summed), the WATT
    // files (the energy totals as consumptions with their begin and end
    // readings, the demand MD and its excesses REXCC<c>T<t>), the CLW files
    // (closing values by contract and tariff, and TCLW: all the closings of
    // a row as one list). The contracted powers fill the rows of the files
    // read. True when any file was read.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    // The curve values (codes 1086..1128) of the month's TVF file, rows at
    // the start of each record's period as in the WATT files: the energy
    // channels (1086..1091) as consumptions since the record before (for
    // the first, the last reading in the files of up to 11 months before,
    // kRunningTotalMonthsBack), their begin
    // (1117..1122) and end (1123..1128) readings, every other channel its
    // value. False when the file cannot be opened.
    bool readCurveHistory(HistoryRecordSet& records,
                          const std::vector<HistoryRecordSet::Requested>& requested, const XCDateTime& month,
                          const XCDateTime& from, const XCDateTime& to);
    bool createWattFile(const XCWString& path) override;

    // ---- contracts and closings ----
    void setShowContract(int mask) override;
    void setClosingVariablesEnabled(bool enabled);

    // ---- link values of one device request ----
    void setLinkParameters(int addressLink, int measure, int access, bool downloadIEC) override;

    // ---- the IEC dialogue under the meter's names ----
    bool iecExchange(XCDriverConnection* line, XCIEC8705102Transaction& transaction, int kind,
                     const uint8_t* data, int length) {
        return exchangeRequest(line, transaction, kind, data, length);
    }
    bool requestClass2Data(XCDriverConnection* line, XCIEC8705102Transaction& transaction) {
        return readNextAnswer(line, transaction);
    }
    XCDateTime localToUtc(const XCDateTime& local, bool summerBit) {
        return meterTimeToUtc(local, summerBit);
    }
    XCDateTime utcToLocal(const XCDateTime& utc, bool& summerTime) { return utcToMeterTime(utc, summerTime); }

    // ---- for the views, selections and tests ----
    bool isPremium() const { return variant == 1; }
    int getReportedKind() const { return reportedKind; }
    int getFamilyCode() const { return familyCode; }
    int getIoCount() const { return ioCount; }
    int getOutputCount() const { return outputCount; }
    bool isIecEnabled() const { return downloadIEC && accessConfigured; }
    int getPollStepIndex() const { return pollStepIndex; }
    int getIecFailures() const { return iecFailures; }
    double getScaleFactor(int kind) const { return kind >= 0 && kind < 16 ? scaleFactors[kind] : 0; }
    const std::vector<StoreSnapshotEntry>& getWattSnapshot() const { return wattSnapshot; }

    // A curve channel of the ZESUL: the meter's code (1..31, 0 none), the
    // variable it fills (-1 none) and its kind of scale factor (-1 none).
    struct CurveChannel {
        int32_t meterCode;
        int32_t variableCode;
        int32_t kind;
    };
    const CurveChannel& getCurveChannel(int index) const { return curveChannels[index & 7]; }
    // The channels as the meter reports them (its code of each of the eight,
    // 1..31; others fill nothing): each fills its variable, enabled, and an
    // energy channel its readings at the start and the end of the interval.
    void takeCurveChannels(const int codes[8]);

    // When a download of a kind is next due, and how far it has come.
    // flag: resumeFrom is a stored interval of the load profile, so the
    // next window starts one minute after it.
    struct DownloadSchedule {
        XCDateTime nextDue;
        XCDateTime resumeFrom;
        XCTimeSpan period;
        bool flag;
    };
    const DownloadSchedule& getProfileSchedule() const { return profileSchedule; }
    const DownloadSchedule& getClosingSchedule() const { return closingSchedule; }

    // ---- downloads (one window each; 2 when it reached the present, 1
    // when more remains or it failed) ----
    // One hour of the load profile into the WATT files (record address 12;
    // a meter that refuses both requests: 2, asked again an hour later).
    int downloadLoadProfile(XCDriverConnection* line);
    // The same for the ZESUL (record address 11), into its TVF files.
    int downloadCurve(XCDriverConnection* line);
    // The closings of the three contracts into the CLW ("cwf") files.
    int downloadClosings(XCDriverConnection* line);
    // Moves every TVF file of the device aside ("__delNN__<name>"), in
    // every month folder: their fields no longer match the channels.
    void retireTvfFiles();
    // The ZESUL keeps its load profile in the TVF files: one field per
    // configured channel (its store code and type, the value scaled by the
    // channel's kind) and the eight qualifiers (3023..3030).
    bool storeProfileRecords(const std::vector<BillingProfileRecord>& records,
                             XCDateTime& lastStored) override;
    bool lastProfileDate(const XCDateTime& month, XCDateTime& out) override;
    bool createCurveFile(const XCWString& path);

    // ---- set-up ----
    // Request 2: the parts of the document whose "change" is "T": the
    // outputs ("outputsConfig", request kind 25) and the geographic data
    // ("geographicCoordenates", kind 23), each in a session of its own
    // (closed in every case). 0; 4224 when the meter refuses the outputs
    // (cause 14) or the geographic data; 4112 for other output failures;
    // 4608, with nothing sent, for outputs that do not fit a frame or a
    // manoeuvre time its mode cannot hold (modes 0 to 2 keep ten bits:
    // up to 17:03).
    int writeSetup(XCDriverConnection* line, XmlDocument* document);
    // Within an open session: the outputs (kind 24) as "output" elements
    // under the node, also giving outputCount; the geographic data (kind
    // 22); the firmware version (kind 5) into "version". False for a
    // failed exchange, another cause or type, or an answer too short for
    // what it announces.
    bool readOutputs(XCDriverConnection* line, XCIEC8705102Transaction& t, XmlNode* node);
    bool readCoordinates(XCDriverConnection* line, XCIEC8705102Transaction& t, XmlNode* node);
    bool readVersion(XCDriverConnection* line, XCIEC8705102Transaction& t, XmlNode* node);
    // The manoeuvre block of function 106 from buffer[position] (entries end
    // before `end`), advancing position; false when it does not fit.
    static bool decodeManoeuvres(const uint8_t* buffer, int end, XmlNode* node, int& position);
    // The output block of the node's "output" children; false when an
    // entry cannot be encoded or the block does not fit a frame.
    static bool encodeOutputs(const XmlNode* node, std::vector<uint8_t>& out, int& entries);
    static bool encodeManoeuvres(std::vector<uint8_t>& buffer, const XmlNode* output);
    // The block with request kind 25 (qualifier: the entry count): the
    // cause of the answer (7 accepted), -1 when the exchange failed.
    int writeOutputs(XCDriverConnection* line, XCIEC8705102Transaction& t, const std::vector<uint8_t>& block,
                     int entries);
    bool writeCoordinates(XCDriverConnection* line, XCIEC8705102Transaction& t, const XmlNode* node);

protected:
    // Request 1: the set-up document "deviceCfg": "information" (serial and
    // version) and "transformationRelation" over Modbus; with IEC on, the
    // outputs, the geographic data and the firmware version in one session.
    // 0; 4100 when Modbus does not answer; 4112 when the session or a read
    // over IEC fails.
    int readDeviceInformation(XCDriverConnection* line, XCHttpTaskProgress* progress,
                              XmlDocument* document) override;
    // The request's own link values while that request runs in this thread.
    void prepareLink(XCIEC8705102Transaction& transaction) override;

private:
    int pollRead(XCDriverConnection* line, int step);
    void decodeStep(int step, const XCModBusTransaction& t);
    void decodeQuadrants(const XCModBusTransaction& t);
    int nextStep(int step) const;
    int endOfCycle(XCDriverConnection* line);
    void setCode(uint32_t code, double value);
    void enableCode(uint32_t code, bool enabled);
    // The IEC part of identification within an open session (steps after
    // the open): false on the first failure.
    bool identifyOverIec(XCDriverConnection* line, XCIEC8705102Transaction& t);
    bool readCurveChannels(XCDriverConnection* line, XCIEC8705102Transaction& t);
    // Compares the curve channels with "<cfg><id>.xaux" and rewrites it
    // (atomically) when they differ, then retires the TVF files.
    void syncCurveChannelFile();
    bool modbusPresence(XCDriverConnection* line);
    // IEC on for the work of this thread: a device request's own value
    // while it runs, the configuration otherwise.
    bool requestIecEnabled();

    const int variant;
    // Set by identification in the line's thread, read by views and
    // requests.
    std::atomic<int32_t> outputCount;
    std::atomic<int32_t> ioCount;
    std::atomic<int32_t> reportedKind;
    std::atomic<int32_t> familyCode;
    bool downloadIEC;
    XCWString olsonZone;
    DownloadSchedule profileSchedule;
    DownloadSchedule closingSchedule;
    int32_t downloadKind;
    std::atomic<int32_t> iecFailures;
    CurveChannel curveChannels[8];
    double scaleFactors[16];
    double phasePowerFactors[3];
    std::vector<StoreSnapshotEntry> wattSnapshot;

    // The link values of the device request running in requestThread;
    // guarded by driverMutex.
    struct RequestLink {
        bool set;
        std::thread::id thread;
        int addressLink;
        int measure;
        uint32_t access;
        bool downloadIEC;
    };
    RequestLink requestLink;
};
