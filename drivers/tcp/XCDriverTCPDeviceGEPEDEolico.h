#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "drivers/quality_analysers/GepedDriverParts.h"
#include "drivers/tcp/XCDriverTCPDevice.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

// The GEPEDEOLICO power-quality analyser on its own TCP socket ("type"
// "TCP" only): the GEPED driver on a line of its own, without a download
// schedule (its kinds are due from the start of their period) and with
// extended wave forms. The store tick lowers the alarm-event flags; a stop
// ends a running transfer first (bounded, sleeping wait), then the line.
class XCDriverTCPDeviceGEPEDEolico : public XCDriverTCPDevice {
public:
    enum FileKind { STD = 0, EVQ = 1, H24 = 2, STP = 3, EVE = 4, WAT = 5, kFileKinds = 6 };

    struct GEPEDDownloadEntry {
        bool available = false;
        XCDateTime nextDownload;
        XCDateTime lastRecordTime;
        XCTimeSpan alignSpan;
        // Identification sets it on the polling thread while variable
        // information is read on HTTP workers.
        std::atomic<double> recordPeriod{0};
        int32_t spanCount = 1;
    };

    XCDriverTCPDeviceGEPEDEolico();
    ~XCDriverTCPDeviceGEPEDEolico() override;
    static XCDriver* create(int);

    const wchar_t* getType() const override { return L"GEPEDEOLICO"; }

    // The line's start, then the kinds due from the start of their period;
    // selection kinds 2, 4 to 7, 12 and 15.
    int start() override;
    void stop() override;
    // Ends a running transfer; the line is left to stop.
    void requestStop() override;

    void onStoreTick(const XCDateTime& time) override;
    // The device description, with the TEVE variable as a direct variable
    // when quality events are asked for.
    void writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) override;
    int getVariableHistoryFlags(VariableHandle handle) override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;

    // The history of the requested variables from the month files the
    // downloads filled: plain values, energies (the STD file: it has no WAT
    // file) and harmonics from the STD files, the extended events (HXEVQ)
    // and event waveforms (FOXV1 to FOXA3) from the EVQ files. True when
    // any reader read a file.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    // The device events of the EVE files, in the column "<name>.TEVE".
    bool queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                           const XCDateTime& to) override;
    // The readers of one open month file, as those of the serial driver: 1
    // done, 0 the file is not open or has no date.
    int readRecordValues(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                         XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
    int readEnergyValues(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                         XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
    int readHarmonics(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                      XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
    int readExtendedEvents(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                           XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
    int readEventWaveforms(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                           XCStdFile& file, const XCDateTime& from, const XCDateTime& to);

    // The passwords, the analyser's kind and options ("TAR", byte 4 bit 2:
    // a GEPEDEOLICO), the variables they allow, the clock in UTC, the
    // set-up file; 1 identified. Another device sets status 66.
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 0 a GEPEDEOLICO, 4100 no answer, 4104 another device, 4112 the line is
    // not usable.
    int verifyIdentity(XCDriverConnection* line) override;
    void applyUnits(const XmlNode* units) override;
    bool readPasswords(XCDriverConnection* line);
    bool setDeviceClock(XCDriverConnection* line, const XCDateTime& time);
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 13 || speedCode == 14; }
    bool canSetBaudRate() const override { return false; }

    const GEPEDDownloadEntry& getDownload(int kind) const { return downloads[kind]; }
    // Periodic downloads of STD and EVQ (any other kind: 2) and of the EVE
    // file: 2 finished, 1 try again at the next turn.
    int downloadRecordFile(int kind, XCDriverConnection* line);
    int downloadEventFile(XCDriverConnection* line);
    // The pause before a file transfer and the receiver's answer times
    // (tests shorten them).
    void setTransferTimes(uint32_t pauseMs, int answerMs, int receiveStartMs) {
        transferPauseMs = pauseMs;
        transferAnswerMs = answerMs;
        transferStartMs = receiveStartMs;
    }
    bool isTransferStopped() const { return gepedRunState.load() == 4; }
    void setStopWaitMs(uint32_t ms) { stopWaitMs = ms; }

protected:
    // One good poll: "VPS" into the variables, the clock kept in UTC, the
    // event flags.
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;

    XCGEPEDTransferSlot& transferSlot() { return transfer; }
    GEPEDAlarmHolds& alarmHolds() { return alarms; }

    std::atomic<int32_t> downloadTurn;
    // 2 running, 4 stopped.
    std::atomic<int32_t> gepedRunState;
    int32_t maxArmonic;
    bool hasVoltageUnbalance;
    bool hasCurrentUnbalance;
    bool hasVNom690;
    char readPassword[5];
    char writePassword[5];
    GEPEDAlarmHolds alarms;
    GEPEDDownloadEntry downloads[kFileKinds];

private:
    void endTransfer();
    // The turn of STD, EVQ and EVE in the poll step.
    void runDownloadTurn(XCDriverConnection* line);
    int downloadKind(int kind, XCDriverConnection* line);

    XCGEPEDTransferSlot transfer;
    uint32_t stopWaitMs;
    uint32_t transferPauseMs = 1000;
    int transferAnswerMs = 10000;
    int transferStartMs = 180000;
};
