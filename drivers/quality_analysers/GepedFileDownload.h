#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

class XCDriver;
class XCDriverConnection;
class XCEveFile;
class XCGEPEDTransferSlot;
class XCHttpTaskProgress;
class XCStdFile;

// One periodic download of one file kind of a GEPED analyser (serial or
// TCP): where the server's copy ends, the analyser's period ("DIF"), the
// window asked for ("SZP"), the file received by ZModem into the driver's
// work file, and its records appended to the month files of the kind (a
// month file of another layout is moved aside). Kinds: 0 STD, 1 EVQ, 2 H24,
// 3 STP, 4 EVE (an event file), 5 WAT.
//
// The serial analyser's dates are in its zone; the TCP one's are UTC, its
// window ends a second after the end instead of before it, its STD records
// are copied as they are and its EVQ records get their start millisecond
// and duration in variables 976 and 977.
class GepedFileDownload {
public:
    // The driver's download entry of the kind.
    struct Entry {
        XCDateTime& lastRecordTime;
        int32_t& spanCount;
        XCTimeSpan alignSpan;
    };
    enum { kEve = 4 };

    GepedFileDownload(const XCDriver& driver, int station, const char* password,
                      XCGEPEDTransferSlot& transfer, const XCWString& workPath, const XCWString& zone,
                      bool tcp, Entry entry)
        : m_driver(driver), m_station(station), m_password(password), m_transfer(transfer),
          m_workPath(workPath), m_zone(zone), m_tcp(tcp), m_entry(entry) {}

    void setTimes(uint32_t pauseMs, int answerMs, int receiveStartMs) {
        m_pauseMs = pauseMs;
        m_answerMs = answerMs;
        m_startMs = receiveStartMs;
    }
    // 2 finished, 1 try again at the next turn.
    int run(int kind, XCDriverConnection* line);
    // On demand, the records between begin and end (narrowed in place to
    // what the analyser holds, so that the next kind of the same request
    // asks for no more): 0 records added (or nothing to report), 1 nothing
    // to download, 2 refused, not started or stopped, 3 the transfer
    // failed. The analyser's dates go through the same time base as the
    // periodic downloads', so both fill the month files alike; a record
    // already stored at its time is not added again. The progress follows
    // the bytes received.
    int runRange(int kind, XCDateTime& begin, XCDateTime& end, XCDriverConnection* line,
                 XCHttpTaskProgress* progress);

    // The zone's time ("UTC" or empty: UTC, "LTC" the server's local time,
    // else a zone name) from and to UTC.
    static XCDateTime toDeviceTime(const XCWString& olsonZone, const XCDateTime& utc);
    static XCDateTime fromDeviceTime(const XCWString& olsonZone, const XCDateTime& device);

private:
    XCWString monthFilePath(const XCDateTime& month, int kind) const;
    XCDateTime lastStoredRecord(int kind, const XCDateTime& now) const;
    // 1 both dates read (either may be invalid), 0 no records, -1 no answer.
    int readFileDates(XCDriverConnection* line, int kind, XCDateTime& first, XCDateTime& last);
    bool requestWindow(XCDriverConnection* line, int kind, const XCDateTime& start, const XCDateTime& end);
    // The receiver's result code; -1 when it did not start. With a
    // progress, the percentage of the announced bytes received.
    int receiveFile(XCDriverConnection* line, XCHttpTaskProgress* progress = nullptr);
    // The records of the received file later than begin that the month
    // files do not hold yet; the number added, -1 when the file held no
    // record or no date.
    int addRecordRange(int kind, const XCDateTime& begin);
    void addEventRange(const XCDateTime& begin);
    void convertRecordFile(int kind, const XCDateTime& from, const XCDateTime& to, const XCDateTime& now);
    void convertEvqFile(const XCDateTime& from, const XCDateTime& to, const XCDateTime& now);
    void convertEventFile(const XCDateTime& from, const XCDateTime& to, const XCDateTime& now);
    bool openMonthLike(XCStdFile& month, const XCDateTime& t, int kind, XCStdFile& received);
    bool openEventMonthLike(XCEveFile& month, const XCDateTime& t, XCEveFile& received);
    void takeLastRecord(const XCDateTime& taken, const XCDateTime& to, const XCDateTime& now);

    const XCDriver& m_driver;
    int m_station;
    const char* m_password;
    XCGEPEDTransferSlot& m_transfer;
    const XCWString& m_workPath;
    const XCWString& m_zone;
    bool m_tcp;
    Entry m_entry;
    uint32_t m_pauseMs = 1000;
    int m_answerMs = 10000;
    int m_startMs = 180000;
};
