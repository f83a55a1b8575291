#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/framework/XCDriverDevice.h"
#include "drivers/quality_analysers/GepedDriverParts.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

// The GEPED power-quality analysers on a serial line: RUMIN (variant 0, a
// three-phase analyser) and VEVI (variant 1, voltages only), on the maker's
// ASCII bus. Besides its live values the analyser keeps its own record files
// of six kinds (STD, EVQ, H24, STP, EVE, WAT); the driver copies them into
// the server's monthly files by ZModem, each kind on its own schedule, so
// its store tick writes no records: it only lowers the alarm-event flags.
//
// Stop and request-stop may come from another thread while the line's
// polling thread runs a download: the receive worker sits in a transfer
// slot under its own mutex, and a stop asks it to stop and waits for it,
// sleeping, for a bounded time.
class XCDriverDeviceGEPED : public XCDriverDevice {
public:
    // The file kinds: index of `downloads`, bit of the "files" mask and the
    // data-file type code.
    enum FileKind { STD = 0, EVQ = 1, H24 = 2, STP = 3, EVE = 4, WAT = 5, kFileKinds = 6 };
    // Schedule kinds of a download entry.
    enum ScheduleType { MONTHLY = 0, WEEKLY = 1, DAILY = 2, EVERY_HOURS = 3 };

    struct GEPEDDownloadEntry {
        // Identification sets these on the polling thread while history
        // queries read them on HTTP workers, which hold no driver lock.
        std::atomic<bool> available{true};
        XCDateTime nextDownload;
        XCDateTime lastRecordTime;
        XCTimeSpan alignSpan;
        std::atomic<double> recordPeriod{0};
        int32_t spanCount = 1;
        bool enabled = true;
        int32_t type = EVERY_HOURS;
        // Hours (type 3), weekday 0 Monday to 6 Sunday (type 1), day of month
        // with 0 the last (type 0).
        int32_t value = 1;
        // Allowed hours, start x 100 + end; equal: no window.
        int32_t interval = 0;
    };

    explicit XCDriverDeviceGEPED(int variant);
    ~XCDriverDeviceGEPED() override;
    static XCDriver* create(int variant);

    const wchar_t* getType() const override { return variant != 0 ? L"VEVI" : L"RUMIN"; }
    int getVariant() const { return variant; }

    // The device keys, then the download configuration ("downloadCfg/enable"
    // in the local variant, "downloadCfg/type", "value", "interval",
    // "files") and "olsonZone".
    int loadConfig(const XmlNode* element) override;
    // The device keys, the download configuration and "olsonZone", so that a
    // saved configuration loads to the same schedule.
    int saveConfig(XmlNode* element) const override;

    // The device start, then every kind scheduled from now; selection kinds
    // 2, 4 to 12; running. 1.
    int start() override;
    void stop() override;
    void requestStop() override { stop(); }
    bool isStopped() override { return runState.load() == 4; }

