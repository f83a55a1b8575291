#pragma once

#include <cstdint>
#include <vector>

#include "drivers/energy_meters/XCDriverDeviceBillingMeter.h"

class XCIEC8705102Transaction;
class XCStdFile;
class XCClwFile;

// The schedule and state of one download of the generic IEC 870-5-102
// meter (the load curve or the tariff closures).
struct GIECDownloadConfig {
    XCDateTime next; // local time of the next scheduled download; invalid until scheduled
    XCDateTime last; // UTC start of the next download window; invalid until known
    XCTimeSpan span; // window step: 1 hour (curve) or 1 day (bills)
    bool resume = false;
    bool enabled = false;
    XCWString type; // "HOURLY", "DAYLY", "WEEKLY" or "MONTHLY"
    int backdays = 0;
    int from = 0; // window in minutes of the day, 0..1440
    int to = 0;
    int when = 0; // hours (HOURLY), weekday 0..6 (WEEKLY), day 1..31 (MONTHLY)
};

// One load-curve interval of a download in progress (the billing meters'
// load-profile record).
typedef BillingProfileRecord GIECCurveRecord;

// What the configuration answer tells: firmware version, serial number and
// the transformation relation (primary and secondary voltage and current).
struct GIECConfigurationAnswer {
    double version = 0;
    int32_t serial = 0;
    double relation[4] = {0, 0, 0, 0};
};

// One closure of one contract and tariff (the billing meters' closing).
typedef BillingClosingRecord GIECBillRecord;

// The generic utility (billing) electricity meter read over IEC 870-5-102
// (type "GIEC", also held by the containers "GIECRS" and "GIECTCP").
//
// Every poll opens a session with the access password, reads the meter's
// clock and closes the session; historic drivers alternately download the
// load curve into monthly "wat" files and the tariff closures into monthly
// "cwf" files on a schedule, and history queries read those files back.
// The IEC dialogue, the clock, the contracts and contracted powers are
// those of the billing meter kit. The access password is only ever sent to
// the meter: it is neither logged, saved back nor written into any answer.
class XCDriverDeviceGIEC : public XCDriverDeviceBillingMeter {
public:
    XCDriverDeviceGIEC();
    ~XCDriverDeviceGIEC() override;
    static XCDriverDeviceGIEC* create();

    const wchar_t* getType() const override { return L"GIEC"; }

    // ---- configuration ----
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;

    // ---- life cycle and polling ----
    int start() override;
    void stop() override {}
    int pollStep(XCDriverConnection* line) override;
    int writePendingValues(XCDriverConnection* line) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    bool canSetBaudRate() const override { return false; }
    void applyUnits(const XmlNode* units) override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;

    // ---- accessors ----
    double getQuadrantValue();
    double getContractTcValue(int contract);
    GIECDownloadConfig& getCurveConfig() { return curveConfig; }
    GIECDownloadConfig& getBillConfig() { return billConfig; }
    int getTurn() const { return turn; }

    // ---- device requests ----
    int readDeviceInformation(XCDriverConnection* line, XCHttpTaskProgress* progress,
                              XmlDocument* document) override;

    // ---- downloads ----
    void downloadTurn(XCDriverConnection* line);
    int downloadCurve(XCDriverConnection* line);
    int downloadBills(XCDriverConnection* line);
    void scheduleFirstDownload(int which);
    void scheduleNextDownload(int which);
    // The load-curve file of the meter's integration period (from its
    // identification): false while the period is not known.
    bool createCurveFile(const XCWString& path, bool increments, int periodSeconds);
    bool createWattFile(const XCWString& path) override {
        return createCurveFile(path, pendingIncrements, integrationPeriod.getTotalSeconds());
    }

    // ---- history ----
    bool readCurveFile(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& requested,
                       const XCDateTime& month, const XCDateTime& from, const XCDateTime& to);
    // One open curve file from its record index first: per-interval
    // increments as stored, or absolute counter readings as differences.
    bool readIncrementalCurveFile(HistoryRecordSet& records,
                                  const std::vector<HistoryRecordSet::Requested>& requested, XCStdFile& file,
                                  int first, const XCDateTime& from, const XCDateTime& to);
    bool readAbsoluteCurveFile(HistoryRecordSet& records,
                               const std::vector<HistoryRecordSet::Requested>& requested, XCStdFile& file,
                               int first, const XCDateTime& month, const XCDateTime& from,
                               const XCDateTime& to);

    // Parsing of answers, exposed for the tests: false for an answer too
    // short for what it must hold or with values out of range.
    static bool parseBillAnswer(const uint8_t* frame, int length, GIECBillRecord& out,
                                XCDriverDeviceGIEC& device);
    static bool parseConfigurationAnswer(const uint8_t* frame, int length, GIECConfigurationAnswer& out);
    // The intervals of one curve answer (one per answer, or blocks of 46
    // bytes), appended when their date is valid and later than the last
    // one in out. False for a one-interval answer too short to hold it.
    static bool parseCurveAnswer(const uint8_t* frame, int length, bool oneInterval,
                                 XCDriverDeviceGIEC& device, std::vector<GIECCurveRecord>& out);
    // The download settings of one child of "downloadCfg"; false (and the
    // download disabled, with a log line) for a schedule that can never
    // come due.
    static bool readDownloadConfig(const XmlNode* node, GIECDownloadConfig& out, const XCWString& device,
                                   const wchar_t* which);

    // Whether the minute of the day lies in the download window (which may
    // run across midnight).
    static bool insideWindow(const GIECDownloadConfig& config, int minuteOfDay);

protected:
    // The record of contract c is 133 + c, carried as its own payload.
    uint8_t contractedPowersPayload(int contract) const override {
        return static_cast<uint8_t>(133 + contract);
    }

private:
    GIECDownloadConfig& configOf(int which) { return which == 0 ? curveConfig : billConfig; }
    // The local time now (meter zone independent: the process zone).
    static XCDateTime nowLocal();
    bool readCurveRecordValues(XCStdFile& file, std::vector<int>& columns, std::vector<double>& values);

    int turn;
    GIECDownloadConfig curveConfig;
    GIECDownloadConfig billConfig;
    std::vector<GIECCurveRecord> curveRecords;
    std::vector<GIECBillRecord> billRecords;
    bool pendingIncrements;
};
