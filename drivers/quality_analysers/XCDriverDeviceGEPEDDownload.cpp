// The GEPED serial driver's download turn and periodic downloads.
#include "drivers/quality_analysers/GepedFileDownload.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"

// Gives one file kind per good poll the chance of a transfer, and serves transfers asked for on
// demand. runDownloadTurn() takes the entry that downloadTurn points at, downloadKind() builds a
// short-lived GepedFileDownload for it, and result 2 moves the entry's schedule on. Requests go
// through downloadKindRange() instead, past schedule and turn. Both paths use the driver's one
// transfer slot.
XCDateTime XCDriverDeviceGEPED::toDeviceTime(const XCDateTime& utc) const {
    return GepedFileDownload::toDeviceTime(olsonZone, utc);
}

XCDateTime XCDriverDeviceGEPED::fromDeviceTime(const XCDateTime& device) const {
    return GepedFileDownload::fromDeviceTime(olsonZone, device);
}

int XCDriverDeviceGEPED::downloadRecordFile(int kind, XCDriverConnection* line) {
    if (!isHistoric() || kind < 0 || kind >= kFileKinds || kind == EVE)
        return 2;
    return downloadKind(kind, line);
}

int XCDriverDeviceGEPED::downloadEventFile(XCDriverConnection* line) {
    if (!isHistoric())
        return 2;
    return downloadKind(EVE, line);
}

int XCDriverDeviceGEPED::downloadKind(int kind, XCDriverConnection* line) {
    GEPEDDownloadEntry& e = downloads[kind];
    GepedFileDownload download(*this, stationNumber, readPassword, transfer, workPath, olsonZone, false,
                               {e.lastRecordTime, e.spanCount, e.alignSpan});
    download.setTimes(transferPauseMs, transferAnswerMs, transferStartMs);
    return download.run(kind, line);
}

int XCDriverDeviceGEPED::downloadRecordFileRange(int kind, XCDateTime& begin, XCDateTime& end,
                                                 XCDriverConnection* line, XCHttpTaskProgress* progress) {
    if (kind < 0 || kind >= kFileKinds || kind == EVE)
        return 2;
    return downloadKindRange(kind, begin, end, line, progress);
}

int XCDriverDeviceGEPED::downloadEventFileRange(XCDateTime& begin, XCDateTime& end, XCDriverConnection* line,
                                                XCHttpTaskProgress* progress) {
    return downloadKindRange(EVE, begin, end, line, progress);
}

// Unlike the periodic path, this one asks neither isHistoric() nor the schedule, and the caller
// gets begin and end back as runRange() left them.
int XCDriverDeviceGEPED::downloadKindRange(int kind, XCDateTime& begin, XCDateTime& end,
                                           XCDriverConnection* line, XCHttpTaskProgress* progress) {
    GEPEDDownloadEntry& e = downloads[kind];
    GepedFileDownload download(*this, stationNumber, readPassword, transfer, workPath, olsonZone, false,
                               {e.lastRecordTime, e.spanCount, e.alignSpan});
    download.setTimes(transferPauseMs, transferAnswerMs, transferStartMs);
    return download.runRange(kind, begin, end, line, progress);
}

void XCDriverDeviceGEPED::runDownloadTurn(XCDriverConnection* line) {
    const int kind = downloadTurn.load();
    GEPEDDownloadEntry& entry = downloads[kind >= 0 && kind < kFileKinds ? kind : 0];
    XCDateTime now;
    now.setToNowUtc();
    // nextDownload is compared in UTC, the window in local time; an entry that falls due outside
    // its window keeps its date and waits for a turn inside it.
    if (entry.available && entry.enabled && entry.nextDownload <= now &&
        isInDownloadWindow(entry, XCDateTime::utcToLocal(now))) {
        setStatus(STATUS_ZMODEM);
        const int result = kind == EVE ? downloadEventFile(line) : downloadRecordFile(kind, line);
        // Result 1 leaves nextDownload in the past, so the kind is tried again once the turn has
        // come round.
        if (result == 2)
            computeNextDownload(entry);
    }
    // The turn moves on after a failure too, so one kind cannot hold up the others: 4 gives 5, and
    // 5 gives 0.
    downloadTurn.store(kind + 1 >= kFileKinds ? 0 : kind + 1);
}