    // Lowers the alarm-event flags whose hold has passed.
    void onStoreTick(const XCDateTime& time) override;
    // The device description, with the TEVE variable as a direct variable
    // when quality events are asked for.
    void writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) override;

    // The history of the requested variables from the month files the
    // downloads filled, by groups: plain values (STD, H24, STP), energies
    // (WAT when the analyser has it, else STD), harmonics and waveforms
    // (STD), daily harmonic maxima (H24), quality events (EVQ) and the
    // long-term flicker computed from the short-term values. True when any
    // reader read a file.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    // The device events of the EVE files, in the column "<name>.TEVE".
    bool queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                           const XCDateTime& to) override;
    // The readers of one open month file for a group of requested
    // variables: 1 done (also nothing requested or nothing in the period),
    // 0 the file is not open or has no date. Rows are dated at the start of
    // each record's period (the record's date less the file's period), the
    // daily records and quality events at their own time.
    int readRecordValues(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                         XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
    int readEnergyValues(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                         XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
    int readHarmonics(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                      XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
    int readHarmonicMaxima(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                           XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
    int readWaveforms(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                      XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
    int readQualityEvents(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                          XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
    // The long-term flicker of the whole period (its own STD files); 1.
    int readLongTermFlicker(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                            const XCDateTime& from, const XCDateTime& to);

    // The file kinds keeping the variable's history, one bit per kind.
    int getVariableHistoryFlags(VariableHandle handle) override;
    // The device answer with the record period of the variable's file kind.
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;

    // The passwords ("PAS"), the model and options ("TAR"), the variables
    // they allow, the clock in UTC when the zone is "UTC", the set-up file;
    // 1 identified. Another model sets status 66.
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 0 the right model, 4100 no answer, 4104 another device, 4112 the line
    // is not usable.
    int verifyIdentity(XCDriverConnection* line) override;
    // The station and the speed ("RRS", then "WRS"); 1 done.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // The display format of the unit entries ("unit?name=V?" ...).
    void applyUnits(const XmlNode* units) override;
    // "PAS": fills both passwords; false after three failed tries.
    bool readPasswords(XCDriverConnection* line);
    // "WCL" with the date-time's fields as they are.
    bool setDeviceClock(XCDriverConnection* line, const XCDateTime& time);
    // Requests 1 (options and set-up file, passwords never answered), 2
    // (new passwords and set-up file), 9 (the clock to UTC, local variant
    // only) and 42 (the analyser's files of a period); the base's requests
    // first, then the identity check.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // The model code of the driver's variant (TAR byte 3).
    bool isOwnModel(int modelCode) const;
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 13 || speedCode == 14; }
    bool canSetBaudRate() const override { return true; }

    // Advances the entry's next download by its schedule and window; 1.
    int computeNextDownload(GEPEDDownloadEntry& entry) const;
    // The hour of the local time lies in the entry's window.
    static bool isInDownloadWindow(const GEPEDDownloadEntry& entry, const XCDateTime& local);

    const GEPEDDownloadEntry& getDownload(int kind) const { return downloads[kind]; }
    const XCWString& getOlsonZone() const { return olsonZone; }
    const XCWString& getWorkPath() const { return workPath; }
    // How long a stop waits for a running transfer (tests shorten it).
    void setStopWaitMs(uint32_t ms) { stopWaitMs = ms; }

    // Periodic downloads: 2 finished (also nothing to do, not historic, the
    // receiver could not start, the transfer was stopped); 1 try again at
    // the next turn (the window was cut, a command was refused, the
    // transfer failed). Kinds 0, 1, 2, 3 and 5, and the EVE file.
    int downloadRecordFile(int kind, XCDriverConnection* line);
    int downloadEventFile(XCDriverConnection* line);
    // On demand (the download request), kinds 0, 1, 2, 3 and 5, and the
    // EVE file, between begin and end, which are narrowed in place to what
    // the analyser holds: 0 records added (or nothing to report), 1 nothing
    // to download, 2 refused, not started or stopped (also a kind not in
    // the table), 3 the transfer failed. The EVE file gives 0 once received.
    int downloadRecordFileRange(int kind, XCDateTime& begin, XCDateTime& end, XCDriverConnection* line,
                                XCHttpTaskProgress* progress);
    int downloadEventFileRange(XCDateTime& begin, XCDateTime& end, XCDriverConnection* line,
                               XCHttpTaskProgress* progress);
    // The analyser's time base ("UTC" or empty, "LTC" the server's local
    // time, else a zone name) from and to UTC.
    XCDateTime toDeviceTime(const XCDateTime& utc) const;
    XCDateTime fromDeviceTime(const XCDateTime& device) const;
    // The pause before a file transfer and the receiver's answer times
    // (tests shorten them).
    void setTransferTimes(uint32_t pauseMs, int answerMs, int receiveStartMs) {
        transferPauseMs = pauseMs;
        transferAnswerMs = answerMs;
        transferStartMs = receiveStartMs;
    }

protected:
    // One good poll: "VPS" into the variables, the clock kept in UTC, the
    // event flags and inputs, then the download turn.
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;

    // The download step's receive worker (see XCGEPEDTransferSlot).
    XCGEPEDTransferSlot& transferSlot() { return transfer; }
    GEPEDAlarmHolds& alarmHolds() { return alarms; }

    std::atomic<int32_t> downloadTurn;
    int32_t variant;
    // 2 running, 4 stopped.
    std::atomic<int32_t> runState;
    int32_t maxArmonic;
    bool hasVoltageUnbalance;
    bool hasCurrentUnbalance;
    bool hasWaveForm;
    bool hasMultiFlicker;
    bool hasVNom690;
    bool hasDigitalInputs;
    char readPassword[5];
    char writePassword[5];
    XCWString olsonZone;
    GEPEDAlarmHolds alarms;
    GEPEDDownloadEntry downloads[kFileKinds];

private:
    // The download turn of the poll step: the entry downloadTurn when it is
    // due (status 17 meanwhile), then the next entry's turn.
    void runDownloadTurn(XCDriverConnection* line);
    int downloadKind(int kind, XCDriverConnection* line);
    int readOptionsRequest(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetupRequest(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int downloadRequest(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int downloadKindRange(int kind, XCDateTime& begin, XCDateTime& end, XCDriverConnection* line,
                          XCHttpTaskProgress* progress);

    XCGEPEDTransferSlot transfer;
    XCWString workPath;
    uint32_t stopWaitMs;
    uint32_t transferPauseMs = 1000;
    int transferAnswerMs = 10000;
    int transferStartMs = 180000;
};
